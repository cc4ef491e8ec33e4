// The menu tree: the in-memory form of the menu definition file, one node for the top menu (from
// [Main]) and one for every item, built depth first through the profile-string service.
#pragma once

#include "winapi.h"

constexpr int kMaxChildren = 20;  // child slots of one node
constexpr int kMaxMenuDepth = 64;  // levels below the root that LoadMenuTree follows

struct MenuNode {
    char itemName[256];
    char exit[256];
    char exitExp[256];
    char execFile32[256];
    char execFile16[256];
    char explain[256];
    char items[256];
    char background[256];  // "NOFILE" when the section has none; empty in the root
    char itemColor[10];    // "NOCOLOR" when the section has none; empty in the root
    int childCount;
    MenuNode* children[kMaxChildren];
    MenuNode* parent;
    char section[256];  // the section the node was read from ("Main" for the root)
};
