// The files of a medium as the launcher finds them, each looked up once however often the menus
// name it: pictures, the targets of commands, and the definition files that language items name.
// Paths are Windows paths relative to the current folder, the medium's root.
#pragma once

#include "screen/background.h"
#include "validate/error_log.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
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

// Names kept as written, found from a view without a copy.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename T>
using ByName = std::unordered_map<std::string, T, ViewHash, std::equal_to<>>;

struct FolderLists;  // the listings of the medium's folders (lookup.cpp)

// The answers of the listings for the paths of one menu tree, found by helper threads while the
// other checks run (LookUpPaths): by where each path is held, open addressing.
struct KnownPaths {
    std::vector<const char*> keys;  // null for a free slot
    std::vector<char> answers;      // what the listings show, for each slot
    std::vector<size_t> asked;      // the slots of the distinct paths, in the order given
    std::vector<std::thread> helpers;
    KnownPaths() = default;
    KnownPaths(KnownPaths&&) = default;
    KnownPaths& operator=(KnownPaths&&) = default;
    ~KnownPaths() {
        for (std::thread& helper : helpers) helper.join();
    }
};

struct Lookups {
    ByName<PictureLook> pictures;
    ByName<bool> paths;  // the answers of the file calls
    ByName<DefinitionLook> definitions;
    std::shared_ptr<FolderLists> folders;  // made by ListMedium
    KnownPaths known;                      // of the tree being checked
    size_t rootLength = SIZE_MAX;          // the current folder's full name; SIZE_MAX until asked
};

// Starts listing the folders of the medium, the current folder and every folder below it, on a
// thread of its own while the checks run, so that LookUpPath finds most paths in the listings.
void ListMedium(Lookups* lookups);

// The picture path as LoadBackground reads it.
const PictureLook& LookUpPicture(Lookups* lookups, const std::string& path);

// Whether a file or a folder path exists, as the launcher's file calls find it. A relative path of
// plain names is answered from the folder listings: it exists when they show a file or a folder
// there (letter case aside, as the file calls find names), and is missing when they show nothing
// of that name. Any other path (a link, a drive, "..", a name that Windows shortens or takes for
// a device, a folder that cannot be listed) is asked of the file calls, once.
bool LookUpPath(Lookups* lookups, std::string_view path);

// Starts looking up the paths (null-terminated strings of the menu tree being checked) in the
// listings on helper threads; LookUpPath then answers each from where it is held, once the
// helpers are done. The strings must last until ForgetKnownPaths.
void LookUpPaths(Lookups* lookups, const std::vector<const char*>& paths);
void ForgetKnownPaths(Lookups* lookups);

// Whether the shell finds the command path: as a path, or, for a name without a directory part,
// also in a folder of the search path (PATH), as the shell finds programs.
bool LookUpCommand(Lookups* lookups, std::string_view path);

// The definition file path as a language switch takes it: the open test, the checks, the tree.
// The tree in screenState is left as it was.
const DefinitionLook& LookUpDefinition(Lookups* lookups, const std::string& path);

// Forgets every answer, for another current folder.
void ForgetLookups(Lookups* lookups);

// Whether the path has a directory part (a backslash, a slash or a drive).
bool HasDirectoryPart(std::string_view path);

// Warns, with the kind "no-directory", when a definition path has no directory part: Windows reads
// a profile file named without one from the Windows directory. what names the path ("definition
// path \"enu.ini\"").
struct FileReport;
void CheckDirectoryPart(FileReport* report, int line, const std::string& what,
                        const std::string& path);
