#include "menu/tree.h"

#include "state/screen_state.h"
#include "state/format.h"

#include <cstring>

// Copies at most size - 1 characters of source and a NUL.
static void CopyCut(char* dest, const char* source, int size) {
    int n = 0;
    while (n < size - 1 && source[n]) {
        dest[n] = source[n];
        n++;
    }
    dest[n] = '\0';
}

// Nodes made for the tree being built, the root included (kMaxMenuNodes).
static int nodesMade;

static MenuNode* AllocateNode(MenuNode* parent) {
    // LPTR: zeroed, so every string is empty, childCount 0 and every slot null.
    MenuNode* node = static_cast<MenuNode*>(LocalAlloc(LPTR, sizeof(MenuNode)));
    if (node) node->parent = parent;
    return node;
}

static void ReadValue(const char* section, const char* key, const char* defaultValue, char* buffer,
                      int size) {
    GetPrivateProfileStringA(section, key, defaultValue, buffer, static_cast<DWORD>(size),
                             screenState.definitionPath);
}

// True when two section names name the same section for the profile reader: blanks around a name
// do not count and ASCII letters match without regard to case.
static bool SameSection(const char* a, const char* b) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*a)) a++;
    while (blank(*b)) b++;
    size_t na = std::strlen(a), nb = std::strlen(b);
    while (na > 0 && blank(a[na - 1])) na--;
    while (nb > 0 && blank(b[nb - 1])) nb--;
    if (na != nb) return false;
    for (size_t i = 0; i < na; i++) {
        char ca = a[i], cb = b[i];
        if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
        if (ca != cb) return false;
    }
    return true;
}

// A node may not repeat a section of its ancestors (a loop) nor lie deeper than kMaxMenuDepth
// levels below the root; either would make the tree endless or the recursion unbounded.
static bool PathAllows(const MenuNode* parent, const char* sectionName) {
    int depth = 1;
    for (const MenuNode* n = parent; n; n = n->parent) {
        if (SameSection(n->section, sectionName)) return false;
        if (n->parent) depth++;
    }
    return depth <= kMaxMenuDepth;
}

// Builds the children of node from its items value. The child's own section field receives its
// name, so no table of names is kept per level (the recursion stays small on the stack).
static int LoadChildren(MenuNode* node) {
    node->childCount = CountItemsNames(node->items);
    if (node->childCount > kMaxChildren) node->childCount = kMaxChildren;  // extra names ignored
    int cursor = 0;
    for (int i = 0; i < node->childCount; i++) {
        if (++nodesMade > kMaxMenuNodes) return 0;
        MenuNode* child = AllocateNode(node);
        if (!child) return 0;
        node->children[i] = child;
        char name[256];
        NextItemsName(node->items, &cursor, name);
        if (!LoadMenuNode(node, child, name)) return 0;
    }
    return 1;
}

int LoadMenuTree(void) {
    nodesMade = 1;
    MenuNode* root = AllocateNode(nullptr);
    screenState.root = root;
    if (!root) return 0;
    CopyCut(root->section, kMainSection, sizeof root->section);
    if (screenState.definitionPath[0] == '\0') return 0;
    ReadValue(kMainSection, kKeyItems, "", root->items, kValueSize);
    ReadValue(kMainSection, kKeyExit, "", root->exit, kValueSize);
    ReadValue(kMainSection, kKeyExitExp, "", root->exitExp, kValueSize);
    ReadValue(kMainSection, kKeyExplain, "", root->explain, kValueSize);
    if (root->items[0] == '\0') return 1;
    return LoadChildren(root);
}

int LoadMenuNode(MenuNode* parent, MenuNode* node, const char* sectionName) {
    if (!parent) nodesMade = 1;
    CopyCut(node->section, sectionName, sizeof node->section);
    node->parent = parent;
    if (!PathAllows(parent, sectionName)) return 0;
    ReadValue(sectionName, kKeyItems, "", node->items, kValueSize);
    ReadValue(sectionName, kKeyItemName, "", node->itemName, kValueSize);
    ReadValue(sectionName, kKeyExit, "", node->exit, kValueSize);
    ReadValue(sectionName, kKeyExitExp, "", node->exitExp, kValueSize);
    ReadValue(sectionName, kKeyExecFile32, "", node->execFile32, kValueSize);
    ReadValue(sectionName, kKeyExecFile16, "", node->execFile16, kValueSize);
    ReadValue(sectionName, kKeyExplain, "", node->explain, kValueSize);
    ReadValue(sectionName, kKeyBackground, kNoFile, node->background, kValueSize);
    ReadValue(sectionName, kKeyItemColor, kNoColour, node->itemColor, kColourSize);
    if (node->items[0] == '\0') {
        node->childCount = 0;
        return 1;
    }
    return LoadChildren(node);
}

void FreeMenuNode(MenuNode* node) {
    if (!node) return;
    for (int i = 0; i < node->childCount && i < kMaxChildren; i++) {
        if (node->children[i]) FreeMenuNode(node->children[i]);
    }
    LocalFree(node);
}

int NextItemsName(const char* items, int* cursor, char name[256]) {
    name[0] = '\0';
    int p = *cursor;
    if (p < 0 || (p == 0 && items[0] == '\0')) {
        *cursor = -1;
        return 0;
    }
    if (items[p] == ',') p++;  // exactly one comma is stepped over
    int n = 0;
    while (items[p] != '\0' && items[p] != ',') {
        if (n < 255) name[n++] = items[p];
        p++;
    }
    name[n] = '\0';
    *cursor = items[p] == ',' ? p : -1;
    return 1;
}

int CountItemsNames(const char* items) {
    int cursor = 0, count = 0;
    char name[256];
    while (NextItemsName(items, &cursor, name)) count++;
    return count;
}

int SplitItems(const char* items, char (*names)[256], int maxNames) {
    int cursor = 0, count = 0;
    while (count < maxNames && NextItemsName(items, &cursor, names[count])) count++;
    return count;
}
