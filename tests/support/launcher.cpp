#include "support/launcher.h"

#include "app/startup.h"
#include "linux/init.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "menu/tree.h"
#include "screen/text_element.h"

#include <cassert>

std::string Crlf(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

Launcher::Launcher() : instance(reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(0x400000))) {
    bool ok = PLATFORM_Init();
    assert(ok);
    (void)ok;
    ResetScreenState();
    cd_ = std::make_unique<ChangeDir>(dir.path());
}

// A start-up that failed leaves what it built (the program would end there); release it here so
// that every test ends with nothing of its own left alive.
static void ReleaseWhatStartUpLeft(void) {
    if (screenState.root) FreeMenuNode(screenState.root);
    if (screenState.dibBlock) GlobalFree(screenState.dibBlock);
    DeleteSlotFonts();
    if (screenState.palette) DeleteObject(screenState.palette);
    if (screenState.screenBitmap) DeleteObject(screenState.screenBitmap);
}

Launcher::~Launcher() {
    if (window && IsWindow(window)) DestroyWindow(window);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ReleaseWhatStartUpLeft();
    UnregisterClassA("InstallWClass", instance);
    ResetScreenState();
}

void Launcher::writeBmp(const std::string& name, const BmpSpec& spec) const { write(name, MakeBmp(spec)); }

bool Launcher::start(const char* definitionPath) {
    StartUp startUp;
    startUp.instance = instance;
    startUp.definitionPath = definitionPath;
    window = StartLauncher(startUp);
    return window != nullptr;
}

int Launcher::run() { return RunLauncher(instance, nullptr, SW_SHOWNORMAL); }

// Input goes straight to the window procedure, as if the message loop had just taken it: the
// program has yielded in between, so its burst of profile reads ends first.
static void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TEST_EndProfileBurst();
    SendMessageA(window, message, wParam, lParam);
}

void Launcher::move(int x, int y) { Deliver(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
void Launcher::press(int x, int y) { Deliver(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
void Launcher::release(int x, int y) { Deliver(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
void Launcher::click(int x, int y) {
    press(x, y);
    release(x, y);
}

void Launcher::repaint() {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void Launcher::pump() { TEST_PumpMessages(); }

std::vector<uint32_t> Launcher::pixels() const {
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    TEST_ReadClient(window, &out, &w, &h);
    return out;
}

uint32_t Launcher::pixel(int x, int y) const {
    COLORREF c = TEST_ClientPixel(window, x, y);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

int Launcher::clientWidth() const {
    RECT r = {};
    GetClientRect(window, &r);
    return r.right - r.left;
}

int Launcher::clientHeight() const {
    RECT r = {};
    GetClientRect(window, &r);
    return r.bottom - r.top;
}

static RECT Clip(const RECT& rect, int width, int height) {
    RECT r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    return r;
}

bool AnyPixel(const std::vector<uint32_t>& pixels, int width, const RECT& rect, uint32_t colour) {
    int height = width ? static_cast<int>(pixels.size()) / width : 0;
    RECT r = Clip(rect, width, height);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == colour) return true;
    return false;
}

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, const RECT& rect) {
    if (a.size() != b.size()) return -1;
    int height = width ? static_cast<int>(a.size()) / width : 0;
    RECT r = Clip(rect, width, height);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((a[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != (b[static_cast<size_t>(y) * width + x] & 0xFFFFFF)) ++count;
    return count;
}
