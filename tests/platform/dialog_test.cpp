// Modal dialogs of the Linux layer from a template of the test program's own resource table, in
// process on SDL's dummy driver.
#include "linux/init.h"
#include "linux/internal.h"
#include "linux/testing.h"
#include "winapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Positions and sizes are in dialog units. The order counts: OK is the first tab stop, so it gets
// the first focus and Tab goes on to Cancel. The text has the id -1, as no test looks it up.
const RES_DIALOGITEM kItems[] = {
    {"BUTTON", "OK", IDOK, 10, 30, 30, 12, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Cancel", IDCANCEL, 50, 30, 30, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", "Hello there", -1, 10, 10, 60, 8, SS_LEFT},
};
// The 3 is the length of kItems and must change with it.
const RES_DIALOG kDialogs[] = {{"TestBox", "Test box", "System", 8, 10, 10, 100, 50,
                                WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 3, kItems}};
const RES_TABLE kTable = {nullptr, 0, kDialogs, 1};

// With the System font's base units (7 by 16) the template maps to these pixels.
const RECT kClient{17, 20, 17 + 175, 20 + 100};  // relative to the owner's client area
// Relative to the dialog's client area. Horizontal units are multiplied by 7/4 and vertical ones
// by 16/8, with fractions dropped: x is 10 * 7 / 4 = 17, y is 30 * 2 = 60, the width 30 * 7 / 4 =
// 52 and the height 12 * 2 = 24.
const RECT kOk{17, 60, 17 + 52, 60 + 24};
const RECT kCancel{87, 60, 87 + 52, 60 + 24};

}  // namespace

// The unnamed namespace is closed around this function because it needs external linkage, and with
// a C name, to be found from other units.
extern "C" const RES_TABLE* RES_Table(void) { return &kTable; }

namespace {

// Window and dialog procedures are plain function pointers and cannot capture anything, so the
// tests put their lambdas here and the fixed procedures below forward to them.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_dialog;  // the test's dialog procedure
std::function<void(HWND, UINT)> g_owner;                        // sees the owner's messages
std::vector<int> g_commands;

// Notes the command before the test's handler runs, so the list is complete even when that handler
// ends the dialog. The low word of wParam is the id of the control.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_commands.push_back(LOWORD(wParam));
    if (g_dialog) return g_dialog(dialog, message, wParam, lParam);
    return FALSE;
}

// The hook can watch but not answer: each message still goes to DefWindowProcA, which does the
// default painting.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_owner) g_owner(window, message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Ends the dialog on any command with the command's id, as an About box does.
INT_PTR EndOnCommand(HWND dialog, UINT message, WPARAM wParam) {
    if (message != WM_COMMAND) return FALSE;
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

// Press and release go together, so that no key counts as held down when the next one comes.
void PushKey(int vk) {
    TEST_PushKey(nullptr, vk, true);
    TEST_PushKey(nullptr, vk, false);
}

// The release has a position of its own, so that a test can press on a button and let go outside
// it.
void PushClick(HWND window, int x, int y, int releaseX, int releaseY) {
    TEST_PushMouseButton(window, 1, true, x, y);
    TEST_PushMouseButton(window, 1, false, releaseX, releaseY);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PLATFORM_Init());
        WNDCLASSA cls{};
        cls.lpfnWndProc = OwnerProc;
        cls.lpszClassName = "Owner";
        ASSERT_NE(RegisterClassA(&cls), 0);
        // Counted before the owner window exists. TearDown counts again after destroying it, so
        // any difference is something a dialog left behind.
        start_ = TEST_Counts();
        owner_ = CreateWindowExA(0, "Owner", "owner", WS_SYSMENU | WS_MINIMIZEBOX, 100, 50, 400,
                                 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        ShowWindow(owner_, SW_SHOWNORMAL);
        // Gets the owner's first painting done now, while g_owner is still empty, so that a test
        // sees just the paintings it causes itself.
        UpdateWindow(owner_);
    }
    void TearDown() override {
        // The hooks go before the window does: destroying the owner sends it messages, and the
        // lambdas refer to local variables of a test body that has already ended.
        g_dialog = nullptr;
        g_owner = nullptr;
        g_commands.clear();
        DestroyWindow(owner_);
        TEST_COUNTS now = TEST_Counts();
        EXPECT_EQ(now.windows, start_.windows);
        EXPECT_EQ(now.deviceContexts, start_.deviceContexts);
        EXPECT_EQ(now.gdiObjects, start_.gdiObjects);
        PLATFORM_Shutdown();
    }
    // Asks for "testbox" although the template is called "TestBox", so each use also checks that
    // names are found whatever their case. The result is the value that was given to EndDialog.
    INT_PTR Run(LPARAM param = 0, HWND owner = nullptr) {
        return DialogBoxParamA(HINSTANCE(&kTable), "testbox", owner ? owner : owner_,
                               TestDialogProc, param);
    }

    HWND owner_ = nullptr;
    TEST_COUNTS start_{};
};

TEST_F(DialogTest, LayoutInitAndTheOwnerMeanwhile) {
    HWND seenFirst = nullptr, dialogSeen = nullptr, okButton = nullptr;
    LPARAM seenParam = 0;
    RECT outer{}, client{}, ok{};
    bool ownerEnabledInLoop = true;
    HWND activeInLoop = nullptr;
    g_dialog = [&](HWND d, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            dialogSeen = d;
            seenFirst = HWND(wp);
            okButton = GetDlgItem(d, IDOK);
            seenParam = lp;
            GetWindowRect(d, &outer);
            GetClientRect(d, &client);
            GetWindowRect(GetDlgItem(d, IDOK), &ok);
            // A posted message waits until the modal loop fetches it, so the WM_USER branch sees
            // the state after the dialog has been set up, with the owner disabled and the focus
            // placed.
            PostMessageA(d, WM_USER, 0, 0);
            return TRUE;
        }
        if (m == WM_USER) {  // in the modal loop
            ownerEnabledInLoop = IsWindowEnabled(owner_);
            activeInLoop = GetActiveWindow();
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));  // WM_INITDIALOG's TRUE put it there
            EndDialog(d, 77);
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(Run(1234), 77);
    EXPECT_EQ(seenParam, 1234);
    ASSERT_NE(dialogSeen, nullptr);
    EXPECT_EQ(seenFirst, okButton);  // the first tab stop
    EXPECT_NE(okButton, nullptr);
    // The owner's client area starts at (100, 70); the caption stands above the dialog's.
    EXPECT_EQ(outer.left, 100 + kClient.left);
    // 20 is the height of the caption: the client area starts at 70 + 20 = 90 and the window at
    // 70.
    EXPECT_EQ(outer.top, 70 + kClient.top - 20);
    EXPECT_EQ(outer.right, 100 + kClient.right);
    EXPECT_EQ(outer.bottom, 70 + kClient.bottom);
    EXPECT_EQ(client.right, kClient.right - kClient.left);
    EXPECT_EQ(client.bottom, kClient.bottom - kClient.top);
    // Two offsets add up: the dialog's client area in the owner's and the button in the dialog's,
    // 100 + 17 + 17 = 134.
    EXPECT_EQ(ok.left, 100 + kClient.left + kOk.left);
    EXPECT_EQ(ok.bottom, 70 + kClient.top + kOk.bottom);
    EXPECT_FALSE(ownerEnabledInLoop);
    EXPECT_EQ(activeInLoop, dialogSeen);
    // EndDialog was called inside the loop; by the time the call returns, the window is gone and
    // the owner is enabled and active again.
    EXPECT_FALSE(IsWindow(dialogSeen));
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(DialogTest, KeysClicksAndTheCloseButton) {
    // Each case expects exactly one WM_COMMAND, so an input that fires twice or hits the wrong
    // button shows up in the list. The close button and Esc both arrive as IDCANCEL.
    struct Case {
        const char* name;
        std::function<void(HWND)> input;
        std::vector<int> commands;
    } cases[] = {
        {"Esc", [](HWND) { PushKey(VK_ESCAPE); }, {IDCANCEL}},
        {"Return: the default button", [](HWND) { PushKey(VK_RETURN); }, {IDOK}},
        {"Tab, then Return: the focused button", [](HWND) { PushKey(VK_TAB); PushKey(VK_RETURN); },
         {IDCANCEL}},
        {"Space on the focused button", [](HWND) { PushKey(VK_SPACE); }, {IDOK}},
        {"close button", [](HWND d) { TEST_PushClose(d); }, {IDCANCEL}},
        {"click on Cancel", [](HWND d) { PushClick(GetDlgItem(d, IDCANCEL), 5, 5, 6, 6); },
         {IDCANCEL}},
        {"click on OK", [](HWND d) { PushClick(GetDlgItem(d, IDOK), 40, 20, 40, 20); }, {IDOK}},
        {"released outside the button: nothing, then Esc",
         [](HWND d) {
             // The button is 52 pixels wide, so a release at x = 200 lies outside and must give no
             // command. The Esc that follows ends the dialog, which would otherwise wait for ever.
             PushClick(GetDlgItem(d, IDOK), 5, 5, 200, 5);
             PushKey(VK_ESCAPE);
         },
         {IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_commands.clear();
        g_dialog = [&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                // The input is queued before the modal loop starts and is handled there, after the
                // TRUE below has let the focus go to OK. That is why Tab followed by Return
                // presses Cancel.
                c.input(d);
                return TRUE;
            }
            return EndOnCommand(d, m, wp);
        };
        // The last command is the one that ended the dialog, and EndOnCommand passes its id on as
        // the result.
        EXPECT_EQ(Run(), c.commands.back());
        EXPECT_EQ(g_commands, c.commands);
        EXPECT_TRUE(IsWindowEnabled(owner_));
        EXPECT_EQ(GetActiveWindow(), owner_);
    }
}

TEST_F(DialogTest, OwnerIsPaintedWhileTheDialogIsUp) {
    int ownerPaints = 0;
    bool disabledWhilePainting = false;
    g_owner = [&](HWND w, UINT m) {
        // The owner is disabled just while the dialog is up, so this leaves out any painting
        // before or after it.
        if (m != WM_PAINT || IsWindowEnabled(w)) return;
        ownerPaints++;
        disabledWhilePainting = true;
        PushKey(VK_ESCAPE);  // now that the owner was painted, end the dialog
    };
    g_dialog = [&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            // The owner now needs painting, and its WM_PAINT has to come through the dialog's own
            // message loop. Nothing but that painting sends the Esc, so a loop that served the
            // dialog alone would never end.
            InvalidateRect(owner_, nullptr, FALSE);
            return TRUE;
        }
        return EndOnCommand(d, m, wp);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(ownerPaints, 1);
    EXPECT_TRUE(disabledWhilePainting);
}

TEST_F(DialogTest, DialogDrawsItsControls) {
    // The two buttons differ by the default button's frame: OK has a black line at its corner and
    // the raised edge one pixel further in, while Cancel has the raised edge right at its corner.
    // The focus rectangle is dotted, so neighbouring pixels alternate between black and the face
    // colour.
    struct Pixel {
        const char* what;
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {"face", 2, 2, RGB(212, 208, 200)},
        {"default button's black frame", kOk.left, kOk.top, RGB(0, 0, 0)},
        {"its raised edge", kOk.left + 1, kOk.top + 1, RGB(255, 255, 255)},
        {"focus rectangle", kOk.left + 4, kOk.top + 4, RGB(0, 0, 0)},
        {"between its dots", kOk.left + 5, kOk.top + 4, RGB(212, 208, 200)},
        {"other button's raised edge", kCancel.left, kCancel.top, RGB(255, 255, 255)},
        {"its shadow", kCancel.right - 1, kCancel.bottom - 1, RGB(64, 64, 64)},
    };
    g_dialog = [&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            PostMessageA(d, WM_USER, 0, 0);
            return TRUE;
        }
        if (m != WM_USER) return EndOnCommand(d, m, wp);
        for (const Pixel& p : pixels) {
            SCOPED_TRACE(p.what);
            EXPECT_EQ(TEST_ClientPixel(d, p.x, p.y), p.colour);
        }
        int ink = 0;  // the static text is drawn in its box
        // The text's box in pixels: 10, 10, 60, 8 in dialog units gives x from 17 to 17 + 105 =
        // 122 and y from 20 to 36. Counting the pixels that differ from the face colour proves
        // that something was drawn, without tying the test to the shapes of the letters.
        for (int y = 20; y < 36; y++)
            for (int x = 17; x < 122; x++) ink += TEST_ClientPixel(d, x, y) != RGB(212, 208, 200);
        EXPECT_GT(ink, 20);
        EndDialog(d, 1);
        return TRUE;
    };
    EXPECT_EQ(Run(), 1);
}

TEST_F(DialogTest, FailuresAndNoOwner) {
    SetLastError(0);
    // A missing template gives -1 with the last error set and leaves the owner enabled, while an
    // owner that is no window gives 0, as the call below shows.
    EXPECT_EQ(DialogBoxParamA(HINSTANCE(&kTable), "NoSuchBox", owner_, TestDialogProc, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(DialogBoxParamA(HINSTANCE(&kTable), "TestBox", HWND(&kTable), TestDialogProc, 0), 0);
    SetLastError(0);
    // The owner is a real window but was not made by a dialog call, so it must be refused and left
    // alone.
    EXPECT_FALSE(EndDialog(owner_, 1));  // not a dialog
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetDlgItem(owner_, IDOK), nullptr);

    // Without an owner the template's position is on the screen.
    RECT outer{};
    g_dialog = [&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            GetWindowRect(d, &outer);
            PushKey(VK_RETURN);
            return TRUE;
        }
        return EndOnCommand(d, m, wp);
    };
    TEST_SetActiveWindow(nullptr);
    EXPECT_EQ(DialogBoxParamA(HINSTANCE(&kTable), "TestBox", nullptr, TestDialogProc, 0), IDOK);
    // With the screen as the reference the client area starts at (17, 20), so the window with its
    // caption of 20 starts at (17, 0).
    EXPECT_EQ(outer.left, kClient.left);
    EXPECT_EQ(outer.top, kClient.top - 20);
}

}  // namespace
