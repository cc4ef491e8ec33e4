// A small medium that passes every check, for the tools' tests: inst.ini with English and German,
// two definition files whose language items lead to each other, two 160 x 140 pictures, a command,
// a document in a folder, a web address and the "open" command. Cases change it line by line.
#pragma once

#include "support/temp_dir.h"

#include <map>
#include <string>

struct MediumEdit {
    std::string file;     // "enu.ini", "inst.ini", "top.bmp", ...
    int line;             // the line to replace, counted from 1; 0 replaces the whole file, -1
                          // makes the file a copy of the file text names
    std::string text;     // the new line, or lines joined by CR LF; the new file for line 0
    bool remove = false;  // the line, or for line 0 the file, goes
};

class TestMedium {
public:
    TestMedium();
    void apply(const MediumEdit& edit);
    // Writes every file into the folder name of dir; returns the folder's path.
    std::string write(const TempDir& dir, const std::string& name) const;

    std::map<std::string, std::string> files;  // name (with / between folders): bytes
};

// The bytes of a picture of width x height pixels, 24 bits, as the medium's pictures are.
std::string MediumPicture(int width, int height);

// What a tool run as a program gave: its exit status (-1 when it did not exit) and its two streams.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs program with arguments in the folder of dir (relative to it), the variables of environment
// ("NAME=value ...") set for it; its streams are caught in files of dir. Under the leak checker,
// its list of the suppressions it used stays out of the streams.
ToolRun RunTool(const TempDir& dir, const std::string& folder, const char* program,
                const std::string& args, const std::string& environment = "");
