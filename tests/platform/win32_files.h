// The test folder helpers of support/temp_dir.h for the Windows build, where the test support
// library is not built: a temporary folder of the test's own, the current folder changed for a
// while, and a file's bytes.
#pragma once

#ifdef _WIN32

#include "winapi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() {
        static int made = 0;
        std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            std::string name = "inimenu-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(made++);
            std::error_code error;
            if (std::filesystem::create_directory(base / name, error)) {
                path_ = (base / name).string();
                return;
            }
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const {
        std::string native = name;
        std::replace(native.begin(), native.end(), '/', '\\');
        return path_ + "\\" + native;
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string target = file(name);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
        return target;
    }

private:
    std::string path_;
};

class ChangeDir {
public:
    explicit ChangeDir(const std::string& path)
        : previous_(std::filesystem::current_path().string()) {
        std::filesystem::current_path(path);
    }
    ~ChangeDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ChangeDir(const ChangeDir&) = delete;
    ChangeDir& operator=(const ChangeDir&) = delete;

private:
    std::string previous_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

#endif
