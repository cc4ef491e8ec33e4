#include "check/lookup.h"

#include "check/report.h"
#include "menu/tree.h"
#include "state/screen_state.h"
#include "validate/check.h"

#include <cstdlib>
#include <cstring>

const PictureLook& LookUpPicture(Lookups* lookups, const std::string& path) {
    auto found = lookups->pictures.find(path);
    if (found != lookups->pictures.end()) return found->second;
    PictureLook look{PictureOk, 0, 0};
    HGLOBAL block = nullptr;
    look.fault = ReadPictureFile(path.c_str(), &block);
    if (block) {
        PictureSize(static_cast<const BITMAPINFOHEADER*>(GlobalLock(block)), &look.width,
                    &look.height);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return lookups->pictures.emplace(path, look).first->second;
}

bool LookUpPath(Lookups* lookups, const std::string& path) {
    auto found = lookups->paths.find(path);
    if (found != lookups->paths.end()) return found->second;
    // A folder cannot be opened as a file: Windows refuses it with "access denied", and so does
    // the launcher's file layer, while a missing name gives "file" or "path not found".
    OFSTRUCT info;
    bool exists = OpenFile(path.c_str(), &info, OF_EXIST) != HFILE_ERROR ||
                  GetLastError() == ERROR_ACCESS_DENIED;
    return lookups->paths.emplace(path, exists).first->second;
}

bool HasDirectoryPart(const std::string& path) {
    return path.find_first_of("\\/:") != std::string::npos;
}

void CheckDirectoryPart(FileReport* report, int line, const std::string& what,
                        const std::string& path) {
    if (HasDirectoryPart(path)) return;
    AddWarning(report, line, "no-directory",
               what +
                   " has no directory part: Windows reads such a file from the Windows "
                   "directory, not the current one (write .\\" +
                   path + ")");
}

bool LookUpCommand(Lookups* lookups, const std::string& path) {
    if (LookUpPath(lookups, path)) return true;
    if (HasDirectoryPart(path)) return false;
    const char* search = std::getenv("PATH");
    std::string list = search ? search : "";
    // Windows separates the folders of PATH with ";", other systems with ":".
    char separator = list.find(';') != std::string::npos ? ';' : ':';
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(separator, start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && LookUpPath(lookups, folder + "\\" + path)) return true;
    }
    return false;
}

// Builds the tree of path as the language switch would, and puts the tree in use back.
static bool BuildsTree(const std::string& path) {
    MenuNode* root = screenState.root;
    char definition[sizeof screenState.definitionPath];
    std::memcpy(definition, screenState.definitionPath, sizeof definition);
    lstrcpynA(screenState.definitionPath, path.c_str(), sizeof screenState.definitionPath);
    bool built = LoadMenuTree() != 0;
    FreeMenuNode(screenState.root);
    screenState.root = root;
    std::memcpy(screenState.definitionPath, definition, sizeof definition);
    return built;
}

const DefinitionLook& LookUpDefinition(Lookups* lookups, const std::string& path) {
    auto found = lookups->definitions.find(path);
    if (found != lookups->definitions.end()) return found->second;
    DefinitionLook look{false, ValidationNoPath, {}, false};
    OFSTRUCT info;
    HFILE file = OpenFile(path.c_str(), &info, OF_READ);
    look.opens = file != HFILE_ERROR;
    if (look.opens) {
        _lclose(file);
        look.outcome = CheckDefinition(path.c_str());
        for (int i = 0; i < errorLog.entries; i++) {
            const ErrorEntry& record = errorLog.records[i];
            look.entries.emplace_back(errorLog.text + record.start, record.length);
        }
        ReleaseErrorLog();
        look.treeFailed = look.outcome == ValidationPassed && !BuildsTree(path);
    }
    return lookups->definitions.emplace(path, look).first->second;
}

void ForgetLookups(Lookups* lookups) {
    lookups->pictures.clear();
    lookups->paths.clear();
    lookups->definitions.clear();
}
