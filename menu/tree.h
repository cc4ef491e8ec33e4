// The menu tree: the in-memory form of the menu definition file, one node for the top menu (from
// [Main]) and one for every item, built depth first through the profile-string service.
#pragma once

#include "winapi.h"

#include "format/key_table.h"

constexpr int kMaxChildren = 20;  // child slots of one node
constexpr int kMaxMenuDepth = 64;  // levels below the root that LoadMenuTree follows
// The guard against a tree that multiplies. A section named twice is two nodes, so a file with many
// headers of one name could otherwise ask for 20 nodes per level, 20^64 in all. Every section may
// give one node; the nodes read from a section that an earlier node of the tree was read from
// already (repeats) must stay fewer than kMaxMenuNodes. A tree of at most kMaxMenuNodes nodes is
// never refused, so a full menu of three levels (8,421 nodes) is built from any file, and a menu
// of 35,419 sections each named once is built whole: the nodes stay within the sections of the
// file plus kMaxMenuNodes. Fuzzing builds lower it (INIMENU_MAX_MENU_NODES): an input that reaches
// the limit builds the whole tree first, which under the sanitizers takes about a second at 16,384.
#ifndef INIMENU_MAX_MENU_NODES
#define INIMENU_MAX_MENU_NODES 16384
#endif
constexpr int kMaxMenuNodes = INIMENU_MAX_MENU_NODES;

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

// Builds the whole tree from the definition file definitionPath: the root from [Main], its
// children from the sections its Items value names, recursively. Returns the root, or null when it
// cannot be allocated; *complete is 1 when the whole tree was built, 0 when definitionPath is empty
// (the root is then an empty root), or when a node cannot be allocated, a section already stands on
// the path from the root (a loop), the tree is deeper than kMaxMenuDepth or it would hold
// kMaxMenuNodes repeats (the root then holds the partial tree). The caller frees the tree.
MenuNode* BuildMenuTree(const char* definitionPath, int* complete);

// The launcher's form: BuildMenuTree of screenState.definitionPath into screenState.root. Returns
// 1 when the whole tree was built, 0 otherwise (root is then null, an empty root or the partial
// tree). It neither releases an earlier tree nor touches current.
int LoadMenuTree(void);

// Fills the allocated node from the section sectionName of screenState.definitionPath, sets its
// parent and builds its subtree. Missing sections and keys give the defaults ("" for texts,
// "NOFILE", "NOCOLOR"). Returns 1, or 0 when a node of the subtree cannot be allocated,
// sectionName repeats a section on the path from the root or lies deeper than kMaxMenuDepth, or
// the tree would hold kMaxMenuNodes repeats (the nodes counted from the last BuildMenuTree, or
// from this call when parent is null); nodes made so far stay linked.
int LoadMenuNode(MenuNode* parent, MenuNode* node, const char* sectionName);

// The node's text that a key of the key table fills (its size is the key's), or null for
// NodeField::None.
char* NodeText(MenuNode* node, NodeField field);
const char* NodeText(const MenuNode* node, NodeField field);

// Releases node and its whole subtree, children before their parent in slot order. Null is
// accepted. The caller's pointer is not cleared.
void FreeMenuNode(MenuNode* node);

// The Items split. A name starts at the scan position, one comma there is stepped over, and the
// name runs up to the next comma or the end; nothing is trimmed or unescaped and an empty name is a
// name. NextItemsName copies the name that starts at *cursor into name (at most 255 characters and
// a NUL) and moves *cursor on; it returns 0, leaving name empty, when no name is left. An empty
// value has no names.
int NextItemsName(const char* items, int* cursor, char name[256]);
// The number of names of an Items value, without the limit of kMaxChildren.
int CountItemsNames(const char* items);
// Splits items into at most maxNames names of names; returns how many it stored.
int SplitItems(const char* items, char (*names)[256], int maxNames);
