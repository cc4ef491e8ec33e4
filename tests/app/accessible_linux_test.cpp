// The Linux window's accessible object, as the accessibility plugin takes it through WM_GETOBJECT:
// the model's answers with IAccessible's results, texts cut to the caller's size, and an object
// that outlives its window answering nothing.
#include "menu/tree.h"
#include "state/screen_state.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Child ids of the fixture: 1 the product name, 2 to 4 the items, 5 Exit.
constexpr LONG kProduct = 1, kFirst = 2, kSub = 4, kExit = 5;

IAccessible* ObjectOf(HWND window) {
    return reinterpret_cast<IAccessible*>(SendMessageA(window, WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT)));
}

class AccessibleLinuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        object = ObjectOf(launcher.window);
        ASSERT_NE(object, nullptr);
    }
    void TearDown() override {
        if (object) object->Release();
    }

    Launcher launcher;
    IAccessible* object = nullptr;
};

TEST_F(AccessibleLinuxTest, AnswersAsTheModelWithIAccessiblesResults) {
    EXPECT_EQ(SendMessageA(launcher.window, WM_GETOBJECT, 0, LPARAM(OBJID_WINDOW)), 0);
    LONG count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 5);

    const struct {
        LONG id;
        LONG role;
        HRESULT nameResult;
        const char* name;
        HRESULT actionResult;
        const char* action;
    } rows[] = {
        {CHILDID_SELF, ROLE_SYSTEM_CLIENT, S_OK, "Test Menu", S_FALSE, ""},
        {kProduct, ROLE_SYSTEM_STATICTEXT, S_OK, "Product", S_FALSE, ""},
        {kFirst, ROLE_SYSTEM_PUSHBUTTON, S_OK, "First item", S_OK, "Press"},
        {kExit, ROLE_SYSTEM_PUSHBUTTON, S_OK, "Exit", S_OK, "Press"},
        {kExit + 1, 0, E_INVALIDARG, "", E_INVALIDARG, ""},
        {-1, 0, E_INVALIDARG, "", E_INVALIDARG, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        char text[64] = "x";
        LONG role = 0;
        EXPECT_EQ(object->get_accRole(row.id, &role), row.role ? S_OK : E_INVALIDARG);
        EXPECT_EQ(role, row.role);
        EXPECT_EQ(object->get_accName(row.id, text, sizeof text), row.nameResult);
        EXPECT_STREQ(text, row.name);
        EXPECT_EQ(object->get_accDefaultAction(row.id, text, sizeof text), row.actionResult);
        EXPECT_STREQ(text, row.action);
    }

    char cut[6];
    EXPECT_EQ(object->get_accName(kFirst, cut, sizeof cut), S_OK);
    EXPECT_STREQ(cut, "First");
    EXPECT_EQ(object->get_accDefaultAction(kFirst, cut, 3), S_OK);
    EXPECT_STREQ(cut, "Pr");
    char description[64];
    EXPECT_EQ(object->get_accDescription(kProduct, description, sizeof description), S_FALSE);
    EXPECT_STREQ(description, "");

    LONG left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(object->accLocation(&left, &top, &width, &height, kFirst), S_OK);
    POINT corner = {kFirstItemBox.left, kFirstItemBox.top};
    ClientToScreen(launcher.window, &corner);
    EXPECT_EQ(left, corner.x);
    EXPECT_EQ(top, corner.y);
    EXPECT_EQ(width, kFirstItemBox.right - kFirstItemBox.left);
    EXPECT_EQ(height, kFirstItemBox.bottom - kFirstItemBox.top);
    LONG hit = -2;
    POINT inside = Inside(kSubItemBox);
    ClientToScreen(launcher.window, &inside);
    EXPECT_EQ(object->accHitTest(inside.x, inside.y, &hit), S_OK);
    EXPECT_EQ(hit, kSub);
    EXPECT_EQ(object->accHitTest(corner.x - 1000, corner.y, &hit), S_FALSE);
}

TEST_F(AccessibleLinuxTest, RequestsArePostedAndRefusedWhereTheModelRefusesThem) {
    EXPECT_EQ(object->accSelect(0, kFirst), E_FAIL);               // nothing is selectable
    EXPECT_EQ(object->accDoDefaultAction(kProduct), E_FAIL);       // a static text
    EXPECT_EQ(object->accDoDefaultAction(kExit + 1), E_INVALIDARG);
    EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, kFirst), S_OK);
    launcher.pump();
    LONG focus = -2, state = 0;
    EXPECT_EQ(object->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus, kFirst);
    EXPECT_EQ(object->get_accState(kFirst, &state), S_OK);
    EXPECT_TRUE(state & STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(object->accDoDefaultAction(kSub), S_OK);
    launcher.pump();
    EXPECT_EQ(screenState.current, screenState.root->children[2]);
}

TEST_F(AccessibleLinuxTest, AnObjectThatOutlivesItsWindowAnswersNothing) {
    ASSERT_TRUE(DestroyWindow(launcher.window));
    LONG count = -1, focus = -1;
    char text[16] = "x";
    EXPECT_EQ(object->get_accChildCount(&count), E_FAIL);
    EXPECT_EQ(object->get_accFocus(&focus), E_FAIL);
    EXPECT_EQ(object->get_accName(kFirst, text, sizeof text), E_INVALIDARG);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(object->accDoDefaultAction(kFirst), E_INVALIDARG);
    EXPECT_EQ(ObjectOf(launcher.window), nullptr);
}

}  // namespace
