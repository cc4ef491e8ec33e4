// The keyboard focus as screen readers hear it and as the screen marks it: the events each kind of
// highlight and menu change raises, the place the keys keep after Back, and the focus rectangle.
#include "menu/tree.h"
#include "nav/hover.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture's child ids: the product name, then the elements in keyboard order.
constexpr LONG kProductId = 1, kFirstId = 2, kSecondId = 3, kSubId = 4, kExitId = 5;
constexpr LONG kInnerId = 2, kBackId = 3;  // in the sub-menu
constexpr DWORD kFocus = EVENT_OBJECT_FOCUS, kHot = EVENT_OBJECT_STATECHANGE, kReorder = EVENT_OBJECT_REORDER;

using Events = std::vector<std::pair<DWORD, LONG>>;
Events heard;

void Hear(DWORD event, [[maybe_unused]] HWND window, LONG object, LONG child) {
    if (object == OBJID_CLIENT) heard.emplace_back(event, child);
}

std::string Describe(const Events& events) {
    std::string text;
    for (const auto& [event, child] : events) {
        text += event == kFocus ? "focus " : event == kHot ? "hot " : event == kReorder ? "reorder " : "other ";
        text += std::to_string(child) + "; ";
    }
    return text;
}

void Press(Launcher& launcher, std::initializer_list<int> keys) {
    for (int key : keys) {
        TEST_PushKey(launcher.window, key, true);
        TEST_PushKey(launcher.window, key, false);
        launcher.pump();
    }
}

void Point(Launcher& launcher, const RECT& box) {
    POINT p = Inside(box);
    launcher.move(p.x, p.y);
}

void Click(Launcher& launcher, const RECT& box) {
    POINT p = Inside(box);
    launcher.move(p.x, p.y);
    launcher.click(p.x, p.y);
}

const POINT kNowhere = {300, 150};

// How many pixels are not as the focus rectangle on box over plain makes them: on the box's
// outline every pixel whose x + y is even inverted, every other pixel of the screen unchanged.
int FocusMarkErrors(const std::vector<uint32_t>& marked, const std::vector<uint32_t>& plain, int width,
                    const RECT& box) {
    int errors = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        bool outline = inside && (x == box.left || x == box.right - 1 || y == box.top || y == box.bottom - 1);
        uint32_t expected = outline && (x + y) % 2 == 0 ? plain[i] ^ 0xFFFFFFu : plain[i];
        errors += marked[i] != expected;
    }
    return errors;
}

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        initial = launcher.pixels();
    }
    Launcher launcher;
    std::vector<uint32_t> initial;
};

TEST(FocusEvents, KeysAreFocusTheMouseIsHotTrackingAndEveryMenuChangeSaysWhereTheFocusIs) {
    const struct {
        const char* name;
        std::function<void(Launcher&)> steps;
        Events events;
    } rows[] = {
        {"keys move the focus", [](Launcher& l) { Press(l, {VK_DOWN, VK_DOWN}); },
         {{kFocus, kFirstId}, {kFocus, kSecondId}}},
        {"the hover is hot-tracking, without focus events",
         [](Launcher& l) {
             Point(l, kFirstItemBox);
             Point(l, kSecondItemBox);
             l.move(kNowhere.x, kNowhere.y);
         },
         {{kHot, kFirstId}, {kHot, kFirstId}, {kHot, kSecondId}, {kHot, kSecondId}}},
        {"the mouse taking the highlight gives the focus back to the menu",
         [](Launcher& l) {
             Press(l, {VK_DOWN});
             Point(l, kSecondItemBox);
         },
         {{kFocus, kFirstId}, {kFocus, CHILDID_SELF}, {kHot, kSecondId}}},
        {"also on the element the keys highlighted",
         [](Launcher& l) {
             Press(l, {VK_DOWN});
             l.move(kNowhere.x, kNowhere.y);  // the keys' highlight stays: nothing to tell
             Point(l, kFirstItemBox);
         },
         {{kFocus, kFirstId}, {kFocus, CHILDID_SELF}, {kHot, kFirstId}}},
        {"a key after the hover ends the hot-tracking",
         [](Launcher& l) {
             Point(l, kFirstItemBox);
             Press(l, {VK_DOWN});
         },
         {{kHot, kFirstId}, {kHot, kFirstId}, {kFocus, kSecondId}}},
        {"a sub-menu: the menu itself, named after it; back: the item the keys left",
         [](Launcher& l) { Press(l, {VK_UP, VK_UP, VK_RETURN, VK_DOWN, VK_ESCAPE}); },
         {{kFocus, kExitId}, {kFocus, kSubId}, {kReorder, CHILDID_SELF}, {kFocus, CHILDID_SELF},
          {kFocus, kInnerId}, {kReorder, CHILDID_SELF}, {kFocus, kSubId}}},
        {"the same by the mouse",
         [](Launcher& l) {
             Click(l, kSubItemBox);
             Click(l, kExitBox);  // Back, at Exit's place
         },
         {{kHot, kSubId}, {kReorder, CHILDID_SELF}, {kFocus, CHILDID_SELF}, {kHot, kBackId},
          {kReorder, CHILDID_SELF}, {kFocus, kSubId}}},
        {"the window's focus back: the focused element again",
         [](Launcher& l) {
             Press(l, {VK_DOWN});
             TEST_SetActiveWindow(nullptr);
             TEST_SetActiveWindow(l.window);
         },
         {{kFocus, kFirstId}, {kFocus, kFirstId}}},
        {"nothing for the menu itself: the system tells of the window",
         [](Launcher& l) {
             Point(l, kFirstItemBox);
             TEST_SetActiveWindow(nullptr);
             TEST_SetActiveWindow(l.window);
         },
         {{kHot, kFirstId}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Launcher launcher;
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        heard.clear();
        TEST_ListenWinEvents(Hear);
        row.steps(launcher);
        TEST_ListenWinEvents(nullptr);
        EXPECT_EQ(Describe(heard), Describe(row.events));
    }
}

TEST(FocusEvents, ALanguageSwitchFocusesTheNewMenuItself) {
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("Items=One,Two,Sub"), 17, "Items=One,Two,Sub,Lang");
    definition += Crlf({"[Lang]", "ItemName=20,110,Deutsch,Arial,0,16,,FFFFFF", "ExecFile32=language",
                        "ExecFile16=.\\deu.ini"});
    Launcher launcher;
    WriteFixture(launcher, definition);
    launcher.write("deu.ini", FixtureDefinition());
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    heard.clear();
    TEST_ListenWinEvents(Hear);
    Press(launcher, {VK_UP, VK_UP, VK_RETURN});  // Exit (6), then "Deutsch" (5)
    TEST_ListenWinEvents(nullptr);
    ASSERT_STREQ(screenState.definitionPath, ".\\deu.ini");
    EXPECT_EQ(Describe(heard), Describe({{kFocus, 6}, {kFocus, 5}, {kReorder, CHILDID_SELF},
                                         {kFocus, CHILDID_SELF}}));
}

// After Back the keys go on from the item the user came back from, whether the way in and out
// was the keyboard's or the mouse's; Return acts on it though nothing is highlighted.
TEST_F(FocusTest, BackKeepsThePlaceOfTheItemTheUserCameFrom) {
    MenuNode* sub = screenState.root->children[2];
    Press(launcher, {VK_UP, VK_UP, VK_RETURN, VK_ESCAPE});
    ASSERT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(screenState.hovered, kHitRefresh);  // nothing drawn highlighted
    Press(launcher, {VK_DOWN});
    EXPECT_EQ(screenState.hovered, kHitExit);  // the element after "Sub menu"
    Press(launcher, {VK_UP, VK_RETURN, VK_ESCAPE, VK_RETURN});
    EXPECT_EQ(screenState.current, sub);  // Return after Back entered "Sub menu" again
    Click(launcher, kExitBox);
    launcher.move(kNowhere.x, kNowhere.y);
    Press(launcher, {VK_UP});
    EXPECT_EQ(screenState.hovered, 1);  // the element before "Sub menu"
}

TEST_F(FocusTest, TheFocusRectangleMarksTheKeysElementUntilTheMouseMoves) {
    Point(launcher, kFirstItemBox);
    std::vector<uint32_t> pointed = launcher.pixels();
    launcher.move(kNowhere.x, kNowhere.y);
    Press(launcher, {VK_HOME});
    std::vector<uint32_t> keyed = launcher.pixels();
    EXPECT_EQ(FocusMarkErrors(keyed, pointed, 400, kFirstItemBox), 0);
    launcher.repaint();  // a full paint draws it again
    EXPECT_EQ(launcher.pixels(), keyed);
    launcher.move(kNowhere.x, kNowhere.y);  // a message where the pointer already is: no use of it
    EXPECT_EQ(launcher.pixels(), keyed);
    launcher.move(kNowhere.x + 5, kNowhere.y);  // the mouse moves: the mark goes, the highlight stays
    EXPECT_EQ(screenState.hovered, 0);
    EXPECT_EQ(launcher.pixels(), pointed);
    launcher.repaint();
    EXPECT_EQ(launcher.pixels(), pointed);
    // After Back by the keyboard the item the user came from is marked, though not highlighted.
    Press(launcher, {VK_UP, VK_UP, VK_RETURN, VK_ESCAPE});
    EXPECT_EQ(FocusMarkErrors(launcher.pixels(), initial, 400, kSubItemBox), 0);
    Press(launcher, {VK_DOWN});  // the mark goes along with the focus
    Point(launcher, kExitBox);
    EXPECT_EQ(DifferentPixels(launcher.pixels(), initial, 400, kSubItemBox), 0);
}

// Wherever the keys left the highlight and its mark, the mouse's highlight ends as the mouse alone
// draws it: over overlapping boxes, and when a press without a move takes the keys' element.
TEST(FocusMark, TheMouseTakingOverEndsAsTheMouseAloneDraws) {
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("ItemName=20,70,Second"), 21, "ItemName=20,55,Second");
    const POINT secondOnly = {30, 68}, firstOnly = {80, 52};
    auto screen = [&](std::initializer_list<int> keys, POINT rest, POINT to, bool press) {
        Launcher launcher;
        WriteFixture(launcher, definition);
        EXPECT_TRUE(launcher.start(".\\enu.ini"));
        launcher.move(rest.x, rest.y);
        Press(launcher, keys);
        if (press) launcher.press(to.x, to.y);
        else launcher.move(to.x, to.y);
        return launcher.pixels();
    };
    const POINT nowhere = kNowhere;
    EXPECT_EQ(screen({VK_DOWN}, nowhere, secondOnly, false), screen({}, nowhere, secondOnly, false));
    EXPECT_EQ(screen({VK_DOWN, VK_DOWN}, nowhere, firstOnly, false), screen({}, nowhere, firstOnly, false));
    // The pointer resting on the element the keys come back to; the press is where it rests.
    EXPECT_EQ(screen({VK_UP, VK_DOWN}, secondOnly, secondOnly, true), screen({}, nowhere, secondOnly, false));
}

// A mouse user never sees the mark: pointing, clicking into a sub-menu and back draw exactly what
// they drew before.
TEST_F(FocusTest, TheMouseAloneNeverShowsTheMark) {
    Point(launcher, kSecondItemBox);
    EXPECT_EQ(DifferentPixels(launcher.pixels(), initial, 400, RECT{0, 0, 400, 200}),
              DifferentPixels(launcher.pixels(), initial, 400, kSecondItemBox) +
                  DifferentPixels(launcher.pixels(), initial, 400, kExplainRect));
    Click(launcher, kSubItemBox);
    Click(launcher, kExitBox);
    launcher.move(kNowhere.x, kNowhere.y);
    EXPECT_EQ(launcher.pixels(), initial);
}

}  // namespace
