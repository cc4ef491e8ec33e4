// The files of a medium as the launcher finds them, each looked up once however often the menus
// name it: pictures, the targets of commands, and the definition files that language items name.
// Paths are Windows paths relative to the current folder, the medium's root.
#pragma once

#include "screen/background.h"
#include "validate/error_log.h"

#include <string>
#include <unordered_map>
#include <vector>

struct PictureLook {
    PictureFault fault;
    int width;  // the size the window takes, when the picture loads
    int height;
};

struct DefinitionLook {
    bool opens;  // the launcher's open test succeeds
    ValidationOutcome outcome;
    std::vector<std::string> entries;  // the log the launcher would show
    bool treeFailed;
};

struct Lookups {
    std::unordered_map<std::string, PictureLook> pictures;
    std::unordered_map<std::string, bool> paths;
    std::unordered_map<std::string, DefinitionLook> definitions;
};

// The picture path as LoadBackground reads it.
const PictureLook& LookUpPicture(Lookups* lookups, const std::string& path);

// Whether a file or a folder path exists, as the launcher's file calls find it.
bool LookUpPath(Lookups* lookups, const std::string& path);

// Whether the shell finds the command path: as a path, or, for a name without a directory part,
// also in a folder of the search path (PATH), as the shell finds programs.
bool LookUpCommand(Lookups* lookups, const std::string& path);

// The definition file path as a language switch takes it: the open test, the checks, the tree.
// The tree in screenState is left as it was.
const DefinitionLook& LookUpDefinition(Lookups* lookups, const std::string& path);

// Forgets every answer, for another current folder.
void ForgetLookups(Lookups* lookups);

// Whether the path has a directory part (a backslash, a slash or a drive).
bool HasDirectoryPart(const std::string& path);

// Warns, with the kind "no-directory", when a definition path has no directory part: Windows reads
// a profile file named without one from the Windows directory. what names the path ("definition
// path \"enu.ini\"").
struct FileReport;
void CheckDirectoryPart(FileReport* report, int line, const std::string& what,
                        const std::string& path);
