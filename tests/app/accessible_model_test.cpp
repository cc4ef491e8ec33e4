// The accessible model, read as the Windows build's COM object reads it: the children and their
// numbering, names as drawn, descriptions, states, hit tests, navigation and requests.
#include "app/accessible_model.h"
#include "menu/tree.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture with every static text: the vendor name stands left of the product name on its
// line, the static text below both, and StaticText1 shows only blanks. Marks of DrawText's
// prefixes in three texts.
std::string Definition(const std::string& title = "Test Menu") {
    std::string text = FixtureDefinition(Crlf({"VendorName=20,10,Ven&dor,Arial,0,16,,FFFFFF",
                                               "StaticText=20,30,Q&&A,Arial,0,16,,FFFFFF",
                                               "StaticText1=300,10,   ,Arial,0,16,,FFFFFF"}));
    text.replace(text.find("WindowTitle=Test Menu"), 21, "WindowTitle=" + title);
    text.replace(text.find("20,70,Second,"), 13, "20,70,Sec&ond,");
    text.replace(text.find("10,170,Exit,"), 12, "10,170,Exit&,");
    return text;
}

class AccessibleModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixture(launcher, Definition());
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        dc = GetDC(launcher.window);
    }
    void TearDown() override { ReleaseDC(launcher.window, dc); }

    AccessibleChild Find(LONG id) {
        AccessibleChild child = {};
        EXPECT_TRUE(FindAccessibleChild(dc, id, &child)) << id;
        return child;
    }
    std::string Name(LONG id) {
        char text[256];
        AccessibleName(launcher.window, dc, Find(id), text, sizeof text);
        return text;
    }
    std::string Description(LONG id) {
        char text[256];
        AccessibleDescription(dc, Find(id), text, sizeof text);
        return text;
    }
    DWORD State(LONG id) { return AccessibleState(launcher.window, dc, Find(id)); }

    Launcher launcher;
    HDC dc = nullptr;
};

TEST_F(AccessibleModelTest, StaticTextsInReadingOrderThenTheButtonsNamedAsDrawn) {
    const struct {
        LONG id;
        AccessibleRole role;
        const char* name;
        const char* description;
        const char* action;
    } rows[] = {
        {CHILDID_SELF, kAccessibleClient, "Test Menu", "Pick an item", nullptr},
        {1, kAccessibleStaticText, "Vendor", "", nullptr},  // 20,10 reads before 200,10
        {2, kAccessibleStaticText, "Product", "", nullptr},
        {3, kAccessibleStaticText, "Q&A", "", nullptr},  // 20,30; the blank StaticText1 is left out
        {4, kAccessibleButton, "First item", "Starts the first", "Press"},
        {5, kAccessibleButton, "Second", "Starts the second", "Press"},
        {6, kAccessibleButton, "Sub menu", "", "Press"},
        {7, kAccessibleButton, "Exit", "Leave the menu", "Press"},
    };
    EXPECT_EQ(AccessibleChildCount(dc), 7);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find(row.id).role, row.role);
        EXPECT_EQ(Name(row.id), row.name);
        EXPECT_EQ(Description(row.id), row.description);
        const char* action = AccessibleDefaultAction(Find(row.id));
        EXPECT_STREQ(action ? action : "", row.action ? row.action : "");
    }
    AccessibleChild none;
    EXPECT_FALSE(FindAccessibleChild(dc, 8, &none));
    EXPECT_FALSE(FindAccessibleChild(dc, -1, &none));
}

TEST_F(AccessibleModelTest, TheClientIsNamedAfterTheMenuOnScreen) {
    POINT sub = Inside(kSubItemBox);
    launcher.move(sub.x, sub.y);
    launcher.click(sub.x, sub.y);
    ASSERT_EQ(screenState.current, screenState.root->children[2]);
    EXPECT_EQ(Name(CHILDID_SELF), "Sub menu");
    EXPECT_EQ(Description(CHILDID_SELF), "Pick an item");  // the top menu's explanation stays
    EXPECT_EQ(AccessibleChildCount(dc), 5);  // three static texts, the inner item and Back
}

TEST(AccessibleModel, WithoutATitleTheTopMenuIsNamedByTheProduct) {
    Launcher launcher;
    WriteFixture(launcher, Definition(""));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    HDC dc = GetDC(launcher.window);
    AccessibleChild client = {};
    ASSERT_TRUE(FindAccessibleChild(dc, CHILDID_SELF, &client));
    char text[256];
    AccessibleName(launcher.window, dc, client, text, sizeof text);
    EXPECT_STREQ(text, "Product");
    ReleaseDC(launcher.window, dc);
}

TEST_F(AccessibleModelTest, StatesFollowTheFocusTheHoverTheWindowAndTheMenu) {
    constexpr DWORD kButton = STATE_SYSTEM_FOCUSABLE;
    EXPECT_EQ(State(CHILDID_SELF), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(State(1), static_cast<DWORD>(STATE_SYSTEM_READONLY));
    EXPECT_EQ(State(6), kButton | STATE_SYSTEM_HASPOPUP);  // it opens a sub-menu
    TEST_PushKey(launcher.window, VK_DOWN, true);
    TEST_PushKey(launcher.window, VK_DOWN, false);
    launcher.pump();
    EXPECT_EQ(State(4), kButton | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(State(CHILDID_SELF), static_cast<DWORD>(STATE_SYSTEM_FOCUSABLE));
    EXPECT_EQ(AccessibleFocus(launcher.window, dc), 4);
    POINT second = Inside(kSecondItemBox);
    launcher.move(second.x, second.y);
    EXPECT_EQ(State(5), kButton | STATE_SYSTEM_HOTTRACKED);  // the mouse's: hot, not focused
    EXPECT_EQ(State(4), kButton);
    EXPECT_EQ(AccessibleFocus(launcher.window, dc), CHILDID_SELF);
    EnableWindow(launcher.window, FALSE);  // as while a box of the menu is up
    EXPECT_EQ(State(4), kButton | STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(AccessibleRequest(launcher.window, Find(4), false), kAnswerUnavailable);
    EnableWindow(launcher.window, TRUE);
    ShowWindow(launcher.window, SW_MINIMIZE);
    for (LONG id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(State(id) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_FOCUSABLE),
                  static_cast<DWORD>(STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
    }
    ShowWindow(launcher.window, SW_RESTORE);
    EXPECT_EQ(State(4), kButton);
}

TEST_F(AccessibleModelTest, NavigationAndHitTestsOverTheNumbering) {
    const struct {
        LONG from;
        AccessibleStep step;
        AccessibleAnswer answer;
        LONG to;
    } rows[] = {
        {CHILDID_SELF, kStepFirstChild, kAnswerDone, 1}, {CHILDID_SELF, kStepLastChild, kAnswerDone, 7},
        {CHILDID_SELF, kStepNext, kAnswerNone, 0},       {CHILDID_SELF, kStepPrevious, kAnswerNone, 0},
        {3, kStepNext, kAnswerDone, 4},                  {4, kStepPrevious, kAnswerDone, 3},
        {7, kStepNext, kAnswerNone, 0},                  {1, kStepPrevious, kAnswerNone, 0},
        {2, kStepFirstChild, kAnswerInvalid, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " step " + std::to_string(row.step));
        LONG to = 0;
        EXPECT_EQ(AccessibleNavigate(dc, row.from, row.step, &to), row.answer);
        EXPECT_EQ(to, row.to);
    }
    POINT origin = {0, 0};
    ClientToScreen(launcher.window, &origin);
    auto hit = [&](int x, int y) { return AccessibleHitTest(launcher.window, dc, POINT{origin.x + x, origin.y + y}); };
    POINT first = Inside(kFirstItemBox);
    EXPECT_EQ(hit(first.x, first.y), 4);
    EXPECT_EQ(hit(22, 12), 1);    // the vendor name: never hit by the mouse, found by a reader
    EXPECT_EQ(hit(300, 150), CHILDID_SELF);
    EXPECT_EQ(hit(-5, 10), -1);  // outside the client area
    RECT place;
    AccessibleLocation(launcher.window, dc, Find(4), &place);
    EXPECT_EQ(place.left, origin.x + kFirstItemBox.left);
    EXPECT_EQ(place.bottom, origin.y + kFirstItemBox.bottom);
}

TEST_F(AccessibleModelTest, RequestsActOnButtonsOnlyFromTheMessageLoop) {
    EXPECT_EQ(AccessibleRequest(launcher.window, Find(1), false), kAnswerUnsupported);
    EXPECT_EQ(AccessibleRequest(launcher.window, Find(CHILDID_SELF), true), kAnswerUnsupported);
    EXPECT_EQ(AccessibleRequest(launcher.window, Find(5), true), kAnswerDone);
    EXPECT_EQ(screenState.hovered, kHitRefresh);  // not yet: the loop carries it out
    launcher.pump();
    EXPECT_EQ(screenState.hovered, 1);
    EXPECT_EQ(AccessibleFocus(launcher.window, dc), 5);
    EXPECT_EQ(AccessibleRequest(launcher.window, Find(6), false), kAnswerDone);
    launcher.pump();
    EXPECT_EQ(screenState.current, screenState.root->children[2]);
}

}  // namespace
