// What a screen reader finds in the launcher's window on Windows: the real start-up makes the
// window on a small menu in a folder of the test's own, and the test asks as a reader asks, through
// AccessibleObjectFromWindow and the IAccessible calls, and through the events the menu raises.
// Child 1 is the product name, the static text; the elements follow from 2.
#include "app/startup.h"
#include "menu/tree.h"
#include "state/screen_state.h"
#include "support/bmp_writer.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every text gives its width, so that the boxes do not hang on the system font's metrics.
const char kMenu[] =
    "[Main]\r\n"
    "Background=.\\top.bmp\r\n"
    "WindowTitle=Accessible Menu\r\n"
    "ProductName=200,10,Product,Arial,1,20,8,00FF00\r\n"
    "Exit=10,170,Exit,Arial,0,16,8,FFFFFF\r\n"
    "ExitExp=0,0,Leave the menu,Arial,0,16,8,FFFFFF\r\n"
    "Explain=0,0,Pick an item,Arial,0,16,8,FFFFFF\r\n"
    "ExplainRect=150,100,390,180\r\n"
    "ItemColor=FF0000\r\n"
    "Items=Notes,Hidden,Sub\r\n"
    "[Notes]\r\n"
    "ItemName=20,50,Read\\nme,Arial,0,16,8,FFFFFF\r\n"
    "ExecFile32=.\\notes.txt\r\n"
    "Explain=0,0,Opens the notes,Arial,0,16,8,00FFFF\r\n"
    "[Hidden]\r\n"
    "ItemName=20,70,   ,Arial,0,16,8,FFFFFF\r\n"
    "ExecFile32=.\\hidden.exe\r\n"
    "[Sub]\r\n"
    "ItemName=20,90,Sub menu,Arial,0,16,8,FFFFFF\r\n"
    "Explain=0,0,Opens the inner menu,Arial,0,16,8,00FFFF\r\n"
    "Exit=10,170,Back,Arial,0,16,8,FFFFFF\r\n"
    "ExitExp=0,0,Back to the top,Arial,0,16,8,FFFFFF\r\n"
    "Items=Inner\r\n"
    "[Inner]\r\n"
    "ItemName=20,50,Inner item,Arial,0,16,8,FFFFFF\r\n"
    "ExecFile32=.\\inner.exe\r\n"
    "[ERROR]\r\n"
    "ErrorTitle=Problem\r\n";

VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// A BSTR answer as text; "(none)" for a null one.
std::string Narrow(BSTR text) {
    if (!text) return "(none)";
    char out[512];
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
    SysFreeString(text);
    return out;
}

// The events the menu raises, caught as a reader catches them.
std::vector<std::pair<DWORD, LONG>> events;

void CALLBACK OnEvent([[maybe_unused]] HWINEVENTHOOK hook, DWORD event, [[maybe_unused]] HWND window,
                      LONG object, LONG child, [[maybe_unused]] DWORD thread, [[maybe_unused]] DWORD time) {
    if (object == OBJID_CLIENT) events.emplace_back(event, child);
}

class AccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        folder = fs::temp_directory_path() / ("inimenu-accessible-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder);
        BmpSpec picture;
        picture.width = 400;
        picture.height = 200;
        picture.pixel = [](int, int) { return 0x203040u; };
        Write("top.bmp", MakeBmp(picture));
        Write("enu.ini", kMenu);
        previous = fs::current_path();
        fs::current_path(folder);

        ResetScreenState();
        instance = GetModuleHandleA(nullptr);
        StartUp startUp;
        startUp.instance = instance;
        startUp.definitionPath = ".\\enu.ini";
        window = StartLauncher(startUp);
        ASSERT_NE(window, nullptr);
        Pump();
        ASSERT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&menu)),
                  S_OK);
        ASSERT_NE(menu, nullptr);
    }

    void TearDown() override {
        if (menu) menu->Release();
        if (window) DestroyWindow(window);
        Pump();
        UnregisterClassA("InstallWClass", instance);
        ResetScreenState();
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        CoUninitialize();
    }

    void Write(const char* name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    // What the message loop would dispatch meanwhile: posted requests, paints, events.
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    LONG ChildCount() {
        LONG count = -1;
        EXPECT_EQ(menu->get_accChildCount(&count), S_OK);
        return count;
    }
    std::string Name(LONG id) {
        BSTR text = nullptr;
        menu->get_accName(Child(id), &text);
        return Narrow(text);
    }
    LONG State(LONG id) {
        VARIANT state;
        VariantInit(&state);
        EXPECT_EQ(menu->get_accState(Child(id), &state), S_OK);
        return state.lVal;
    }
    RECT Location(LONG id) {
        LONG left = 0, top = 0, width = 0, height = 0;
        EXPECT_EQ(menu->accLocation(&left, &top, &width, &height, Child(id)), S_OK);
        return RECT{left, top, left + width, top + height};
    }
    // A client box on the screen.
    RECT OnScreen(RECT box) {
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        return RECT{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    }

    fs::path folder, previous;
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    IAccessible* menu = nullptr;
};

TEST_F(AccessibleTest, TheTopMenusElementsAreNamedDescribedPlacedPushButtons) {
    const struct {
        LONG id;
        const char* name;
        const char* description;
        RECT box;  // in client pixels
        LONG state;  // nothing highlighted yet
    } rows[] = {
        // "Read\nme" is shown on two lines: its name reads them with a blank between.
        {2, "Read me", "Opens the notes", {20, 50, 20 + 8 * 8, 66}, STATE_SYSTEM_FOCUSABLE},
        // The item whose text is only blanks shows nothing and is left out.
        {3, "Sub menu", "Opens the inner menu", {20, 90, 20 + 8 * 8, 106},
         STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_HASPOPUP},
        {4, "Exit", "Leave the menu", {10, 170, 10 + 4 * 8, 186}, STATE_SYSTEM_FOCUSABLE},
    };
    EXPECT_EQ(ChildCount(), 4);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Name(row.id), row.name);
        BSTR text = nullptr;
        EXPECT_EQ(menu->get_accDescription(Child(row.id), &text), S_OK);
        EXPECT_EQ(Narrow(text), row.description);
        EXPECT_EQ(menu->get_accDefaultAction(Child(row.id), &text), S_OK);
        EXPECT_EQ(Narrow(text), "Press");
        VARIANT role;
        EXPECT_EQ(menu->get_accRole(Child(row.id), &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(State(row.id), row.state);
        RECT expected = OnScreen(row.box), seen = Location(row.id);
        EXPECT_TRUE(EqualRect(&seen, &expected)) << seen.left << "," << seen.top << " " << seen.right << ","
                                                  << seen.bottom;
        IDispatch* object = reinterpret_cast<IDispatch*>(1);
        EXPECT_EQ(menu->get_accChild(Child(row.id), &object), S_FALSE);  // a simple element
        EXPECT_EQ(object, nullptr);
    }
    // The product name: a static text, read only.
    EXPECT_EQ(Name(1), "Product");
    VARIANT role;
    EXPECT_EQ(menu->get_accRole(Child(1), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(State(1), STATE_SYSTEM_READONLY);
    BSTR none = nullptr;
    EXPECT_EQ(menu->get_accDefaultAction(Child(1), &none), DISP_E_MEMBERNOTFOUND);
    // The object itself: the client area, named by the window's title, described by the top
    // menu's explanation.
    EXPECT_EQ(Name(CHILDID_SELF), "Accessible Menu");
    BSTR description = nullptr;
    EXPECT_EQ(menu->get_accDescription(Child(CHILDID_SELF), &description), S_OK);
    EXPECT_EQ(Narrow(description), "Pick an item");
    EXPECT_EQ(menu->get_accRole(Child(CHILDID_SELF), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
    RECT client;
    GetClientRect(window, &client);
    RECT expected = OnScreen(client), seen = Location(CHILDID_SELF);
    EXPECT_TRUE(EqualRect(&seen, &expected));
    IDispatch* parent = nullptr;
    EXPECT_EQ(menu->get_accParent(&parent), S_OK);
    ASSERT_NE(parent, nullptr);
    parent->Release();
}

TEST_F(AccessibleTest, ChildIdsOutsideTheMenuAreRefused) {
    BSTR text = nullptr;
    EXPECT_EQ(menu->get_accName(Child(5), &text), E_INVALIDARG);
    EXPECT_EQ(menu->get_accName(Child(-3), &text), E_INVALIDARG);
    VARIANT notANumber;
    VariantInit(&notANumber);
    EXPECT_EQ(menu->get_accName(notANumber, &text), E_INVALIDARG);
    EXPECT_EQ(menu->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(menu->accDoDefaultAction(Child(9)), E_INVALIDARG);
    EXPECT_EQ(menu->accDoDefaultAction(Child(1)), DISP_E_MEMBERNOTFOUND);  // a static text
}

TEST_F(AccessibleTest, TheHighlightedElementIsFocusedAndTheFocusEventNamesIt) {
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_FOCUS, nullptr, OnEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    events.clear();
    ASSERT_EQ(GetFocus(), window);
    EXPECT_EQ(State(CHILDID_SELF), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    SendMessageA(window, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageA(window, WM_KEYDOWN, VK_DOWN, 1);  // past the hidden item to "Sub menu"
    Pump();
    EXPECT_EQ(State(3), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HASPOPUP);
    EXPECT_EQ(State(2), STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(State(CHILDID_SELF), STATE_SYSTEM_FOCUSABLE);
    VARIANT focus;
    EXPECT_EQ(menu->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 3);
    const std::vector<std::pair<DWORD, LONG>> focused = {{EVENT_OBJECT_FOCUS, 2}, {EVENT_OBJECT_FOCUS, 3}};
    EXPECT_EQ(events, focused);
    UnhookWinEvent(hook);
}

TEST_F(AccessibleTest, TheDefaultActionEntersTheSubMenuAsAClick) {
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_FOCUS, nullptr, OnEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    events.clear();
    MenuNode* sub = screenState.root->children[2];
    // The call returns at once; the action comes from the message loop.
    EXPECT_EQ(menu->accDoDefaultAction(Child(3)), S_OK);
    EXPECT_EQ(screenState.current, screenState.root);
    Pump();
    EXPECT_EQ(screenState.current, sub);
    // The menu itself has the focus, named after the sub-menu.
    EXPECT_EQ(events, (std::vector<std::pair<DWORD, LONG>>{{EVENT_OBJECT_REORDER, CHILDID_SELF},
                                                           {EVENT_OBJECT_FOCUS, CHILDID_SELF}}));
    EXPECT_EQ(Name(CHILDID_SELF), "Sub menu");
    // The same object now answers for the sub-menu.
    EXPECT_EQ(ChildCount(), 3);
    EXPECT_EQ(Name(2), "Inner item");
    EXPECT_EQ(Name(3), "Back");
    BSTR text = nullptr;
    EXPECT_EQ(menu->get_accDescription(Child(2), &text), S_FALSE);  // no Explain
    // Its Exit element's action goes back, the focus to the item the menu was entered by.
    events.clear();
    EXPECT_EQ(menu->accDoDefaultAction(Child(3)), S_OK);
    Pump();
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(events, (std::vector<std::pair<DWORD, LONG>>{{EVENT_OBJECT_REORDER, CHILDID_SELF},
                                                           {EVENT_OBJECT_FOCUS, 3}}));
    EXPECT_EQ(State(3), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HASPOPUP);
    UnhookWinEvent(hook);
}

TEST_F(AccessibleTest, HitTestingAndNavigationFollowTheKeyboardOrder) {
    const struct {
        LONG direction;
        LONG from;
        HRESULT result;
        LONG to;
    } steps[] = {
        {NAVDIR_FIRSTCHILD, CHILDID_SELF, S_OK, 1}, {NAVDIR_LASTCHILD, CHILDID_SELF, S_OK, 4},
        {NAVDIR_NEXT, 1, S_OK, 2},                  {NAVDIR_PREVIOUS, 2, S_OK, 1},
        {NAVDIR_NEXT, 4, S_FALSE, 0},               {NAVDIR_FIRSTCHILD, 2, E_INVALIDARG, 0},
        {NAVDIR_NEXT, CHILDID_SELF, S_FALSE, 0},    {NAVDIR_UP, CHILDID_SELF, S_FALSE, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.direction) + " from " + std::to_string(step.from));
        VARIANT end;
        EXPECT_EQ(menu->accNavigate(step.direction, Child(step.from), &end), step.result);
        if (step.result == S_OK) {
            EXPECT_EQ(end.lVal, step.to);
        }
    }
    RECT sub = Location(3), product = Location(1), explanation = OnScreen(RECT{150, 100, 390, 180});
    VARIANT hit;
    EXPECT_EQ(menu->accHitTest((sub.left + sub.right) / 2, (sub.top + sub.bottom) / 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 3);
    EXPECT_EQ(menu->accHitTest(product.left + 2, product.top + 2, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 1);
    EXPECT_EQ(menu->accHitTest(explanation.left + 5, explanation.top + 5, &hit), S_OK);
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(menu->accHitTest(outer.right + 10, outer.bottom + 10, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);
}

}  // namespace
