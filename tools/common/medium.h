// What both menu tools know of a medium, the folder a launcher runs in: the entries of its locator
// file as the launcher reads them, and why a background picture cannot be loaded, in words.
#pragma once

#include "winapi.h"

#include "screen/background.h"

#include <string>
#include <vector>

struct LocatorEntry {
    std::string code;  // the language code, the key as the file writes it
    std::string
        path;  // its definition file, read as the launcher reads it (at most 255 characters)
};

// The keys of [LocalIniFileRef] in .\inst.ini of the current folder, in file order, each with its
// value read as the launcher's start-up reads it. Empty when the file, the section or its keys are
// missing.
std::vector<LocatorEntry> ReadLocatorEntries(void);

// The distinct definition files of entries, in order of first mention; two paths that differ only
// in letter case are one file, as for Windows.
std::vector<std::string> DistinctDefinitions(const std::vector<LocatorEntry>& entries);

// The language items of the menu tree below root, in menu order: the drawn items whose
// ExecFile32 is the command word language (in any letters) and that name an ExecFile16.
struct MenuNode;
std::vector<const MenuNode*> LanguageItems(const MenuNode* root);

// Why a picture cannot be loaded, as a clause that follows "it" or a file name ("cannot be
// opened", "is not a BMP file (it does not start with \"BM\")", ...); "" for PictureOk.
const char* PictureFaultText(PictureFault fault);

// What the launcher does when a sub-menu's picture cannot be loaded, as a clause.
extern const char kSubMenuPictureEffect[];
