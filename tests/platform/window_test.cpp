// Windows, messages, activation, cursors, capture, the system menu and message boxes of the Linux
// layer, in process on SDL's dummy driver.
#include "linux/desktop.h"
#include "linux/init.h"
#include "linux/internal.h"
#include "linux/testing.h"
#include "support/scripted_desktop.h"
#include "winapi.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A 32 by 32 monochrome .cur (type 2) or .ico (type 1) file: a black square on a transparent
// ground, hot spot at (3, 4).
std::vector<unsigned char> MonochromeImageFile(unsigned type) {
    // Builds 326 bytes: a 6-byte directory, one 16-byte entry, then a 304-byte image. The same
    // bytes serve both types, since an .ico entry has two 16-bit fields where a .cur entry keeps
    // its hot spot.
    std::vector<unsigned char> f;
    // Appends each value low byte first, as the file format wants it on any host: 0x0104 becomes
    // 04 01.
    auto u16 = [&](std::initializer_list<unsigned> values) {
        for (unsigned v : values) f.insert(f.end(), {BYTE(v), BYTE(v >> 8)});
    };
    // Splits a value into its low and high halves and leaves the byte order to u16, so 0xFF0000FF
    // is stored as FF 00 00 FF.
    auto u32 = [&](std::initializer_list<unsigned> values) {
        for (unsigned v : values) u16({v & 0xFFFF, v >> 16});
    };
    u16({0, type, 1});                      // the directory
    f.insert(f.end(), {32, 32, 2, 0});      // its entry: size and colours,
    u16({3, 4});                            // the hot spot,
    // The size is the 40-byte header, 8 bytes of palette and two masks of 32 rows by 4 bytes. The
    // offset 22 is the directory's 6 bytes plus this entry's 16, so a second entry would move it.
    u32({40 + 8 + 128 + 128, 22});          // the image's size and offset
    // The height is given as 64 because the header counts the XOR and AND masks stacked on each
    // other; the picture itself is 32 rows high.
    u32({40, 32, 64}), u16({1, 1});         // BITMAPINFOHEADER: XOR and AND, 1 bit
    u32({0, 0, 0, 0, 0, 0});
    u32({0x000000, 0xFFFFFF});              // black, white
    // An XOR bit of 0 picks the black palette entry, so the shape comes from the AND mask alone.
    for (int row = 0; row < 32; row++) u32({0});  // XOR
    // A set AND bit means transparent. Rows 8 to 23 clear the bits of columns 8 to 23, which
    // leaves a 16 by 16 square. The square is centred, so the bottom-up row order of bitmaps does
    // not change it.
    for (int row = 0; row < 32; row++) u32({row >= 8 && row < 24 ? 0xFF0000FFu : 0xFFFFFFFFu});
    return f;
}

// Both vectors must stay above kFiles and must not be modified: kFiles keeps raw pointers into
// them, and objects of one source file are initialised in the order of their definition.
const std::vector<unsigned char> kCursorFile = MonochromeImageFile(2);
const std::vector<unsigned char> kIconFile = MonochromeImageFile(1);
// An integer resource id is written as a name with a number sign, so MAKEINTRESOURCEA(104) finds
// "#104". The third entry reuses the good cursor with a length of 10, which ends inside the
// directory entry, before the image's size and offset.
const RES_FILE kFiles[] = {{"CURSOR", "#104", kCursorFile.data(), kCursorFile.size()},
                           {"ICON", "SETUP", kIconFile.data(), kIconFile.size()},
                           {"CURSOR", "#105", kCursorFile.data(), 10}};  // cut short
// The 3 is the length of kFiles and has to change with it.
const RES_TABLE kTable = {kFiles, 3, nullptr, 0};

}  // namespace

// Defined between the two unnamed namespaces because inside one it would have internal linkage,
// and the platform layer could not link to it. This is how the resources above reach LoadCursorA
// and LoadIconA.
extern "C" const RES_TABLE* RES_Table(void) { return &kTable; }

namespace {

// The parameters are kept raw. Where lParam is a pointer, as in WM_CREATE, it is valid only while
// the message is being handled, so a test that needs the data copies it from a hook.
struct Logged {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message reaches the log; a hook may answer one instead of DefWindowProcA.
std::vector<Logged> g_log;
// The value stored through the last parameter counts only if the hook returns true; on false it is
// ignored and the default handling runs.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_hook;

// Window procedure of the classes registered in these tests. It is the meeting point of a test and
// the layer: the layer calls it, and the test reads g_log afterwards.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the hook and the default handling run, so messages sent from inside either one
    // come after the message that caused them. The order checks depend on this.
    g_log.push_back({window, message, wParam, lParam});
    LRESULT result = 0;
    if (g_hook && g_hook(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Neither WS_POPUP nor WS_CHILD is set, so this is an overlapped window and gets a caption, 20
// pixels high here, without asking for WS_CAPTION. WS_VISIBLE is missing too, so windows start
// hidden.
constexpr DWORD kMainStyle = WS_SYSMENU | WS_MINIMIZEBOX;  // the launcher's 0xA0000

// Starts the platform layer afresh for each test, registers "TestClass", and checks after the test
// that no windows, device contexts, GDI objects or memory blocks remain. Tests cause events with
// the TEST_Push functions or Win32 calls, let TEST_PumpMessages deliver what is queued, and then
// look at g_log. Log and hook are globals shared by all windows, so a test clears the log before
// the step it wants to measure.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(PLATFORM_Init());
        // No background brush is set; the erase test depends on that.
        WNDCLASSA cls{};
        cls.style = CS_HREDRAW | CS_VREDRAW;
        cls.lpfnWndProc = LoggingProc;
        cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        cls.lpszClassName = "TestClass";
        ASSERT_NE(RegisterClassA(&cls), 0);
        // Counted after the class and its cursor exist, so what they allocate is not taken for a
        // leak of the test.
        start_ = TEST_Counts();
    }
    void TearDown() override {
        // Hooks often capture locals of the test body, which are gone by now. The hook has to go
        // before PLATFORM_Shutdown, or a message sent during the shutdown would run it on dead
        // variables.
        g_hook = nullptr;
        TEST_COUNTS now = TEST_Counts();
        EXPECT_EQ(now.windows, start_.windows) << "windows left behind";
        EXPECT_EQ(now.deviceContexts, start_.deviceContexts);
        EXPECT_EQ(now.gdiObjects, start_.gdiObjects);
        EXPECT_EQ(now.memoryBlocks, start_.memoryBlocks);
        PLATFORM_Shutdown();
        // Cleared after the shutdown, so messages logged during it do not show up in the next
        // test.
        g_log.clear();
    }

    // The last rectangle values are outer sizes: the default 200 by 120 gives a client area of 200
    // by 100. The parent argument acts as the parent for a WS_CHILD style and as the owner
    // otherwise.
    HWND Create(DWORD style = kMainStyle, int x = 100, int y = 50, int w = 200, int h = 120,
                HWND parent = nullptr, const char* title = "test") {
        return CreateWindowExA(0, "TestClass", title, style, x, y, w, h, parent, nullptr, nullptr,
                               nullptr);
    }
    // A visible, active top-level window with its first paint done and the log emptied.
    HWND CreateShown() {
        // UpdateWindow does the first paint at once, the pump drains whatever else showing the
        // window has queued, and then the log is cleared. A count taken after this call therefore
        // starts from zero.
        HWND w = Create();
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);
        TEST_PumpMessages();
        g_log.clear();
        return w;
    }
    // Without a window the messages of all windows are returned, in order of arrival.
    static std::vector<UINT> Messages(HWND window = nullptr) {
        std::vector<UINT> out;
        for (const Logged& m : g_log)
            if (!window || m.window == window) out.push_back(m.message);
        return out;
    }
    static int Count(UINT message, HWND window = nullptr) {
        auto v = Messages(window);
        return int(std::count(v.begin(), v.end(), message));
    }
    // Gives the earliest match, or null. The pointer goes into g_log and is invalid after the log
    // is cleared or grows, so use it before pumping again.
    static const Logged* Find(UINT message) {
        for (const Logged& m : g_log)
            if (m.message == message) return &m;
        return nullptr;
    }
    // Compares first occurrences and is false when either message is missing. With a log of A, B,
    // A, Before(A, B) holds and Before(B, A) does not.
    static bool Before(UINT first, UINT second) {
        auto v = Messages();
        auto a = std::find(v.begin(), v.end(), first), b = std::find(v.begin(), v.end(), second);
        return a != v.end() && b != v.end() && a < b;
    }

    TEST_COUNTS start_{};
};

// ---------------------------------------------------------------------------------------------
// Creation, sizes, destruction

TEST_F(WindowTest, SizesAndPositionsOfCreatedWindows) {
    // The outer rectangle is the requested one in every case; the client area is what remains
    // below a 20-pixel caption. So 621 high leaves 601, a popup without a caption keeps all 40,
    // and a window of height 10 is held at 0 rather than going to -10.
    struct Case {
        const char* name;
        DWORD style;
        int x, y, w, h;
        RECT outer;
        int clientW, clientH;
    } cases[] = {
        // The launcher's window: W by H + 20 outside, W by H of client area below the caption.
        {"overlapped", kMainStyle, 192, 134, 640, 500, {192, 134, 832, 634}, 640, 480},
        {"partly off screen", kMainStyle, -80, -70, 801, 621, {-80, -70, 721, 551}, 801, 601},
        {"popup", WS_POPUP, 10, 20, 30, 40, {10, 20, 40, 60}, 30, 40},
        {"popup with caption", WS_POPUP | WS_CAPTION, 10, 20, 30, 40, {10, 20, 40, 60}, 30, 20},
        {"caption taller than the window", kMainStyle, 0, 0, 50, 10, {0, 0, 50, 10}, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Create(c.style, c.x, c.y, c.w, c.h);
        ASSERT_NE(w, nullptr);
        RECT r;
        ASSERT_TRUE(GetWindowRect(w, &r));
        EXPECT_EQ(r.left, c.outer.left);
        EXPECT_EQ(r.top, c.outer.top);
        EXPECT_EQ(r.right, c.outer.right);
        EXPECT_EQ(r.bottom, c.outer.bottom);
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        ASSERT_TRUE(GetClientRect(w, &r));
        EXPECT_EQ(r.right, c.clientW);
        EXPECT_EQ(r.bottom, c.clientH);
        std::vector<uint32_t> pixels;
        // Values no window can have, so a call that leaves them unset fails the comparison.
        int pw = -1, ph = -1;
        ASSERT_TRUE(TEST_ReadClient(w, &pixels, &pw, &ph));
        EXPECT_EQ(pw, c.clientW);
        EXPECT_EQ(ph, c.clientH);
        EXPECT_EQ(pixels.size(), size_t(c.clientW) * size_t(c.clientH));
        EXPECT_FALSE(IsWindowVisible(w));  // created hidden without WS_VISIBLE
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, ChildRectanglesAndDefaultPlacement) {
    // The outer top of 50 plus the caption of 20 puts the client area at (100, 70). The child at
    // (10, 15) in it is therefore at (110, 85) on the screen, and with 40 by 30 ends at (150,
    // 115).
    HWND parent = Create(kMainStyle, 100, 50, 300, 220);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 15, 40, 30, parent);
    ASSERT_NE(child, nullptr);
    RECT r;
    GetWindowRect(child, &r);  // screen coordinates: the parent's client starts at (100, 70)
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 85);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 115);
    EXPECT_TRUE(IsWindowVisible(child) == FALSE);  // its parent is hidden
    // Shows the parent without activating it. The child already had WS_VISIBLE, so it becomes
    // visible with no call of its own.
    ShowWindow(parent, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(child));

    // A child window needs a parent; creation is refused instead of giving a top-level window.
    HWND orphan = Create(WS_CHILD, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(orphan, nullptr);

    // CW_USEDEFAULT makes the layer choose a place and size for an overlapped window. For the
    // popup below it means zero, hence the empty rectangle.
    HWND deflt = Create(kMainStyle, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
    ASSERT_NE(deflt, nullptr);
    GetClientRect(deflt, &r);
    EXPECT_GT(r.right, 0);
    EXPECT_GT(r.bottom, 0);
    HWND popup = Create(WS_POPUP, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    DestroyWindow(popup);
    DestroyWindow(deflt);
    // The child is not destroyed by hand; it has to go with its parent.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, ClassRegistration) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = LoggingProc;
    cls.lpszClassName = "TESTCLASS";  // the same name in other letter case
    EXPECT_EQ(RegisterClassA(&cls), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    cls.lpszClassName = "Other";
    ATOM atom = RegisterClassA(&cls);
    EXPECT_NE(atom, 0);
    // The atom stands in for the class name, passed as a small integer in the pointer.
    HWND byAtom = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 5, 5, nullptr,
                                  nullptr, nullptr, nullptr);
    EXPECT_NE(byAtom, nullptr);
    EXPECT_FALSE(UnregisterClassA("other", nullptr));  // a window of it exists
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassA("other", nullptr));
    // Cleared first, so the error checked below can come only from this CreateWindowExA and not
    // from an earlier failure.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "Other", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, CreationMessagesAndTheirRecord) {
    int param = 0;
    CREATESTRUCTA seen{};
    // The structure is copied during WM_CREATE because the pointer in lParam ends with the
    // message. Returning false leaves the default handling in place, which WM_NCCREATE needs to
    // store the title.
    g_hook = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_CREATE) seen = *reinterpret_cast<LPCREATESTRUCTA>(l);
        return false;
    };
    HWND w = CreateWindowExA(0, "TestClass", "Title", kMainStyle, 5, 6, 70, 80, nullptr, nullptr,
                             nullptr, &param);
    ASSERT_NE(w, nullptr);
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 5);
    EXPECT_EQ(seen.y, 6);
    EXPECT_EQ(seen.cx, 70);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_STREQ(seen.lpszName, "Title");
    // 80 less the caption of 20 leaves a client height of 60.
    EXPECT_EQ(Find(WM_SIZE)->lParam, MAKELPARAM(70, 60));
    char title[16];
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 5);  // set by WM_NCCREATE's default
    EXPECT_STREQ(title, "Title");
    SetWindowTextA(w, "A longer title");
    // A size of 6 leaves room for five characters and the terminating zero, and the result counts
    // only the characters.
    EXPECT_EQ(GetWindowTextA(w, title, 6), 5);  // cut to the buffer
    EXPECT_STREQ(title, "A lon");
    // The bytes mean these characters only in code page 1252: E9 is é, two bytes in UTF-8, and 80
    // is the euro sign, three bytes. Under another code page the check is skipped.
    if (GetACP() == 1252) {  // the SDL window shows the ANSI title in UTF-8
        SetWindowTextA(w, "Caf\xE9 \x80");
        EXPECT_STREQ(SDL_GetWindowTitle(WIN_FromHandle(w)->sdl), "Caf\xC3\xA9 \xE2\x82\xAC");
    }
    DestroyWindow(w);
}

TEST_F(WindowTest, CreationFailures) {
    // Refusing WM_CREATE comes late enough that the window gets a full destruction. Refusing
    // WM_NCCREATE ends it earlier, with WM_NCDESTROY but no WM_DESTROY.
    struct Case {
        UINT message;
        LRESULT answer;
        std::vector<UINT> expected;
    } cases[] = {
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_log.clear();
        g_hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != c.message) return false;
            *r = c.answer;
            return true;
        };
        EXPECT_EQ(Create(), nullptr);
        EXPECT_EQ(Messages(), c.expected);
        // A failed creation must also give back the window object, not only return null.
        EXPECT_EQ(TEST_Counts().windows, start_.windows);
    }
}

TEST_F(WindowTest, DestructionOrderOfOwnedAndChildWindows) {
    // One window with a child and an owned popup, because the two are torn down differently: the
    // owned window is finished completely before its owner gets WM_DESTROY, while the child's
    // messages fall between the owner's WM_DESTROY and WM_NCDESTROY.
    HWND main = Create();
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, main);
    HWND owned = Create(WS_POPUP, 0, 0, 10, 10, main);
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(main));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& m : g_log)
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            seen.push_back({m.window, m.message});
    std::vector<std::pair<HWND, UINT>> expected = {{owned, WM_DESTROY}, {owned, WM_NCDESTROY},
                                                   {main, WM_DESTROY},  {child, WM_DESTROY},
                                                   {child, WM_NCDESTROY}, {main, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {main, child, owned}) EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    // A second destruction through the old handle has to fail with an error, so handles must be
    // looked up before they are used.
    EXPECT_FALSE(DestroyWindow(main));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(main, WM_USER, 0, 0), 0);  // a dead handle is refused, not followed
}

TEST_F(WindowTest, ClosePathsEndInOneDestruction) {
    // Each way of closing must lead to exactly one WM_CLOSE, WM_DESTROY and WM_NCDESTROY. User
    // actions and the session's request pass through WM_SYSCOMMAND first; a posted WM_CLOSE skips
    // that step.
    struct Case {
        const char* name;
        std::function<void(HWND)> close;
        bool viaSysCommand;
    } cases[] = {
        {"close button", [](HWND w) { TEST_PushClose(w); }, true},
        {"Alt+F4",
         [](HWND w) {
             TEST_PushKey(w, VK_MENU, true);
             TEST_PushKey(w, VK_F4, true);
             TEST_PushKey(w, VK_F4, false);
             TEST_PushKey(w, VK_MENU, false);
         },
         true},
        {"WM_CLOSE", [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); }, false},
        {"the session's quit request",
         [](HWND) {
             // SDL_QUIT names no window, yet it has to reach the one open here.
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = CreateShown();
        // Destroying again from inside WM_DESTROY does not run the destruction twice.
        g_hook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
            // The inner call reports success although the destruction is already under way; the
            // counts of 1 below show that it sent no second round of messages.
            if (m == WM_DESTROY) { EXPECT_TRUE(DestroyWindow(h)); }
            return false;
        };
        c.close(w);
        TEST_PumpMessages();
        g_hook = nullptr;
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(Count(WM_SYSCOMMAND), c.viaSysCommand ? 1 : 0);
        // Windows uses the low four bits of wParam internally, so they are masked off before
        // comparing.
        if (c.viaSysCommand) { EXPECT_EQ(Find(WM_SYSCOMMAND)->wParam & 0xFFF0, WPARAM(SC_CLOSE)); }
        EXPECT_EQ(Count(WM_CLOSE), 1);
        EXPECT_EQ(Count(WM_DESTROY), 1);
        EXPECT_EQ(Count(WM_NCDESTROY), 1);
        EXPECT_TRUE(Before(WM_CLOSE, WM_DESTROY));
        EXPECT_TRUE(Before(WM_DESTROY, WM_NCDESTROY));
        EXPECT_EQ(GetActiveWindow(), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The queue

TEST_F(WindowTest, QuitComesAfterPostedMessages) {
    // WM_QUIT is held back until the posted messages are gone: the thread message is posted after
    // PostQuitMessage and still arrives before it. GetMessageA waits when there is nothing to
    // return, so each call here has something ready.
    HWND w = Create();
    PostMessageA(w, WM_USER + 1, 7, 8);
    PostQuitMessage(3);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);  // a thread message
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    EXPECT_EQ(msg.wParam, WPARAM(7));
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, nullptr);
    // A message without a window has no procedure to go to; dispatching it does nothing and gives
    // 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the quit is given once
    // The address of a local serves as a handle that cannot be a window. The call must answer -1
    // at once, because the queue is empty and waiting would hang the test.
    EXPECT_EQ(GetMessageA(&msg, HWND(&msg), 0, 0), -1);          // a filter that is no window
    DestroyWindow(w);
}

TEST_F(WindowTest, FiltersAndPeekWithoutRemoving) {
    // Three messages for two windows are taken out of order through filters. After the first look,
    // which removes nothing, and the removal of WM_USER + 3, the oldest one left is WM_USER + 1
    // for a.
    HWND a = Create(), b = Create();
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_USER + 3, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 2));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 3));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    // WM_USER + 2 is still queued, since it was only looked at with PM_NOREMOVE.
    DestroyWindow(b);  // its queued message goes with it
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(a);
}

TEST_F(WindowTest, SendIsHandledBeforeItReturnsPostOnlyWhenPumped) {
    HWND w = Create();
    // Answers with twice the wParam, so 21 gives 42 and shows that SendMessageA passes the
    // procedure's result back.
    g_hook = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER) return false;
        *r = LRESULT(wp * 2);
        return true;
    };
    g_log.clear();
    EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 42);
    EXPECT_EQ(Count(WM_USER), 1);
    EXPECT_TRUE(PostMessageA(w, WM_USER, 1, 0));
    // Still 1: posting has only queued the message. The pump below delivers it and reports one
    // message.
    EXPECT_EQ(Count(WM_USER), 1);
    EXPECT_EQ(TEST_PumpMessages(), 1);
    EXPECT_EQ(Count(WM_USER), 2);
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(HWND(&w), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(w);
}

TEST_F(WindowTest, InvalidationGivesOnePaintThatTheDefaultValidates) {
    HWND w = CreateShown();
    RECT a{0, 0, 10, 10}, b{50, 50, 60, 60};
    // Two separate rectangles must merge into one pending paint whose area is the box around both,
    // (0, 0) to (60, 60).
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT painted{};
    g_hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // BeginPaint marks the area as valid. A hook that answered WM_PAINT without it would leave
        // the area invalid, and the window would go on being asked to paint.
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return true;
    };
    EXPECT_EQ(TEST_PumpMessages(), 1);
    EXPECT_EQ(Count(WM_PAINT), 1);
    EXPECT_EQ(painted.left, 0);  // the bounding rectangle of both
    EXPECT_EQ(painted.bottom, 60);
    g_hook = nullptr;
    // The hook is gone now, so DefWindowProcA has to validate by itself. The count of 2 includes
    // the paint above.
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(TEST_PumpMessages(), 1);  // DefWindowProcA validated: no second WM_PAINT
    EXPECT_EQ(Count(WM_PAINT), 2);
    EXPECT_EQ(TEST_PumpMessages(), 0);

    // Erasing asked for: BeginPaint sends WM_ERASEBKGND; ValidateRect empties the region.
    InvalidateRect(w, nullptr, TRUE);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_ERASEBKGND), 1);
    // Validated before the pump runs, so the pending paint is withdrawn and never delivered.
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, nullptr);
    EXPECT_EQ(TEST_PumpMessages(), 0);
    DestroyWindow(w);
}

TEST_F(WindowTest, EraseFillsWithTheClassBrushOnlyWhenThereIsOne) {
    HWND plain = CreateShown();  // the test class has no brush, like the launcher's
    RECT r{0, 0, 4, 4};
    // Paints a blue corner as a marker. If the erase touched the window, the pixel at (1, 1) would
    // change.
    HDC dc = GetDC(plain);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, blue);
    ReleaseDC(plain, dc);
    InvalidateRect(plain, nullptr, TRUE);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(TEST_ClientPixel(plain, 1, 1), RGB(0, 0, 255));  // nothing erased it

    WNDCLASSA cls{};
    cls.lpfnWndProc = LoggingProc;
    // Same procedure as the test class, but with a brush: here DefWindowProcA has something to
    // fill with, and nothing else draws in this window.
    cls.hbrBackground = blue;
    cls.lpszClassName = "Brushed";
    ASSERT_NE(RegisterClassA(&cls), 0);
    HWND brushed = CreateWindowExA(0, "Brushed", "", kMainStyle | WS_VISIBLE, 0, 0, 50, 50,
                                   nullptr, nullptr, nullptr, nullptr);
    TEST_PumpMessages();
    EXPECT_EQ(TEST_ClientPixel(brushed, 10, 10), RGB(0, 0, 255));
    DestroyWindow(brushed);
    DestroyWindow(plain);
    UnregisterClassA("Brushed", nullptr);
    // The class uses this brush, so it is deleted only after the window and the class are gone.
    DeleteObject(blue);
}

// The start-up benchmark's switch: the process ends with status 0 at the first present.
TEST_F(WindowTest, ExitAfterTheFirstPresentWhenAskedTo) {
    // EXPECT_EXIT runs this in a child process, so neither the environment variable nor the exit
    // affects the tests that follow.
    auto showAndPaint = [] {
        setenv("INIMENU_EXIT_AFTER_FIRST_PRESENT", "1", 1);
        HWND w = CreateWindowExA(0, "TestClass", "", kMainStyle, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
        HDC dc = GetDC(w);  // drawn before it is shown: kept until then
        RECT r{0, 0, 5, 5};
        FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(w, dc);
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);  // DefWindowProcA's paint releases its DC: the first present
        std::fprintf(stderr, "still running\n");
        // Reached only when the present did not end the process; a status of 3 cannot be mistaken
        // for the expected 0.
        std::exit(3);
    };
    EXPECT_EXIT(showAndPaint(), testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, UpdateWindowPaintsAtOnceOnlyWhenNeeded) {
    HWND w = Create();
    UpdateWindow(w);  // hidden
    EXPECT_EQ(Count(WM_PAINT), 0);
    // Showing marks the window as needing a paint but does not send one; that is left to the pump
    // or to UpdateWindow.
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_EQ(Count(WM_PAINT), 0);
    UpdateWindow(w);
    EXPECT_EQ(Count(WM_PAINT), 1);  // synchronously, inside the call
    UpdateWindow(w);
    EXPECT_EQ(Count(WM_PAINT), 1);  // nothing invalid any more
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(Count(WM_PAINT), 2);
    DestroyWindow(w);
}

TEST_F(WindowTest, ShowHideAndMinimize) {
    HWND w = Create();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // FALSE here, TRUE for the minimise below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);  // showing activates
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(Count(WM_SHOWWINDOW), 1);
    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    EXPECT_EQ(GetActiveWindow(), nullptr);  // the next window, another program's, is active
    // The invalid area is remembered while the window is minimised, which is why the pump after
    // SW_RESTORE delivers one paint.
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(TEST_PumpMessages(), 0);  // a minimised window is not painted
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(TEST_PumpMessages(), 1);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    HWND other = Create();
    // Becomes visible but must not take the activation, which nobody holds after the hide above.
    ShowWindow(other, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    DestroyWindow(other);
    DestroyWindow(w);
}

TEST_F(WindowTest, MoveWindowResizesClientAndPixels) {
    HWND w = CreateShown();
    // The height 260 less the caption of 20 gives a client of 320 by 240, and the pixel buffer
    // must follow the new size.
    EXPECT_TRUE(MoveWindow(w, 30, 40, 320, 260, TRUE));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 300);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    std::vector<uint32_t> pixels;
    int pw, ph;
    TEST_ReadClient(w, &pixels, &pw, &ph);
    EXPECT_EQ(pw, 320);
    EXPECT_EQ(ph, 240);
    EXPECT_EQ(Find(WM_SIZE)->lParam, MAKELPARAM(320, 240));
    // WM_MOVE reports the client area, so the outer top of 40 becomes 60.
    EXPECT_EQ(Find(WM_MOVE)->lParam, MAKELPARAM(30, 60));  // the client area's position
    EXPECT_EQ(TEST_PumpMessages(), 1);                     // repaint asked for
    // The size changes again, but with the repaint argument FALSE nothing may be queued, even
    // though the class has the redraw styles.
    MoveWindow(w, 30, 40, 100, 100, FALSE);
    EXPECT_EQ(TEST_PumpMessages(), 0);
    DestroyWindow(w);
}

// ---------------------------------------------------------------------------------------------
// Mouse input

TEST_F(WindowTest, MousePositionsArePackedAsWin32Does) {
    HWND w = CreateShown();
    // x is the low word of lParam and y the high word: (10, 20) gives 0x0014000A. Negative values
    // keep their 16-bit pattern, so -5 is FFFB and -7 is FFF9, and a receiver has to read the
    // words as signed.
    struct Case {
        int x, y;
        bool capture;
        bool delivered;
        LPARAM lParam;
    } cases[] = {
        {10, 20, false, true, 0x0014000A},
        {0, 0, false, true, 0},
        {-5, 3, false, false, 0},       // outside the window: not ours without the capture
        {-5, -7, true, true, LPARAM(0xFFF9FFFB)},  // two's complement under the capture
        {250, 500, true, true, LPARAM(0x01F400FA)},
    };
    for (const Case& c : cases) {
        // Makes a number to tell the cases apart in a failure: (10, 20) shows as 10020.
        SCOPED_TRACE(c.x * 1000 + c.y);
        if (c.capture) SetCapture(w);
        // Cleared after SetCapture, so only the movement's own messages remain. The client area is
        // 200 by 100, which puts the last three points outside it.
        g_log.clear();
        TEST_PushMouseMove(w, c.x, c.y);
        TEST_PumpMessages();
        const Logged* move = Find(WM_MOUSEMOVE);
        ASSERT_EQ(move != nullptr, c.delivered);
        if (move) { EXPECT_EQ(move->lParam, c.lParam); }
        // Called for cases without a capture too; releasing nothing is allowed.
        ReleaseCapture();
    }
    DestroyWindow(w);
}

TEST_F(WindowTest, SetCursorComesBeforeMovesOnlyWithoutCapture) {
    HWND w = CreateShown();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // The first movement after start: the program hides the pointer in its WM_MOUSEMOVE.
    HCURSOR beforeTheMove = nullptr;
    g_hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        // SetCursor returns the cursor it replaces, so this records what was set just before the
        // movement was delivered.
        if (m == WM_MOUSEMOVE) beforeTheMove = SetCursor(nullptr);
        return false;
    };
    SetCursor(nullptr);
    TEST_PushMouseMove(w, 5, 5);
    TEST_PumpMessages();
    EXPECT_TRUE(Before(WM_SETCURSOR, WM_MOUSEMOVE));
    const Logged* setCursor = Find(WM_SETCURSOR);
    ASSERT_NE(setCursor, nullptr);
    EXPECT_EQ(HWND(setCursor->wParam), w);
    EXPECT_EQ(LOWORD(setCursor->lParam), HTCLIENT);
    // The high word of lParam names the mouse message that caused WM_SETCURSOR, the low word the
    // part of the window under the pointer.
    EXPECT_EQ(HIWORD(setCursor->lParam), WM_MOUSEMOVE);
    EXPECT_EQ(beforeTheMove, arrow);  // WM_SETCURSOR had set the class cursor
    EXPECT_EQ(TEST_ShownCursor(), nullptr);
    g_hook = nullptr;
    TEST_PushMouseMove(w, 6, 6);  // the next movement gives the class cursor back
    TEST_PumpMessages();
    EXPECT_EQ(TEST_ShownCursor(), arrow);

    // While the window holds the capture, the cursor set last stays.
    SetCapture(w);
    SetCursor(nullptr);
    g_log.clear();
    TEST_PushMouseMove(w, 7, 7);
    TEST_PushMouseMove(w, 8, 8);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_SETCURSOR), 0);
    EXPECT_EQ(Count(WM_MOUSEMOVE), 2);
    EXPECT_EQ(TEST_ShownCursor(), nullptr);
    ReleaseCapture();
    DestroyWindow(w);
}

TEST_F(WindowTest, InactiveWindowSeesMovesAndAClickActivatesIt) {
    HWND w = CreateShown();
    // From here the test follows one window through losing the activation, seeing movements while
    // inactive, and getting the activation back by a click.
    TEST_SetActiveWindow(nullptr);  // another program's window is active
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    const Logged* deactivate = Find(WM_ACTIVATE);
    ASSERT_NE(deactivate, nullptr);
    EXPECT_EQ(LOWORD(deactivate->wParam), WA_INACTIVE);
    EXPECT_EQ(Count(WM_ACTIVATEAPP), 1);

    g_log.clear();
    // Starts as w so that the check below fails if the hook never runs.
    HWND activeDuringMove = w;
    g_hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_MOUSEMOVE) activeDuringMove = GetActiveWindow();
        return false;
    };
    TEST_PushMouseMove(w, 10, 10);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(activeDuringMove, nullptr);

    g_log.clear();
    // Button 1 is the left one. The order required is WM_MOUSEACTIVATE, WM_ACTIVATE, then the
    // button message, so the program is already active when it handles the click.
    TEST_PushMouseButton(w, 1, true, 10, 10);
    TEST_PushMouseButton(w, 1, false, 10, 10);
    TEST_PumpMessages();
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_TRUE(Before(WM_MOUSEACTIVATE, WM_ACTIVATE));
    EXPECT_TRUE(Before(WM_ACTIVATE, WM_LBUTTONDOWN));
    EXPECT_EQ(LOWORD(Find(WM_ACTIVATE)->wParam), WA_CLICKACTIVE);
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1);  // the activating click is delivered
    EXPECT_EQ(Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(Find(WM_LBUTTONDOWN)->wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));
    g_hook = nullptr;
    DestroyWindow(w);
}

TEST_F(WindowTest, ActivationBetweenOurWindowsAndFocus) {
    HWND a = CreateShown(), b = CreateShown();
    EXPECT_EQ(GetActiveWindow(), b);
    // SetActiveWindow returns the window that was active before, and the focus moves along with
    // the activation.
    EXPECT_EQ(SetActiveWindow(a), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, b);
    g_log.clear();
    // The result is the focus from before the whole call, so it is a, although activating b comes
    // in between.
    EXPECT_EQ(SetFocus(child), a);  // the child's window is activated first
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(Count(WM_KILLFOCUS, a), 1);
    EXPECT_EQ(Count(WM_SETFOCUS, child), 1);
    EXPECT_EQ(Count(WM_ACTIVATEAPP), 0);  // the program stayed active
    DestroyWindow(b);
    // The focused child goes with b, and the focus is not passed on to a.
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(a);
}

TEST_F(WindowTest, DisabledWindowsGetNoInput) {
    HWND w = CreateShown();
    // The result of EnableWindow tells whether the window was disabled before the call, not
    // whether the call worked. The second call changes nothing, so WM_ENABLE is sent once.
    EXPECT_FALSE(EnableWindow(w, FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, FALSE));  // it was disabled
    EXPECT_EQ(Count(WM_ENABLE), 1);
    g_log.clear();
    // Movement, both buttons, a key and the close button are all tried: a disabled window must
    // drop each of them, with no trace in the log.
    TEST_PushMouseMove(w, 10, 10);
    TEST_PushMouseButton(w, 1, true, 10, 10);
    TEST_PushMouseButton(w, 1, false, 10, 10);
    TEST_PushMouseButton(w, 3, true, 10, 10);
    TEST_PushMouseButton(w, 3, false, 10, 10);
    TEST_PushKey(w, VK_RETURN, true);
    TEST_PushKey(w, VK_RETURN, false);
    TEST_PushClose(w);
    TEST_PumpMessages();
    // The streamed text is evaluated only when the check fails, that is when the log is not empty,
    // so g_log[0] exists whenever it is read.
    EXPECT_TRUE(g_log.empty()) << g_log.size() << " messages, the first " << g_log[0].message;
    EXPECT_TRUE(IsWindow(w));
    // The key pressed while disabled must not turn up now; the count of 1 covers only the new key
    // press.
    EnableWindow(w, TRUE);
    TEST_PushKey(w, VK_RETURN, true);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_KEYDOWN), 1);
    EXPECT_EQ(Count(WM_CHAR), 1);  // TranslateMessage
    DestroyWindow(w);
}

TEST_F(WindowTest, KeysAsWin32TranslatesThem) {
    HWND w = CreateShown();
    // The same key gives "a" alone and "A" with Shift held, Shift gives no character, and Escape
    // gives the control character 1B.
    TEST_PushKey(w, 'A', true);
    TEST_PushKey(w, 'A', false);
    TEST_PushKey(w, VK_SHIFT, true);
    TEST_PushKey(w, 'A', true);
    TEST_PushKey(w, VK_SHIFT, false);
    TEST_PushKey(nullptr, VK_ESCAPE, true);  // no window named: the focus window
    TEST_PumpMessages();
    std::string chars;
    for (const Logged& m : g_log)
        if (m.message == WM_CHAR) chars += char(m.wParam);
    EXPECT_EQ(chars, "aA\x1b");
    const Logged* up = nullptr;
    for (const Logged& m : g_log)
        if (m.message == WM_KEYUP && !up) up = &m;
    // The first release in the log is that of the A key, before Shift goes up.
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->wParam, WPARAM('A'));
    // Bits 30 and 31 are both set for a released key: it was down before, and it is going up now.
    // Shifted right by 30 that is binary 11, or 3.
    EXPECT_EQ(DWORD(up->lParam) >> 30, 3u);  // previous state and transition
    DestroyWindow(w);
}

TEST_F(WindowTest, CaptureAndItsChanges) {
    HWND a = CreateShown(), b = CreateShown();
    // SetCapture returns the previous holder, none here and a further down. The window that loses
    // the capture is told, and lParam names the new holder.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    g_log.clear();
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(Count(WM_CAPTURECHANGED, a), 1);
    EXPECT_EQ(HWND(Find(WM_CAPTURECHANGED)->lParam), b);
    // Under capture, input over another window goes to the capture window in its coordinates.
    g_log.clear();
    // The click is pushed to a while b holds the capture. Both windows stand at the same place, so
    // the window in the log is what shows who received it.
    TEST_PushMouseButton(a, 1, true, 1, 2);
    TEST_PushMouseButton(a, 1, false, 1, 2);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_LBUTTONDOWN, b), 1);
    EXPECT_EQ(Count(WM_LBUTTONDOWN, a), 0);
    g_log.clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(Count(WM_CAPTURECHANGED, b), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(ReleaseCapture());  // nothing held: still TRUE
    SetCapture(a);
    DestroyWindow(a);  // the capture goes with the window
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(b);
}

// Disabling a window sends WM_CANCELMODE, whose default handling lets go of the capture, then
// WM_ENABLE, as Win32 orders them; a disabled window keeps no capture even when its procedure
// answers WM_CANCELMODE itself, nor does a child of it.
TEST_F(WindowTest, DisablingACaptureWindowCancelsItsModeAndTheCapture) {
    // The default handling of WM_CANCELMODE releases the capture, so WM_CAPTURECHANGED follows it
    // directly. The focus goes next, and WM_ENABLE comes last.
    HWND w = CreateShown();
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
    SetCapture(w);
    g_log.clear();
    EnableWindow(w, FALSE);
    EXPECT_EQ(Messages(w), (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_KILLFOCUS,
                                              WM_ENABLE}));
    EXPECT_EQ(GetCapture(), nullptr);
    EnableWindow(w, TRUE);

    // The hook swallows WM_CANCELMODE, so the default handling cannot release the capture.
    // EnableWindow has to do it by itself, here for a child of the disabled window.
    g_hook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        return message == WM_CANCELMODE;  // answered without DefWindowProcA
    };
    SetCapture(child);
    g_log.clear();
    EnableWindow(w, FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    // The notice goes to the child, which held the capture, while WM_CANCELMODE goes to w, which
    // is being disabled.
    EXPECT_EQ(Count(WM_CAPTURECHANGED, child), 1);
    EXPECT_EQ(Count(WM_CANCELMODE, w), 1);
    g_hook = nullptr;
    g_log.clear();
    EnableWindow(w, FALSE);  // already disabled: nothing is sent
    EXPECT_TRUE(g_log.empty());
    EnableWindow(w, TRUE);
    DestroyWindow(w);
}

// Input made on a window while a box is up reaches SDL only after the box has closed (the box
// does not pump the window's events); it is dropped then, never delivered late, and input made
// after the box is delivered. Here the box's time is the scripted desktop's answer.
TEST_F(WindowTest, InputMadeWhileABoxIsUpIsDroppedAfterItCloses) {
    // Takes the place of the real desktop for this test, so the box returns an answer without a
    // person and duringBox runs while it counts as open.
    ScriptedDesktop desktop;
    HWND w = CreateShown();
    SetCapture(w);  // as the launcher holds it over an item
    desktop.duringBox = [&](const ScriptedBox&) {
        // These events are queued while the owner is disabled by the box and are first looked at
        // when the pump below runs, when it is enabled again. Without the dropping they would act
        // on the window as a late click and key press.
        TEST_PushMouseMove(w, 30, 30);
        TEST_PushMouseButton(w, 1, true, 30, 30);
        TEST_PushMouseButton(w, 1, false, 30, 30);
        TEST_PushKey(w, VK_RETURN, true);
        TEST_PushKey(w, VK_RETURN, false);
    };
    EXPECT_EQ(MessageBoxA(w, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(GetCapture(), nullptr) << "the box took the capture away";
    // Cleared after the box, so that only what the pump delivers is checked. Only input kinds are
    // counted, since other messages such as a paint may still come.
    g_log.clear();
    TEST_PumpMessages();
    for (UINT input : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP})
        EXPECT_EQ(Count(input, w), 0) << std::hex << input;
    TEST_PushMouseButton(w, 1, true, 30, 30);
    TEST_PushMouseButton(w, 1, false, 30, 30);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_LBUTTONDOWN, w), 1);
    EXPECT_EQ(Count(WM_LBUTTONUP, w), 1);
    DestroyWindow(w);
}

TEST_F(WindowTest, SystemCursorsAndSetCursorResult) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    ASSERT_NE(arrow, nullptr);  // a valid handle even where the driver has no cursors
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(arrow, hand);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // shared
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);

    // Starts from no cursor, then follows the chain: each SetCursor returns the one set before it.
    SetCursor(nullptr);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(SetCursor(nullptr), hand);
    EXPECT_EQ(TEST_ShownCursor(), nullptr);
    // An address that is no cursor is turned down and leaves the current cursor, none, in place.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(&arrow)), nullptr);  // not a cursor
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(WindowTest, CursorsAndIconsFromTheProgramsResources) {
    HINSTANCE self = HINSTANCE(&kTable);  // any instance names the program's own resources
    HCURSOR hand = LoadCursorA(self, MAKEINTRESOURCEA(104));
    ASSERT_NE(hand, nullptr);  // valid even though the dummy driver makes no SDL cursor
    // Loading a resource twice gives the same handle, and that handle differs from the system's
    // own hand cursor.
    EXPECT_EQ(LoadCursorA(self, MAKEINTRESOURCEA(104)), hand);
    EXPECT_NE(hand, LoadCursorA(nullptr, IDC_HAND));
    HICON icon = LoadIconA(self, "setup");  // names without regard to case
    ASSERT_NE(icon, nullptr);
    // The failures must be told apart: a name that is missing, or exists only as another type, is
    // not found, while an entry that exists but is cut short is a bad format.
    struct Missing {
        const char* what;
        LPCSTR name;
        DWORD error;
    } missing[] = {
        {"no such cursor", MAKEINTRESOURCEA(106), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"an icon's name", "SETUP", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a malformed file", MAKEINTRESOURCEA(105), ERROR_BAD_FORMAT},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.what);
        SetLastError(0);
        EXPECT_EQ(LoadCursorA(self, m.name), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }

    SetCursor(nullptr);
    EXPECT_EQ(SetCursor(hand), nullptr);
    EXPECT_EQ(GetCursor(), hand);
    WNDCLASSA cls{};
    cls.lpfnWndProc = LoggingProc;
    cls.hIcon = icon;  // the SDL window's icon
    cls.hCursor = hand;
    cls.lpszClassName = "WithIcon";
    ASSERT_NE(RegisterClassA(&cls), 0);
    HWND w = CreateWindowExA(0, "WithIcon", "", kMainStyle, 0, 0, 100, 100, nullptr, nullptr,
                             self, nullptr);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    // The pointer is hidden first, so the cursor seen after the movement must have come from the
    // class.
    SetCursor(nullptr);
    TEST_PushMouseMove(w, 3, 3);
    TEST_PumpMessages();
    EXPECT_EQ(TEST_ShownCursor(), hand);  // the class cursor
    DestroyWindow(w);
}

// ---------------------------------------------------------------------------------------------
// The system menu

TEST_F(WindowTest, SystemMenuFromRightClickAndKeys) {
    // The launcher's window menu: Restore (greyed), Move, Size (greyed), Minimize, Maximize
    // (greyed), separator, Close, then its separator and "About..." with id 1.
    struct Case {
        // The stops are Restore, Move, Size, Minimize, Maximize, Close and "About...": greyed
        // entries count, separators are skipped. A right click opens the menu with nothing
        // highlighted, so Close takes six Downs. The keyboard highlights Restore at once, so three
        // Downs reach Minimize.
        const char* name;
        bool rightClick;  // else Alt+Space
        std::vector<int> keys;
        UINT_PTR command;  // 0: none
    } cases[] = {
        {"Up wraps to the appended entry", true, {VK_UP, VK_RETURN}, 1},
        {"Down to it",
         true,
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
         1},
        {"Down to Close",
         true,
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
         SC_CLOSE},
        {"Esc closes it", true, {VK_ESCAPE}, 0},
        {"Return on nothing", true, {VK_RETURN}, 0},
        {"keyboard: first entry highlighted, greyed", false, {VK_RETURN}, 0},
        {"keyboard: Minimize", false, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, SC_MINIMIZE},
        {"mnemonic", false, {'C'}, SC_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the window exists, so while a command is handled the count must be one
        // higher. Any more would mean the popup is still there.
        int windows = TEST_Counts().windows;
        HWND w = CreateShown();
        HMENU menu = GetSystemMenu(w, FALSE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetSystemMenu(w, FALSE), menu);
        // Appended like the launcher's own entries, after asking twice for the menu and getting
        // the same handle, so the additions last until the menu is opened.
        ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
        ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 1, "About..."));
        g_hook = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
            if (m == WM_SYSCOMMAND && (wp & 0xFFF0) != SC_KEYMENU) {
                EXPECT_EQ(TEST_Counts().windows, windows + 1);  // the popup is gone by then
                // Close is left to the default handling and really destroys the window. The other
                // commands are answered here and not carried out.
                if (c.command == SC_CLOSE) return false;
                *r = 0;
                return true;
            }
            return false;
        };
        if (c.rightClick) {
            TEST_PushMouseButton(w, 3, true, 40, 30);
            TEST_PushMouseButton(w, 3, false, 40, 30);
        } else {
            TEST_PushKey(w, VK_MENU, true);
            TEST_PushKey(w, VK_SPACE, true);
            TEST_PushKey(w, VK_SPACE, false);
            TEST_PushKey(w, VK_MENU, false);
        }
        for (int k : c.keys) {
            // No window is named, and all keys are queued before the one pump: the open menu takes
            // them while that pump is running.
            TEST_PushKey(nullptr, k, true);
            TEST_PushKey(nullptr, k, false);
        }
        TEST_PumpMessages();
        g_hook = nullptr;
        const Logged* command = Find(WM_SYSCOMMAND);
        if (!c.rightClick) {  // the first WM_SYSCOMMAND is SC_KEYMENU, which opened the menu
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->wParam & 0xFFF0, WPARAM(SC_KEYMENU));
            command = nullptr;
            // Skips the SC_KEYMENU message that opened the menu and keeps the command chosen from
            // it, if any.
            for (const Logged& m : g_log)
                if (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) != SC_KEYMENU) command = &m;
        } else {
            EXPECT_TRUE(Before(WM_RBUTTONUP, WM_CONTEXTMENU));
        }
        ASSERT_EQ(command != nullptr, c.command != 0);
        if (command) { EXPECT_EQ(command->wParam, c.command); }
        EXPECT_EQ(Count(WM_KEYDOWN), 0);  // the menu took the keys
        // The cases that chose Close have destroyed it already.
        if (IsWindow(w)) DestroyWindow(w);
        EXPECT_EQ(TEST_Counts().windows, windows);
        g_log.clear();
    }
}

TEST_F(WindowTest, SystemMenuMouseAndRevert) {
    HWND w = CreateShown();
    AppendMenuA(GetSystemMenu(w, FALSE), MF_STRING, 1, "About...");
    // A click outside the popup closes it; nothing is chosen.
    TEST_PushMouseButton(w, 3, true, 40, 30);
    TEST_PushMouseButton(w, 3, false, 40, 30);
    TEST_PushMouseButton(w, 1, true, 5, 5);  // above and left of the popup's corner
    TEST_PushMouseButton(w, 1, false, 5, 5);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_SYSCOMMAND), 0);
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);  // the closing click went to the menu

    // Asking for a revert drops the appended entry and returns null instead of a menu, so Up now
    // wraps to Close.
    EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);  // back to the standard menu: Close is last
    TEST_PushMouseButton(w, 3, true, 40, 30);
    TEST_PushMouseButton(w, 3, false, 40, 30);
    TEST_PushKey(nullptr, VK_UP, true);
    TEST_PushKey(nullptr, VK_RETURN, true);
    // Answers WM_SYSCOMMAND itself, so SC_CLOSE is logged but the window lives on for the checks
    // below.
    g_hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return m == WM_SYSCOMMAND;  // not carried out
    };
    TEST_PumpMessages();
    ASSERT_NE(Find(WM_SYSCOMMAND), nullptr);
    EXPECT_EQ(Find(WM_SYSCOMMAND)->wParam, WPARAM(SC_CLOSE));
    g_hook = nullptr;

    // Neither a handle that is no menu nor a submenu entry is accepted.
    EXPECT_FALSE(AppendMenuA(reinterpret_cast<HMENU>(&w), MF_STRING, 2, "x"));
    EXPECT_FALSE(AppendMenuA(GetSystemMenu(w, FALSE), 0x10 /* MF_POPUP */, 2, "x"));
    HWND plain = Create(WS_POPUP | WS_VISIBLE);  // no WS_SYSMENU: no menu, a right click opens none
    EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);
    g_log.clear();
    // The right click still gives WM_CONTEXTMENU; without a system menu nothing opens, so the pump
    // returns without needing a key to close it.
    TEST_PushMouseButton(plain, 3, true, 5, 5);
    TEST_PushMouseButton(plain, 3, false, 5, 5);
    TEST_PumpMessages();
    EXPECT_EQ(Count(WM_CONTEXTMENU), 1);
    DestroyWindow(plain);
    DestroyWindow(w);
}

// ---------------------------------------------------------------------------------------------
// Message boxes

TEST_F(WindowTest, MessageBoxDisablesTheOwnerMeanwhile) {
    ScriptedDesktop desktop;
    desktop.boxAnswers = {IDCANCEL};
    HWND w = CreateShown();
    // Starts as true, so the check for false also proves that the callback ran.
    bool activeDuring = true;
    desktop.duringBox = [&](const ScriptedBox&) { activeDuring = IsWindowEnabled(w); };
    EXPECT_EQ(MessageBoxA(w, "text", "caption", MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    // The owner is disabled before the box opens and enabled again, and active, once it returns.
    EXPECT_TRUE(desktop.boxes[0].ownerWasDisabled);
    EXPECT_FALSE(activeDuring);
    EXPECT_EQ(desktop.boxes[0].text, "text");
    EXPECT_EQ(desktop.boxes[0].type, UINT(MB_OKCANCEL | MB_ICONERROR));
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(TEST_PumpMessages(), 1);  // repainted where the box was
    EXPECT_EQ(Count(WM_PAINT), 1);

    // The box must bring back the state it found, not simply enable the owner at the end.
    EnableWindow(w, FALSE);  // an owner disabled before stays disabled
    MessageBoxA(w, "again", nullptr, MB_OK);
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(desktop.boxes[1].caption, "Error");  // Win32's caption for none
    EnableWindow(w, TRUE);

    // The single scripted answer was used by the first box, and this one comes back with the first
    // button.
    EXPECT_EQ(MessageBoxA(nullptr, "no owner", "c", MB_YESNO), IDYES);
    SetLastError(0);
    EXPECT_EQ(MessageBoxA(nullptr, "bad type", "c", 9), 0);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(MessageBoxA(HWND(&desktop), "bad owner", "c", MB_OK), 0);
    // Only three of the five calls reached the desktop. The bad type and the bad owner are refused
    // earlier, with a result of 0.
    EXPECT_EQ(desktop.boxes.size(), 3u);
    DestroyWindow(w);
}

TEST_F(WindowTest, RealBoxWithoutDisplayPrintsAndAnswersAsClosed) {
    // Without a display the box is printed and answered as if closed: Cancel where there is one,
    // otherwise OK, No or Abort. MB_DEFBUTTON2 does not change that, since closing is not pressing
    // the default button.
    struct Case {
        UINT type;
        int answer;
        const char* buttons;
    } cases[] = {
        {MB_OK, IDOK, "[OK]"},
        {MB_OKCANCEL, IDCANCEL, "[OK/Cancel]"},
        {MB_YESNO, IDNO, "[Yes/No]"},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL, "[Yes/No/Cancel]"},
        {MB_RETRYCANCEL, IDCANCEL, "[Retry/Cancel]"},
        {MB_ABORTRETRYIGNORE, IDABORT, "[Abort/Retry/Ignore]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        testing::internal::CaptureStderr();
        // Called directly on the real desktop, past MessageBoxA, so no owner is involved.
        int answer = DESKTOP_Real()->messageBox(nullptr, "line one\r\nline two", "Cap", c.type);
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        // One newline in all: the carriage return and line feed inside the text each become a
        // blank, which keeps a box on one line of output.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("\"Cap\""), std::string::npos) << out;
        EXPECT_NE(out.find("line one  line two"), std::string::npos) << out;
        EXPECT_NE(out.find(c.buttons), std::string::npos) << out;
    }
}

// The validator's report lines up its columns with tabs, which Windows' boxes expand to a stop
// every 8 average widths: the desktop's boxes get blanks up to the next multiple of 8 columns,
// counted in characters from the start of each line.
TEST_F(WindowTest, RealBoxExpandsTabsToEveryEighthColumn) {
    testing::internal::CaptureStderr();
    DESKTOP_Real()->messageBox(nullptr, "a\tb\r\nlonger\tc\r\n12345678\tx\r\n\xE9\t\te", "Cap",
                               MB_OK);
    std::string out = testing::internal::GetCapturedStderr();
    // The blanks are worked out per line: "a" ends at column 1 and needs 7 to reach 8, "longer"
    // needs 2, and "12345678" already stands on a stop, so its tab takes a full 8. The accented
    // letter counts as one column although it is two bytes of UTF-8, so two tabs take 15 blanks to
    // column 16.
    EXPECT_NE(out.find("a       b  longer  c  12345678        x  \xC3\xA9               e"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find('\t'), std::string::npos) << out;
}

}  // namespace
