#include "menu/tree.h"

#include "format/key_table.h"
#include "format/section_match.h"
#include "state/format.h"
#include "state/screen_state.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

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

// The definition file the tree being built is read from.
static const char* readFrom = "";

// The sections the nodes of the tree being built were read from, each once, in the form in which
// names of one section are equal (ProfileNameKey). Only a tree that passes kMaxMenuNodes nodes
// needs it: the set is made from the nodes so far at that moment and released when the building
// ends.
struct SectionSet {
    bool made = false;
    std::unordered_set<std::string> names;
    int repeats = 0;  // nodes whose section an earlier node was read from already
};
static SectionSet seen;

static MenuNode* AllocateNode(MenuNode* parent) {
    // LPTR: zeroed, so every string is empty, childCount 0 and every slot null.
    MenuNode* node = static_cast<MenuNode*>(LocalAlloc(LPTR, sizeof(MenuNode)));
    if (node) node->parent = parent;
    return node;
}

// Reads the node's fields that the key table names from section; the top node only those it reads
// from [Main].
static void ReadFields(const char* section, MenuNode* node, bool root) {
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        const DefinitionKey& key = kDefinitionKeys[i];
        char* field = NodeText(node, key.field);
        if (!field || (root && !key.rootReads)) continue;
        GetPrivateProfileStringA(section, key.name, key.fallback, field,
                                 static_cast<DWORD>(key.size), readFrom);
    }
}

// True when two section names name the same section for the profile reader.
static bool SameSection(const char* a, const char* b) { return SameProfileName(a, b); }

static void ReleaseSectionSet(void) { seen = SectionSet{}; }

// Counts the section of one more node: a new one joins the set, a known one is a repeat. False
// when the set cannot grow.
static bool CountSection(const char* section) {
    try {
        if (!seen.names.insert(ProfileNameKey(section)).second) seen.repeats++;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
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
    if (!seen.made) {
        seen.made = true;
        const MenuNode* top = child->parent;
        while (top->parent) top = top->parent;
        if (!CountSubtree(top)) return false;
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

static int BuildTree(MenuNode* root) {
    CopyCut(root->section, kMainSection, sizeof root->section);
    if (readFrom[0] == '\0') return 0;
    ReadFields(kMainSection, root, true);
    if (root->items[0] == '\0') return 1;
    return LoadChildren(root);
}

MenuNode* BuildMenuTree(const char* definitionPath, int* complete) {
    *complete = 0;
    MenuNode* root = AllocateNode(nullptr);
    if (!root) return nullptr;
    nodesMade = 1;
    readFrom = definitionPath ? definitionPath : "";
    *complete = BuildTree(root);
    ReleaseSectionSet();
    readFrom = "";
    return root;
}

int LoadMenuTree(void) {
    int complete;
    screenState.root = BuildMenuTree(screenState.definitionPath, &complete);
    return complete;
}

int LoadMenuNode(MenuNode* parent, MenuNode* node, const char* sectionName) {
    if (!parent) nodesMade = 1;
    readFrom = screenState.definitionPath;
    int built = BuildNode(parent, node, sectionName);
    ReleaseSectionSet();
    readFrom = "";
    return built;
}

static int BuildNode(MenuNode* parent, MenuNode* node, const char* sectionName) {
    CopyCut(node->section, sectionName, sizeof node->section);
    node->parent = parent;
    if (!PathAllows(parent, sectionName)) return 0;
    ReadFields(sectionName, node, false);
    if (node->items[0] == '\0') {
        node->childCount = 0;
        return 1;
    }
    return LoadChildren(node);
}

char* NodeText(MenuNode* node, NodeField field) {
    switch (field) {
        case NodeField::None: return nullptr;
        case NodeField::ItemName: return node->itemName;
        case NodeField::Exit: return node->exit;
        case NodeField::ExitExp: return node->exitExp;
        case NodeField::ExecFile32: return node->execFile32;
        case NodeField::ExecFile16: return node->execFile16;
        case NodeField::Explain: return node->explain;
        case NodeField::Items: return node->items;
        case NodeField::Background: return node->background;
        case NodeField::ItemColor: return node->itemColor;
    }
    return nullptr;
}

const char* NodeText(const MenuNode* node, NodeField field) {
    return NodeText(const_cast<MenuNode*>(node), field);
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
