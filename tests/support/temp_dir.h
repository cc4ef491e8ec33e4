// A temporary folder of the test's own, removed with everything in it when the object goes; and
// small helpers to fill it.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The full path of a name inside the folder.
    std::string file(const std::string& name) const;
    // Writes bytes to a file inside the folder (folders on the way are made); returns its path.
    // The profile reader's burst of reads ends, so the code under test sees the new bytes.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Makes a folder the current directory for the lifetime of the object, then goes back.
class ChangeDir {
public:
    explicit ChangeDir(const std::string& path);
    ~ChangeDir();
    ChangeDir(const ChangeDir&) = delete;
    ChangeDir& operator=(const ChangeDir&) = delete;

private:
    std::string previous_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
