#include "menu/tree.h"

#include "state/screen_state.h"
#include "state/format.h"

#include <cstring>
#include <string_view>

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

// The sections the nodes of the tree being built were read from, each once, as SameSection tells
// them apart. Only a tree that passes kMaxMenuNodes nodes needs it: the set is
// made from the nodes so far at that moment and released when the building ends.
struct SectionSet {
    HLOCAL block;
    const char** names;  // node->section fields, null for an empty slot
    unsigned* hashes;
    unsigned mask;
    int count;
    int repeats;  // nodes whose section an earlier node was read from already
};
static SectionSet seen;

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

// A section name without the blanks around it.
static std::string_view TrimmedSection(const char* name) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*name)) name++;
    size_t n = std::strlen(name);
    while (n > 0 && blank(name[n - 1])) n--;
    return std::string_view(name, n);
}

static char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when two section names name the same section for the profile reader: blanks around a name
// do not count and ASCII letters match without regard to case.
static bool SameSection(const char* a, const char* b) {
    std::string_view x = TrimmedSection(a), y = TrimmedSection(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); i++) {
        if (UpperAscii(x[i]) != UpperAscii(y[i])) return false;
    }
    return true;
}

// The hash of a section name as SameSection compares it.
static unsigned SectionHash(const char* name) {
    unsigned h = 2166136261u;
    for (char c : TrimmedSection(name)) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
    return h;
}

static void ReleaseSectionSet(void) {
    if (seen.block) LocalFree(seen.block);
    seen = SectionSet{};
}

// Makes room for twice the sections held (at least 64 slots); false when the memory cannot be had.
static bool GrowSectionSet(void) {
    unsigned capacity = seen.mask ? (seen.mask + 1) * 2 : 64;
    while (capacity < 4u * static_cast<unsigned>(seen.count)) capacity *= 2;
    HLOCAL block = LocalAlloc(LPTR, capacity * (sizeof(const char*) + sizeof(unsigned)));
    if (!block) return false;
    auto names = static_cast<const char**>(static_cast<void*>(block));
    auto hashes = reinterpret_cast<unsigned*>(names + capacity);
    for (unsigned i = 0; seen.block && i <= seen.mask; i++) {
        if (!seen.names[i]) continue;
        unsigned b = seen.hashes[i] & (capacity - 1);
        while (names[b]) b = (b + 1) & (capacity - 1);
        names[b] = seen.names[i];
        hashes[b] = seen.hashes[i];
    }
    if (seen.block) LocalFree(seen.block);
    seen.block = block;
    seen.names = names;
    seen.hashes = hashes;
    seen.mask = capacity - 1;
    return true;
}

// Counts the section of one more node: a new one joins the set, a known one is a repeat. False
// when the set cannot grow.
static bool CountSection(const char* section) {
    if (2 * (seen.count + 1) > static_cast<int>(seen.mask + 1) && !GrowSectionSet()) return false;
    unsigned hash = SectionHash(section);
    unsigned b = hash & seen.mask;
    for (; seen.names[b]; b = (b + 1) & seen.mask) {
        if (seen.hashes[b] == hash && SameSection(seen.names[b], section)) {
            seen.repeats++;
            return true;
        }
    }
    seen.names[b] = section;
    seen.hashes[b] = hash;
    seen.count++;
    return true;
}

// Counts the sections of node and of the nodes made below it.
static bool CountSubtree(const MenuNode* node) {
    if (!CountSection(node->section)) return false;
    for (int i = 0; i < node->childCount && i < kMaxChildren && node->children[i]; i++) {
        if (!CountSubtree(node->children[i])) return false;
    }
    return true;
}

// Whether a node past the first kMaxMenuNodes may be kept: child, not linked yet, whose section
// field holds its name. A node of a section that no node was read from yet may; the others, all
// of the tree together, stay below kMaxMenuNodes, so that names repeated on level after level
// cannot multiply the tree, while a menu of many sections is built whole.
static bool AllowBeyondLimit(const MenuNode* child) {
    if (!seen.block) {
        const MenuNode* top = child->parent;
        while (top->parent) top = top->parent;
        if (!GrowSectionSet() || !CountSubtree(top)) return false;
    }
    return CountSection(child->section) && seen.repeats < kMaxMenuNodes;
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

static int BuildNode(MenuNode* parent, MenuNode* node, const char* sectionName);

// Builds the children of node from its items value. The child's own section field receives its
// name, so no table of names is kept per level (the recursion stays small on the stack).
static int LoadChildren(MenuNode* node) {
    node->childCount = CountItemsNames(node->items);
    if (node->childCount > kMaxChildren) node->childCount = kMaxChildren;  // extra names ignored
    int cursor = 0;
    for (int i = 0; i < node->childCount; i++) {
        bool beyond = ++nodesMade > kMaxMenuNodes;
        MenuNode* child = AllocateNode(node);
        if (!child) return 0;
        char name[256];
        NextItemsName(node->items, &cursor, name);
        CopyCut(child->section, name, sizeof child->section);
        if (beyond && !AllowBeyondLimit(child)) {
            LocalFree(child);
            return 0;
        }
        node->children[i] = child;
        if (!BuildNode(node, child, name)) return 0;
    }
    return 1;
}

static int BuildTree(void) {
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

int LoadMenuTree(void) {
    nodesMade = 1;
    int built = BuildTree();
    ReleaseSectionSet();
    return built;
}

int LoadMenuNode(MenuNode* parent, MenuNode* node, const char* sectionName) {
    if (!parent) nodesMade = 1;
    int built = BuildNode(parent, node, sectionName);
    ReleaseSectionSet();
    return built;
}

static int BuildNode(MenuNode* parent, MenuNode* node, const char* sectionName) {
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
