// Generated menu definition files for the benchmarks: [Main], [ERROR] and item sections in a tree
// of 20 items per menu, with values like those of a real medium, lines ended by CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A definition file that passes validation, holding as many item sections as make it about
// targetBytes long (at least one). Section k's children are sections 20k + 1 to 20k + 20, so every
// menu but the last has 20 items; sub-menus carry a picture, a colour and an Exit element.
std::string MakeDefinition(size_t targetBytes);

// The number of item sections MakeDefinition(targetBytes) holds.
int DefinitionSections(size_t targetBytes);

// Adds one line at the end of a generated file, in its last item section, that validation rejects
// (an ItemColor that is not hexadecimal): a validation of the file then reads all of it and fails.
void AppendFault(std::string* definition);

// The files a definition names (Background, ExecFile32 and ExecFile16 values), each once, in the
// order of first mention, as relative paths with '/' (".\\images\\top.bmp" gives "images/top.bmp").
std::vector<std::string> ReferencedFiles(const std::string& definition);

// Writes bytes to path; false when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// A temporary folder made for one benchmark program and removed with its contents when the
// object goes; while it lives it is the current directory.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_, previous_;
};
