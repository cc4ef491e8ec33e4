// The checks of one definition file's menu against its medium, on the tree the launcher builds
// (screenState.root, read from screenState.definitionPath): the top menu's picture, an error when
// the launcher would not show the menu; and, as warnings, the sub-menus' pictures and Exit
// elements, the commands and language items, and the layout of every screen.
#pragma once

#include "check/lookup.h"
#include "check/report.h"

#include <string>

struct MenuNode;

// The [Main] values that every screen shows, read once for a file: the static texts with their
// boxes, and the explanation rectangle (in screenState.explainRect when it is there).
struct MainTexts {
    struct Static {
        const char* key = nullptr;
        std::string value;
        RECT box = {};
    };
    Static statics[4];        // StaticText, StaticText1, VendorName, ProductName
    std::string explainRect;  // the value as written; "" when it is missing
};
MainTexts ReadMainTexts(void);

// Runs every check of the tree into report; true when the top menu's picture loads.
bool CheckMenu(FileReport* report, Lookups* lookups);

// The layout of one screen: the boxes of the static texts, of menu's Exit element and of its items
// against a picture of width by height (not when sized is false), the overlaps of the elements
// the mouse finds, and the explanation rectangle against the picture.
void CheckScreenLayout(FileReport* report, const MainTexts& texts, const MenuNode* menu,
                       bool sized, int width, int height);

// Over the whole tree: texts longer than the launcher keeps, item font fields that the launcher
// ignores, and an explanation rectangle that is reversed or empty.
void CheckTexts(FileReport* report, const MainTexts& texts, const MenuNode* root);

// "[Section] Key", the way findings name a value.
std::string ValueName(const MenuNode* node, const char* key);

// The line of key in node's section, or of the section's header when the key is absent.
int ValueLine(const FileReport& report, const MenuNode* node, const char* key);

// [Main] key of the definition file in use, as the launcher reads it (at most 255 characters).
std::string ReadMainValue(const char* key);
