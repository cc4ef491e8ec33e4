// The menu from the keyboard, through the layer's real key path (SDL key events, TranslateMessage,
// the window procedure): moving, activating, leaving, typed letters, and one highlight shared with
// the mouse.
#include "menu/tree.h"
#include "nav/hover.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kShiftTab = 0x10000 | VK_TAB;  // a key of the rows below pressed with Shift

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A press and release of each key, as the desktop delivers them, then what they bring dispatched.
// Letters come without Shift unless a key is marked with it.
void Press(Launcher& launcher, std::initializer_list<int> keys) {
    for (int key : keys) {
        bool shift = (key & 0x10000) != 0;
        int vk = key & 0xFFFF;
        if (shift) TEST_PushKey(launcher.window, VK_SHIFT, true);
        TEST_PushKey(launcher.window, vk, true);
        TEST_PushKey(launcher.window, vk, false);
        if (shift) TEST_PushKey(launcher.window, VK_SHIFT, false);
        launcher.pump();
    }
}

class KeyboardTest : public ::testing::Test {
protected:
    bool Start(const std::string& definition = FixtureDefinition()) {
        WriteFixture(launcher, definition);
        if (!launcher.start(".\\enu.ini")) return false;
        initial = launcher.pixels();
        return true;
    }
    void Press(std::initializer_list<int> keys) { ::Press(launcher, keys); }
    void Point(const RECT& box) {
        POINT p = Inside(box);
        launcher.move(p.x, p.y);
    }
    Launcher launcher;
    std::vector<uint32_t> initial;
};

TEST(Keyboard, KeysStepThroughTheElementsInItemsOrderThenExitAndWrap) {
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        HitCode highlighted;
    } rows[] = {
        {"Down from nothing: the first item", {VK_DOWN}, 0},
        {"Right is Down", {VK_RIGHT, VK_RIGHT}, 1},
        {"Tab is Down", {VK_TAB, VK_TAB, VK_TAB}, 2},
        {"after the items the Exit element", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, kHitExit},
        {"and round to the first", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 0},
        {"Up from nothing: the last", {VK_UP}, kHitExit},
        {"Up from the first wraps", {VK_DOWN, VK_UP}, kHitExit},
        {"Left is Up", {VK_DOWN, VK_DOWN, VK_LEFT}, 0},
        {"Shift+Tab is Up", {VK_DOWN, VK_DOWN, VK_DOWN, kShiftTab}, 1},
        {"Home", {VK_UP, VK_HOME}, 0},
        {"End", {VK_DOWN, VK_END}, kHitExit},
        {"Backspace, F4 and Insert mean nothing here", {VK_DOWN, VK_BACK, VK_F4, 0x2D}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Launcher launcher;
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        Press(launcher, row.keys);
        EXPECT_EQ(screenState.hovered, row.highlighted);
        EXPECT_TRUE(launcher.desktop.launches.empty());
    }
}

// The highlight a key draws is the hover's picture, pixel for pixel, with the focus rectangle on
// the box's outline; the pointer stays free.
TEST(Keyboard, AKeyDrawsWhatPointingDrawsAndTheFocusMarkWithoutTheHandOrTheCapture) {
    auto screenAfter = [](bool byKey) {
        Launcher launcher;
        WriteFixture(launcher);
        EXPECT_TRUE(launcher.start(".\\enu.ini"));
        HCURSOR cursor = GetCursor();
        if (byKey) {
            Press(launcher, {VK_DOWN});
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(GetCursor(), cursor);
        } else {
            POINT p = Inside(kFirstItemBox);
            launcher.move(p.x, p.y);
        }
        EXPECT_EQ(screenState.hovered, 0);
        return launcher.pixels();
    };
    std::vector<uint32_t> pointed = screenAfter(false);
    std::vector<uint32_t> keyed = screenAfter(true);
    const RECT& box = kFirstItemBox;
    EXPECT_EQ(DifferentPixels(keyed, pointed, 400, RECT{0, 0, 400, 200}),
              DifferentPixels(keyed, pointed, 400, RECT{box.left, box.top, box.right, box.top + 1}) +
                  DifferentPixels(keyed, pointed, 400, RECT{box.left, box.bottom - 1, box.right, box.bottom}) +
                  DifferentPixels(keyed, pointed, 400, RECT{box.left, box.top + 1, box.left + 1, box.bottom - 1}) +
                  DifferentPixels(keyed, pointed, 400, RECT{box.right - 1, box.top + 1, box.right, box.bottom - 1}));
    EXPECT_EQ(keyed[box.top * 400 + box.left], pointed[box.top * 400 + box.left] ^ 0xFFFFFFu);
    EXPECT_TRUE(AnyPixel(keyed, 400, kFirstItemBox, kTopHighlight));
    EXPECT_TRUE(AnyPixel(keyed, 400, kExplainRect, 0xFFFF00));  // "Starts the first", 00FFFF
}

TEST_F(KeyboardTest, ReturnAndSpaceActivateTheHighlightedElementAsAClick) {
    ASSERT_TRUE(Start());
    Press({VK_RETURN, VK_SPACE});  // nothing highlighted yet: nothing happens
    EXPECT_TRUE(launcher.desktop.launches.empty());
    EXPECT_EQ(launcher.pixels(), initial);
    Press({VK_DOWN, VK_RETURN});
    ASSERT_EQ(launcher.desktop.launches.size(), 1u);
    EXPECT_EQ(launcher.desktop.launches[0].file, "one.sh");
    EXPECT_EQ(screenState.hovered, 0);  // the started item stays highlighted
    EXPECT_TRUE(AnyPixel(launcher.pixels(), 400, kFirstItemBox, kTopHighlight));
    // A held key activates once: its repeats come with the previous-state bit set.
    SendMessageA(launcher.window, WM_KEYDOWN, VK_RETURN, 1 | (LPARAM(1) << 30));
    EXPECT_EQ(launcher.desktop.launches.size(), 1u);
    Press({VK_DOWN, VK_DOWN, VK_SPACE});
    EXPECT_EQ(screenState.current, screenState.root->children[2]);
    EXPECT_EQ(launcher.pixel(300, 190), kSubColour);
}

TEST_F(KeyboardTest, EnteringAMenuStartsWithNothingAndEscapeLeavesOnlyASubMenu) {
    ASSERT_TRUE(Start());
    Press({VK_UP, VK_UP, VK_RETURN});  // the Exit element, then "Sub menu"
    MenuNode* sub = screenState.root->children[2];
    ASSERT_EQ(screenState.current, sub);
    EXPECT_EQ(screenState.hovered, kHitRefresh);
    EXPECT_FALSE(AnyPixel(launcher.pixels(), 400, kFirstItemBox, kSubHighlight));
    Press({VK_DOWN});  // the first of the new menu, whatever was highlighted before
    EXPECT_EQ(screenState.hovered, 0);
    EXPECT_TRUE(AnyPixel(launcher.pixels(), 400, kFirstItemBox, kSubHighlight));
    Press({VK_ESCAPE});
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(screenState.hovered, kHitRefresh);
    // Nothing highlighted; only the focus mark on "Sub menu", where the keys go on from.
    std::vector<uint32_t> back = launcher.pixels();
    EXPECT_EQ(DifferentPixels(back, initial, 400, RECT{0, 0, 400, 200}),
              DifferentPixels(back, initial, 400, kSubItemBox));
    Press({VK_ESCAPE});  // the top menu: nothing, the program goes on
    EXPECT_TRUE(IsWindow(launcher.window));
    EXPECT_NE(screenState.root, nullptr);
    EXPECT_EQ(launcher.pixels(), back);
}

// The element highlighted last belongs to its menu: in a menu entered by the mouse or through a
// language switch the keys start from the first element, also after the pointer has moved there.
TEST_F(KeyboardTest, KeysStartAfreshInEveryNewMenu) {
    std::string definition = Replace(FixtureDefinition(), "Items=One,Two,Sub", "Items=One,Two,Sub,Lang");
    std::string german = Replace(definition, "Product,", "Produkt,") +
                         Crlf({"[Lang]", "ItemName=20,110,English,Arial,0,16,,FFFFFF",
                               "ExecFile32=language", "ExecFile16=.\\enu.ini"});
    definition += Crlf({"[Lang]", "ItemName=20,110,Deutsch,Arial,0,16,,FFFFFF", "ExecFile32=language",
                        "ExecFile16=.\\deu.ini"});
    launcher.write("deu.ini", german);
    ASSERT_TRUE(Start(definition));
    Press({VK_UP, VK_UP, VK_RETURN});  // Exit, then "Deutsch"
    ASSERT_STREQ(screenState.definitionPath, ".\\deu.ini");
    EXPECT_EQ(screenState.hovered, kHitRefresh);
    launcher.move(300, 150);  // over nothing of the new menu
    Press({VK_DOWN});
    EXPECT_EQ(screenState.hovered, 0);
    POINT sub = Inside(kSubItemBox);
    launcher.click(sub.x, sub.y);
    ASSERT_EQ(screenState.current, screenState.root->children[2]);
    launcher.move(300, 150);
    Press({VK_DOWN});
    EXPECT_EQ(screenState.hovered, 0);
}

// A sub-menu without an Exit element has no way back for the mouse; the keyboard keeps one.
TEST_F(KeyboardTest, EscapeLeavesASubMenuThatShowsNoExitElement) {
    ASSERT_TRUE(Start(Replace(FixtureDefinition(), "Exit=10,170,Back,Arial,0,16,,FFFFFF\r\n", "")));
    POINT p = Inside(kSubItemBox);
    launcher.click(p.x, p.y);
    ASSERT_EQ(screenState.current, screenState.root->children[2]);
    Press({VK_END});  // the Inner item is the last element: there is no Exit element
    EXPECT_EQ(screenState.hovered, 0);
    Press({VK_ESCAPE});
    EXPECT_EQ(screenState.current, screenState.root);
}

TEST_F(KeyboardTest, ReturnOnTheTopMenusExitEndsTheProgram) {
    ASSERT_TRUE(Start());
    Press({VK_END, VK_RETURN});
    EXPECT_EQ(screenState.root, nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(KeyboardTest, ItemsWithoutVisibleTextAreSkipped) {
    std::string definition = Replace(FixtureDefinition(), "ItemName=20,70,Second,", "ItemName=20,70,   ,");
    definition = Replace(definition, "ItemName=20,90,Sub menu,", "ItemName=20,90,,");
    ASSERT_TRUE(Start(definition)) << (launcher.desktop.boxes.empty() ? "" : launcher.desktop.boxes[0].text);
    Press({VK_DOWN, VK_DOWN});
    EXPECT_EQ(screenState.hovered, kHitExit);
    Press({VK_UP, VK_UP});
    EXPECT_EQ(screenState.hovered, kHitExit);
}

TEST_F(KeyboardTest, MouseAndKeysShareOneHighlight) {
    ASSERT_TRUE(Start());
    Point(kFirstItemBox);
    HCURSOR beforeHand = screenState.savedCursor;
    ASSERT_EQ(GetCapture(), launcher.window);
    Press({VK_DOWN});  // from the pointed item to the next; the pointer is let go
    EXPECT_EQ(screenState.hovered, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), beforeHand);
    std::vector<uint32_t> keyed = launcher.pixels();
    EXPECT_EQ(DifferentPixels(keyed, initial, 400, kFirstItemBox), 0);
    EXPECT_TRUE(AnyPixel(keyed, 400, kSecondItemBox, kTopHighlight));
    launcher.move(300, 150);  // over nothing: the key's highlight stays, its focus mark goes
    EXPECT_EQ(screenState.hovered, 1);
    std::vector<uint32_t> unmarked = launcher.pixels();
    EXPECT_EQ(DifferentPixels(unmarked, keyed, 400, RECT{0, 0, 400, 200}),
              DifferentPixels(unmarked, keyed, 400, kSecondItemBox));
    EXPECT_TRUE(AnyPixel(unmarked, 400, kSecondItemBox, kTopHighlight));
    Point(kSecondItemBox);  // onto the highlighted element: the mouse's again, the same picture
    EXPECT_EQ(GetCapture(), launcher.window);
    EXPECT_EQ(launcher.pixels(), unmarked);
    launcher.move(300, 150);
    EXPECT_EQ(screenState.hovered, kHitNothing);
    EXPECT_EQ(launcher.pixels(), initial);
    Press({VK_DOWN});  // from the element highlighted last, though the pointer has left it
    EXPECT_EQ(screenState.hovered, 2);
    Point(kFirstItemBox);  // onto another element: the mouse takes over
    EXPECT_EQ(screenState.hovered, 0);
    EXPECT_EQ(GetCapture(), launcher.window);
    EXPECT_EQ(DifferentPixels(launcher.pixels(), initial, 400, kSubItemBox), 0);
}

TEST_F(KeyboardTest, AFullPaintKeepsTheKeysHighlight) {
    ASSERT_TRUE(Start());
    Press({VK_DOWN});
    std::vector<uint32_t> keyed = launcher.pixels();
    launcher.repaint();
    EXPECT_EQ(launcher.pixels(), keyed);
    Point(kFirstItemBox);  // the mouse's highlight goes with a paint, as before
    launcher.repaint();
    EXPECT_EQ(launcher.pixels(), initial);
}

TEST_F(KeyboardTest, TypedCharactersGoToTheNextElementStartingWithThem) {
    std::string definition = Replace(FixtureDefinition(), "ItemName=20,70,Second,", "ItemName=20,70,  second,");
    definition = Replace(definition, "Items=One,Two,Sub", "Items=One,Two,Sub,Apple");
    definition += Crlf({"[Apple]", "ItemName=20,130,\xC4pfel,Arial,0,16,,FFFFFF", "ExecFile32=a.exe"});
    ASSERT_TRUE(Start(definition));
    const struct {
        const char* name;
        int key;
        bool shift;
        HitCode highlighted;
    } rows[] = {
        {"s: the first text with s, blanks before it skipped", 'S', false, 1},
        {"s again: the next one", 'S', false, 2},
        {"S with Shift: round to the first again", 'S', true, 1},
        {"e: the Exit element counts", 'E', false, kHitExit},
        {"x: no text starts with it, nothing moves", 'X', false, kHitExit},
        {"f", 'F', false, 0},
        {"a digit starts no text", '1', false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.shift) TEST_PushKey(launcher.window, VK_SHIFT, true);
        TEST_PushKey(launcher.window, row.key, true);
        TEST_PushKey(launcher.window, row.key, false);
        if (row.shift) TEST_PushKey(launcher.window, VK_SHIFT, false);
        launcher.pump();
        EXPECT_EQ(screenState.hovered, row.highlighted);
    }
    // Letters of the code page compare without regard to case too: a small a umlaut finds "Apfel"
    // with its capital umlaut (Windows-1252).
    SendMessageA(launcher.window, WM_CHAR, 0xE4, 1);
    EXPECT_EQ(screenState.hovered, 3);
    EXPECT_TRUE(launcher.desktop.launches.empty());
}

// What the desktop's layout types reaches the letter jumps in the ANSI code page: an accented, a
// Cyrillic, a Greek or a kana letter, typed alone (a key the layer has no virtual key for) or with
// the key that made it; the letter a '&' underlines comes before the first letters; in a
// double-byte code page whole characters are compared (セ and ソ share their lead byte).
TEST(Keyboard, TypedLettersOfEveryCodePageJumpToTheirElement) {
    const struct {
        const char* locale;
        const char* items[3];  // the texts of the three top items, in the code page
        int key;               // the key that brought the text, 0 for text alone
        const char* typed;     // UTF-8, as the layout gives it
        HitCode highlighted;  // kHitRefresh: nothing highlighted yet
    } rows[] = {
        {"fr_FR.UTF-8", {"\xC9tape", "\xD6" "ffnen", "Sub"}, 0, "\xC3\xB6", 1},  // ö
        {"fr_FR.UTF-8", {"\xC9tape", "\xD6" "ffnen", "Sub"}, 0, "\xC3\xA9", 0},  // é
        {"de_DE.UTF-8", {"Installer", "Hilfe && &Info", "Sub"}, 'I', "i", 1},
        {"de_DE.UTF-8", {"Installer", "&&Hilfe", "Sub"}, 'H', "h", kHitRefresh},  // draws "&Hilfe"
        {"de_DE.UTF-8", {"Installer", "&&Hilfe", "Sub"}, 0, "&", 1},
        {"cs_CZ.UTF-8", {"Instalace", "\xE8" "e\x9Atina", "Sub"}, 0, "\xC4\x8C", 1},  // Č
        {"ru_RU.UTF-8", {"\xC4\xEE\xEA", "\xC9\xEE\xE3\xF3\xF0\xF2", "Sub"}, 'Q', "\xD0\xB9", 1},
        {"el_GR.UTF-8", {"\xB8\xE3\xE3\xF1\xE1\xF6\xE1", "\xD9\xE4\xDE", "Sub"}, 0, "\xCF\x89", 1},
        {"ja_JP.UTF-8", {"\x83Z\x83" "b\x83g", "\x83\x5C\x83t\x83g", "Sub"}, 0, "\xE3\x82\xBD", 1},
        {"ja_JP.UTF-8", {"\x83Z\x83" "b\x83g", "\x83\x5C\x83t\x83g", "Sub"}, 0, "\xE3\x82\xBB", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.items[1]);
        ScopedEnv locale("LC_ALL", row.locale);
        std::string definition = Replace(FixtureDefinition(), "20,50,First item,", std::string("20,50,") + row.items[0] + ",");
        definition = Replace(definition, "20,70,Second,", std::string("20,70,") + row.items[1] + ",");
        definition = Replace(definition, "20,90,Sub menu,", std::string("20,90,") + row.items[2] + ",");
        Launcher launcher;
        WriteFixture(launcher, definition);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        if (row.key) TEST_PushKey(launcher.window, row.key, true);
        TEST_PushText(launcher.window, row.typed);
        if (row.key) TEST_PushKey(launcher.window, row.key, false);
        launcher.pump();
        EXPECT_EQ(screenState.hovered, row.highlighted);
    }
}

// The keypad gives the keys Windows gives: with NumLock off the arrows, Home and End, with it on
// the digits (a letter jump to a text starting with one); Enter activates either way.
TEST(Keyboard, TheKeypadMovesWithNumLockOffAndTypesDigitsWithItOn) {
    const struct {
        const char* keys;  // keypad keys, in turn
        bool numLock;
        HitCode highlighted;
    } rows[] = {
        {"2", false, 0},   {"22", false, 1}, {"8", false, kHitExit}, {"7", false, 0},
        {"1", false, kHitExit}, {"26", false, 1}, {"4", false, kHitExit},
        {"2", true, 1},    {"3", true, kHitRefresh},  // no text starts with 3: nothing yet
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.keys) + (row.numLock ? " NumLock on" : " NumLock off"));
        Launcher launcher;
        WriteFixture(launcher, Replace(FixtureDefinition(), "20,70,Second,", "20,70,2nd,"));
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        for (const char* key = row.keys; *key; ++key) {
            TEST_PushKeypadKey(launcher.window, *key, row.numLock, true);
            TEST_PushKeypadKey(launcher.window, *key, row.numLock, false);
            launcher.pump();
        }
        EXPECT_EQ(screenState.hovered, row.highlighted);
        TEST_PushKeypadKey(launcher.window, '\r', row.numLock, true);
        TEST_PushKeypadKey(launcher.window, '\r', row.numLock, false);
        launcher.pump();
        size_t launched = row.highlighted == 0 || row.highlighted == 1 ? 1u : 0u;
        EXPECT_EQ(launcher.desktop.launches.size(), launched);
    }
}

TEST_F(KeyboardTest, KeysDoNothingWhileABoxOfTheMenuIsUp) {
    ASSERT_TRUE(Start());
    launcher.desktop.launchResults = {2};  // missing.exe cannot be started
    launcher.desktop.duringBox = [&](const ScriptedBox& box) {
        EXPECT_TRUE(box.ownerWasDisabled);
        // The owner is disabled: the layer turns no key into a message for it. (The character
        // of the Return that started the command was queued before; it goes first.)
        MSG msg;
        while (PeekMessageA(&msg, launcher.window, WM_KEYDOWN, WM_CHAR, PM_REMOVE)) {
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
        }
        TEST_PushKey(launcher.window, VK_UP, true);
        TEST_PushKey(launcher.window, VK_UP, false);
        EXPECT_FALSE(PeekMessageA(&msg, launcher.window, WM_KEYDOWN, WM_CHAR, PM_REMOVE));
        Press({VK_UP, VK_RETURN});
        EXPECT_EQ(screenState.hovered, 1);
    };
    Press({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.launches.size(), 1u);
    EXPECT_EQ(screenState.hovered, 1);
}

// The validator's boxes during a language switch have no owner, so the menu's window stays
// enabled; a key that reaches it then is not acted on.
TEST_F(KeyboardTest, KeysDoNothingWhileAnActionIsUnderWay) {
    std::string definition = Replace(FixtureDefinition(), "Items=One,Two,Sub", "Items=One,Two,Sub,Lang");
    definition += Crlf({"[Lang]", "ItemName=20,110,Deutsch,Arial,0,16,,FFFFFF", "ExecFile32=language",
                        "ExecFile16=.\\deu.ini"});
    launcher.write("deu.ini", "[Main]\r\nBogus=1\r\n");
    ASSERT_TRUE(Start(definition));
    launcher.desktop.boxDefault = IDNO;
    launcher.desktop.duringBox = [&](const ScriptedBox& box) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_TRUE(IsWindowEnabled(launcher.window));
        SendMessageA(launcher.window, WM_KEYDOWN, VK_DOWN, 1);
        SendMessageA(launcher.window, WM_CHAR, 'f', 1);
        EXPECT_EQ(screenState.hovered, 3);
    };
    Press({VK_UP, VK_UP, VK_RETURN});  // Exit, then "Deutsch"
    EXPECT_FALSE(launcher.desktop.boxes.empty());
    EXPECT_STREQ(screenState.definitionPath, ".\\enu.ini");
    Press({VK_DOWN});  // afterwards keys act again
    EXPECT_EQ(screenState.hovered, kHitExit);
}

}  // namespace
