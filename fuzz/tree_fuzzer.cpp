// The Items split and the menu tree built from a fuzzed definition file, without validation (a
// file with two headers of one name reaches the tree that way too): every node keeps the limits
// of the record, the parent links hold, the tree ends, and releasing it frees every node. Each
// line of the input is also split as an Items value.
#include "fuzz_support.h"

#include "state/screen_state.h"
#include "menu/tree.h"

#include <cstring>
#include <set>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(false);
    return 0;
}

// The split gives back the value: one comma stepped over at the start, then the names joined by
// commas. The three calls agree with each other.
static void CheckSplit(const std::string& value) {
    char names[kMaxChildren][256];
    int count = CountItemsNames(value.c_str());
    int stored = SplitItems(value.c_str(), names, kMaxChildren);
    FUZZ_CHECK(count >= 0 && stored == (count < kMaxChildren ? count : kMaxChildren));
    FUZZ_CHECK(value.empty() == (count == 0));
    std::string joined = !value.empty() && value[0] == ',' ? "," : "";
    int cursor = 0;
    char name[256];
    for (int i = 0; NextItemsName(value.c_str(), &cursor, name); ++i) {
        FUZZ_CHECK(std::strlen(name) < sizeof name);
        if (i < stored) FUZZ_CHECK(std::strcmp(name, names[i]) == 0);
        if (i > 0) joined += ',';
        joined += name;
    }
    FUZZ_CHECK(joined == value);
}

static bool Terminated(const char* text, size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

// The nodes read from a section that an earlier node was read from (names as the reader compares
// them: blanks around them out, ASCII case ignored).
static std::set<std::string> sections;
static int repeats;

static void CountSection(const char* section) {
    std::string name = section;
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!sections.insert(name).second) repeats++;
}

// Returns the number of nodes of the subtree.
static int CheckNode(const MenuNode* node, const MenuNode* parent, int depth) {
    CountSection(node->section);
    FUZZ_CHECK(node->parent == parent);
    // A failed build keeps the refused node linked, empty, one level below the limit.
    FUZZ_CHECK(depth <= kMaxMenuDepth || (depth == kMaxMenuDepth + 1 && node->childCount == 0));
    FUZZ_CHECK(node->childCount >= 0 && node->childCount <= kMaxChildren);
    FUZZ_CHECK(Terminated(node->itemColor, sizeof node->itemColor));
    FUZZ_CHECK(Terminated(node->items, sizeof node->items) &&
               Terminated(node->itemName, sizeof node->itemName));
    int nodes = 1;
    for (int i = 0; i < kMaxChildren; ++i) {
        const MenuNode* child = node->children[i];
        if (i >= node->childCount) FUZZ_CHECK(child == nullptr);
        else if (child) nodes += CheckNode(child, node, depth + 1);
    }
    return nodes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        CheckSplit(line.substr(0, std::min<size_t>(line.find('\0'), 255)));
        at = end + 1;
    }

    TEST_COUNTS before = TEST_Counts();
    std::string path = FUZZ_WriteInput(data, size, ".ini");
    lstrcpynA(screenState.definitionPath, path.c_str(), sizeof screenState.definitionPath);
    int result = LoadMenuTree();
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(screenState.root != nullptr);  // only a failed allocation leaves no root
    sections.clear();
    repeats = 0;
    int nodes = CheckNode(screenState.root, nullptr, 0);
    // Past kMaxMenuNodes nodes only new sections are added, and fewer than kMaxMenuNodes repeats.
    FUZZ_CHECK(nodes <= kMaxMenuNodes || repeats < kMaxMenuNodes);
    FUZZ_CHECK(TEST_Counts().memoryBlocks == before.memoryBlocks + nodes);
    FreeMenuNode(screenState.root);
    screenState.root = nullptr;
    FUZZ_CheckCounts(before);
    FUZZ_Remove(path);
    return 0;
}
