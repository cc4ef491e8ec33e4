// The menu tree built from definition files through the profile strings, and the Items split.
#include "menu/tree.h"

#include "state/screen_state.h"
#include "support/code_page.h"
#include "support/temp_dir.h"

#include "support/layer_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ItemsSplit, Names) {
    struct Case {
        const char* items;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"A,B", {"A", "B"}},
        {",A", {"A"}},
        {",,A", {"", "A"}},
        {"A,,B", {"A", "", "B"}},
        {"A,", {"A", ""}},
        {",", {""}},
        {"A, B", {"A", " B"}},
        {"A\\,B", {"A\\", "B"}},
        {"", {}},
        {" ", {" "}},
        {",,", {"", ""}},
        {"Setup,Tools,Setup", {"Setup", "Tools", "Setup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        char names[kMaxChildren][256];
        int count = SplitItems(c.items, names, kMaxChildren);
        EXPECT_EQ(CountItemsNames(c.items), static_cast<int>(c.names.size()));
        ASSERT_EQ(count, static_cast<int>(c.names.size()));
        for (int i = 0; i < count; i++) EXPECT_EQ(names[i], c.names[i]);
    }
}

TEST(ItemsSplit, LimitAndLongNames) {
    std::string items = "N0";
    for (int i = 1; i < 25; i++) items += ",N" + std::to_string(i);
    char names[kMaxChildren][256];
    EXPECT_EQ(CountItemsNames(items.c_str()), 25);
    EXPECT_EQ(SplitItems(items.c_str(), names, kMaxChildren), kMaxChildren);
    EXPECT_STREQ(names[19], "N19");
    const std::string longName(300, 'L');
    ASSERT_EQ(SplitItems((longName + ",B").c_str(), names, kMaxChildren), 2);
    EXPECT_EQ(std::string(names[0]), longName.substr(0, 255));  // the name is cut to its buffer
    EXPECT_STREQ(names[1], "B");
}

class TreeTest : public ::testing::Test {
protected:
    void Use(const std::string& text) {
        std::string path = dir_.write("enu.ini", text);
        ResetScreenState();
        std::strcpy(screenState.definitionPath, path.c_str());
        blocksBefore_ = TEST_Counts().memoryBlocks;
    }
    void TearDown() override {
        TEST_ResetAllocationFaults();
        FreeMenuNode(screenState.root);
        screenState.root = nullptr;
        EXPECT_EQ(TEST_Counts().memoryBlocks, blocksBefore_);  // every node released
    }
    TempDir dir_;
    int blocksBefore_ = 0;
};

const char kMain[] =
    "[Main]\r\nItems=Setup,Tools\r\nExit=1,1,Exit,A,0,0,0,0\r\nExitExp=2,2,Leave,A,0,0,0,0\r\n"
    "Explain=3,3,Choose,A,0,0,0,0\r\nItemName=root name\r\nExecFile32=root.exe\r\n"
    "ExecFile16=root16\r\nBackground=main.bmp\r\nItemColor=00FF00\r\n";

TEST_F(TreeTest, RootAndChildren) {
    Use(std::string(kMain) +
        "[Setup]\r\nItemName=1,1,Setup,A,0,0,0,0\r\nExecFile32=setup.exe\r\nExecFile16=s16\r\n"
        "Explain=e\r\nExit=x\r\nExitExp=xe\r\nBackground=setup.bmp\r\nItemColor=0000FFAABBCC\r\n"
        "[tools]\r\nitemname=1,2,Tools,A,0,0,0,0\r\nITEMS=Docs\r\n"
        "[Docs]\r\nItemName=Docs\r\nExecFile32=open\r\n");
    ASSERT_EQ(LoadMenuTree(), 1);
    MenuNode* root = screenState.root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_STREQ(root->section, "Main");
    EXPECT_STREQ(root->items, "Setup,Tools");
    EXPECT_STREQ(root->exit, "1,1,Exit,A,0,0,0,0");
    EXPECT_STREQ(root->exitExp, "2,2,Leave,A,0,0,0,0");
    EXPECT_STREQ(root->explain, "3,3,Choose,A,0,0,0,0");
    // [Main]'s ItemName, ExecFile32, ExecFile16, Background and ItemColor are not kept.
    EXPECT_STREQ(root->itemName, "");
    EXPECT_STREQ(root->execFile32, "");
    EXPECT_STREQ(root->execFile16, "");
    EXPECT_STREQ(root->background, "");
    EXPECT_STREQ(root->itemColor, "");
    ASSERT_EQ(root->childCount, 2);
    for (int i = 2; i < kMaxChildren; i++) EXPECT_EQ(root->children[i], nullptr);

    MenuNode* setup = root->children[0];
    EXPECT_EQ(setup->parent, root);
    EXPECT_STREQ(setup->section, "Setup");
    EXPECT_STREQ(setup->itemName, "1,1,Setup,A,0,0,0,0");
    EXPECT_STREQ(setup->execFile32, "setup.exe");
    EXPECT_STREQ(setup->execFile16, "s16");
    EXPECT_STREQ(setup->explain, "e");
    EXPECT_STREQ(setup->exit, "x");
    EXPECT_STREQ(setup->exitExp, "xe");
    EXPECT_STREQ(setup->background, "setup.bmp");
    EXPECT_STREQ(setup->itemColor, "0000FFAAB");  // cut to 9 characters
    EXPECT_EQ(setup->childCount, 0);
    for (int i = 0; i < kMaxChildren; i++) EXPECT_EQ(setup->children[i], nullptr);

    MenuNode* tools = root->children[1];
    EXPECT_EQ(tools->parent, root);
    EXPECT_STREQ(tools->itemName, "1,2,Tools,A,0,0,0,0");  // names match without regard to case
    EXPECT_STREQ(tools->background, "NOFILE");
    EXPECT_STREQ(tools->itemColor, "NOCOLOR");
    ASSERT_EQ(tools->childCount, 1);
    EXPECT_EQ(tools->children[0]->parent, tools);
    EXPECT_STREQ(tools->children[0]->execFile32, "open");
}

TEST_F(TreeTest, RepeatedEmptyAndMissingNames) {
    Use("[Main]\r\nItems=A,,Nowhere,A,\r\n[A]\r\nItemName=a\r\n");
    ASSERT_EQ(LoadMenuTree(), 1);
    MenuNode* root = screenState.root;
    ASSERT_EQ(root->childCount, 5);
    EXPECT_NE(root->children[0], root->children[3]);  // never shared
    EXPECT_STREQ(root->children[0]->itemName, "a");
    EXPECT_STREQ(root->children[3]->itemName, "a");
    for (int i : {1, 2, 4}) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(root->children[i]->itemName, "");  // neither drawn nor hit
        EXPECT_STREQ(root->children[i]->background, "NOFILE");
        EXPECT_EQ(root->children[i]->childCount, 0);
    }
}

TEST_F(TreeTest, MoreThanTwentyNamesKeepTheFirstTwenty) {
    std::string items = "Items=S0";
    for (int i = 1; i < 23; i++) items += ",S" + std::to_string(i);
    std::string text = "[Main]\r\n" + items + "\r\n";
    for (int i = 0; i < 23; i++) text += "[S" + std::to_string(i) + "]\r\nItemName=" + std::to_string(i) + "\r\n";
    Use(text);
    ASSERT_EQ(LoadMenuTree(), 1);
    ASSERT_EQ(screenState.root->childCount, kMaxChildren);
    EXPECT_STREQ(screenState.root->children[19]->itemName, "19");
}

TEST_F(TreeTest, TopMenuWithoutItems) {
    Use("[Main]\r\nExit=x\r\n");
    ASSERT_EQ(LoadMenuTree(), 1);
    EXPECT_EQ(screenState.root->childCount, 0);
    EXPECT_STREQ(screenState.root->exit, "x");
}

TEST_F(TreeTest, EmptyPathGivesAnEmptyRoot) {
    Use("");
    screenState.definitionPath[0] = '\0';
    EXPECT_EQ(LoadMenuTree(), 0);
    ASSERT_NE(screenState.root, nullptr);
    EXPECT_EQ(screenState.root->childCount, 0);
    EXPECT_STREQ(screenState.root->items, "");
}

// A section that stands on the path from the root is a loop; a section named by two siblings is
// not.
TEST_F(TreeTest, LoopsFail) {
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"[Main]\r\nItems=A\r\n[A]\r\nItems=A\r\n", 0},
        {"[Main]\r\nItems=A\r\n[A]\r\nItems=B\r\n[B]\r\nItems=a\r\n", 0},
        {"[Main]\r\nItems=A\r\n[A]\r\nItems=Main\r\n", 0},
        {"[Main]\r\nItems=A\r\n[A]\r\nItems= a \r\n", 0},  // the reader trims the name
        {"[Main]\r\nItems=A,A\r\n[A]\r\nItems=B,B\r\n[B]\r\nItemName=b\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FreeMenuNode(screenState.root);
        Use(c.text);
        EXPECT_EQ(LoadMenuTree(), c.result);
        ASSERT_NE(screenState.root, nullptr);
    }
}

// In code page 932, [\x83\x41] and [\x83\x61] are two characters: the second byte of a
// double-byte character never folds, so the sub-menu is no loop. In 1252 the same bytes are one
// name in two cases, a loop.
std::string DoubleByteMenu(const std::string& upper, const std::string& lower) {
    return "[Main]\r\nItems=" + upper + "\r\n[" + upper + "]\r\nItemName=1,1,up,A,0,0,0,0\r\n" +
           "Items=" + lower + "\r\n[" + lower + "]\r\nItemName=1,1,low,A,0,0,0,0\r\n" +
           "ExecFile32=a.exe\r\n";
}
const std::pair<std::string, std::string> kDoubleBytePairs[] = {{"\x83\x41", "\x83\x61"},
                                                               {"\x83\x61", "\x83\x41"}};

TEST_F(TreeTest, DoubleByteNamesAreTwoSectionsIn932) {
    INIMENU_IN_CODE_PAGE(japanese, 932);
    for (const auto& [first, second] : kDoubleBytePairs) {
        SCOPED_TRACE(first);
        FreeMenuNode(screenState.root);
        Use(DoubleByteMenu(first, second));
        ASSERT_EQ(LoadMenuTree(), 1);
        const MenuNode* child = screenState.root->children[0]->children[0];
        EXPECT_EQ(child->section, second);
        EXPECT_STREQ(child->itemName, "1,1,low,A,0,0,0,0");
    }
}

TEST_F(TreeTest, DoubleByteNamesAreOneIn1252) {
    INIMENU_IN_CODE_PAGE(western, 1252);
    for (const auto& [first, second] : kDoubleBytePairs) {
        SCOPED_TRACE(first);
        FreeMenuNode(screenState.root);
        Use(DoubleByteMenu(first, second));
        EXPECT_EQ(LoadMenuTree(), 0);
    }
}

TEST_F(TreeTest, DepthIsBounded) {
    auto chain = [](int levels) {
        std::string text = "[Main]\r\nItems=L1\r\n";
        for (int i = 1; i <= levels; i++) {
            text += "[L" + std::to_string(i) + "]\r\nItemName=" + std::to_string(i) + "\r\n";
            if (i < levels) text += "Items=L" + std::to_string(i + 1) + "\r\n";
        }
        return text;
    };
    Use(chain(kMaxMenuDepth));
    EXPECT_EQ(LoadMenuTree(), 1);
    int depth = 0;
    for (MenuNode* n = screenState.root; n->childCount; n = n->children[0]) depth++;
    EXPECT_EQ(depth, kMaxMenuDepth);
    FreeMenuNode(screenState.root);
    Use(chain(kMaxMenuDepth + 1));
    EXPECT_EQ(LoadMenuTree(), 0);
}

// A menu of sections S1 .. Ssections, each named once: section k's items are S(20k + 1) to
// S(20k + 20) as far as they go, the top menu's S1 to S20. The first `parents` sections without
// items of their own name X instead, 20 times each, and the last of them lastX times.
std::string WideMenu(int sections, int parents = 0, int lastX = 20) {
    auto names = [](int first, int last, const char* prefix) {
        std::string items;
        for (int k = first; k <= last; k++) {
            items += (k > first ? "," : "") + (prefix + std::to_string(k));
        }
        return items;
    };
    std::string text = "[Main]\r\nItems=" + names(1, std::min(20, sections), "S") + "\r\n";
    int parentsMade = 0;
    for (int k = 1; k <= sections; k++) {
        text += "[S" + std::to_string(k) + "]\r\n";
        if (20 * k + 1 <= sections) {
            text += "Items=" + names(20 * k + 1, std::min(20 * k + 20, sections), "S") + "\r\n";
        } else if (parentsMade < parents) {
            int count = ++parentsMade == parents ? lastX : 20;
            std::string items;
            for (int i = 0; i < count; i++) items += i ? ",x " : "X";  // X as the reader reads it
            text += "Items=" + items + "\r\n";
        }
    }
    return text + "[X]\r\nItemName=x\r\n";
}

// The nodes of a tree, and how many of them were read from a section an earlier node was read
// from (names compared as the reader compares them: blanks around them out, case ignored).
struct TreeCount {
    int nodes = 0;
    int repeats = 0;
};

void CountNodes(const MenuNode* node, std::set<std::string>* seen, TreeCount* count) {
    std::string name = node->section;
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    count->nodes++;
    if (!seen->insert(name).second) count->repeats++;
    for (int i = 0; i < node->childCount; i++) {
        if (node->children[i]) CountNodes(node->children[i], seen, count);
    }
}

TreeCount CountTree(const MenuNode* root) {
    std::set<std::string> seen;
    TreeCount count;
    CountNodes(root, &seen, &count);
    return count;
}

// Past kMaxMenuNodes nodes a tree goes on while its sections are new: a menu of many sections is
// built whole, and so is one with kMaxMenuNodes - 1 repeats; one repeat more ends the building,
// the partial tree holding just below kMaxMenuNodes repeats. Names repeated on every level stop
// the same way, long before they would multiply.
TEST_F(TreeTest, NodesPastTheLimitMustBeNewSections) {
    // Parents of X enough for kMaxMenuNodes X nodes: kMaxMenuNodes - 1 repeats.
    const int parents = kMaxMenuNodes / 20 + 1, lastX = kMaxMenuNodes % 20;
    struct Case {
        const char* name;
        std::string text;
        int result;
        TreeCount count;
    };
    std::string multiplying = "[Main]\r\nItems=M0,M0\r\n";
    for (int level = 0; level < 40; level++) {
        std::string next = "M" + std::to_string(level + 1);
        multiplying += "[M" + std::to_string(level) + "]\r\nItems=" + next + "," + next + "\r\n";
    }
    const Case cases[] = {
        {"many sections", WideMenu(kMaxMenuNodes + 1000), 1, {kMaxMenuNodes + 1001, 0}},
        {"repeats just below the limit", WideMenu(1000, parents, lastX), 1,
         {1001 + kMaxMenuNodes, kMaxMenuNodes - 1}},
        {"one repeat more", WideMenu(1000, parents, lastX + 1), 0, {0, kMaxMenuNodes - 1}},
        {"names repeated on every level", multiplying, 0, {0, kMaxMenuNodes - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows' reader reads the file at every call: the menus of 17,000 sections take over a
        // minute there, so that build runs the multiplying menu, whose file is small.
        if (!kLayerCounts && c.text != multiplying) continue;
        FreeMenuNode(screenState.root);
        Use(c.text);
        EXPECT_EQ(LoadMenuTree(), c.result);
        ASSERT_NE(screenState.root, nullptr);
        TreeCount count = CountTree(screenState.root);
        if (c.result) {
            EXPECT_EQ(count.nodes, c.count.nodes);
        }
        EXPECT_EQ(count.repeats, c.count.repeats);
        if (kLayerCounts) {
            EXPECT_EQ(TEST_Counts().memoryBlocks, blocksBefore_ + count.nodes);  // nothing else kept
        }
    }
}

// An allocation failure stops the building at once; the partial tree keeps the nodes made, the
// slots of nodes not made stay null, and releasing it releases exactly what was made.
TEST_F(TreeTest, AllocationFailureLeavesAReleasablePartialTree) {
    INIMENU_NEEDS_ALLOCATION_FAULTS();
    Use("[Main]\r\nItems=A,B\r\n[A]\r\nItemName=a\r\nItems=C,D\r\n[C]\r\nItemName=c\r\n");
    TEST_FailNextAllocations(1);
    EXPECT_EQ(LoadMenuTree(), 0);
    EXPECT_EQ(screenState.root, nullptr);
    TEST_ResetAllocationFaults();

    MenuNode* node = static_cast<MenuNode*>(LocalAlloc(LPTR, sizeof(MenuNode)));
    ASSERT_NE(node, nullptr);
    TEST_FailNextAllocations(1);  // the first child, C
    EXPECT_EQ(LoadMenuNode(nullptr, node, "A"), 0);
    TEST_ResetAllocationFaults();
    EXPECT_STREQ(node->itemName, "a");  // its own values were read first
    EXPECT_EQ(node->childCount, 2);
    EXPECT_EQ(node->children[0], nullptr);
    EXPECT_EQ(node->children[1], nullptr);
    FreeMenuNode(node);
}

}  // namespace
