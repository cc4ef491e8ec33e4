// Starting and stopping the layer, and the calls of testing.h that read its state back or queue
// input the way the desktop delivers it (through SDL's event queue, so that it takes the same
// translation as real input).
#include "linux/testing.h"

#include "linux/internal.h"

#include <SDL.h>

#include <cstdlib>

constexpr int kPumpLimit = 100000;  // a window procedure that never validates would pump forever

static bool TESTING_initialised;
static Uint16 TESTING_mod;  // modifier keys held by queued key events
static Uint32 TESTING_buttons;

static bool TESTING_NoDisplay(void) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

// SDL video with plain window surfaces (no OpenGL: a much faster start), the first click on an
// inactive window delivered, no automatic capture while a button is held (only SetCapture
// captures, as on Win32), SDL_QUIT only from signals, not when the last window closes, and the
// screen saver left alone (a Win32 program does not hold it off). With no display and no driver
// named, the offscreen driver.
bool PLATFORM_Init(void) {
    if (TESTING_initialised) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver) && TESTING_NoDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        PLATFORM_Warn("cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    SDL_StopTextInput();
    TESTING_initialised = true;
    return true;
}

// PLATFORM_Shutdown: every window still alive is destroyed (with its messages), the queue, the
// cursors and the classes are forgotten, and SDL is shut down.
void PLATFORM_Shutdown(void) {
    WIN_Shutdown();
    FOCUS_Shutdown();
    PAINT_Shutdown();
    MSG_Shutdown();
    EVENT_Shutdown();
    CURSOR_Shutdown();
    TESTING_mod = 0;
    TESTING_buttons = 0;
    if (TESTING_initialised) SDL_Quit();
    TESTING_initialised = false;
}

// ---------------------------------------------------------------------------------------------
// Reading back

bool TEST_ReadClient(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
    WND* w = WIN_FromHandle(window);
    if (!w || !pixels) return false;
    *pixels = w->pixels;
    if (width) *width = w->clientWidth;
    if (height) *height = w->clientHeight;
    return true;
}

COLORREF TEST_ClientPixel(HWND window, int x, int y) {
    WND* w = WIN_FromHandle(window);
    if (!w || x < 0 || y < 0 || x >= w->clientWidth || y >= w->clientHeight) return CLR_INVALID;
    return PIXEL_ToColorref(w->pixels[size_t(y) * w->clientWidth + x]);
}

TEST_COUNTS TEST_Counts(void) {
    return TEST_COUNTS{OBJ_LiveCount(OBJ_WINDOW), OBJ_LiveCount(OBJ_DC),
                       OBJ_LiveCount(OBJ_BITMAP) + OBJ_LiveCount(OBJ_FONT) +
                           OBJ_LiveCount(OBJ_PALETTE) + OBJ_LiveCount(OBJ_BRUSH),
                       OBJ_LiveCount(OBJ_GLOBAL), OBJ_LiveCount(OBJ_FILE)};
}

HCURSOR TEST_ShownCursor(void) { return GetCursor(); }

// As the desktop's focus change: at once, with the messages Win32 sends for it.
void TEST_SetActiveWindow(HWND window) {
    WND* w = WIN_FromHandle(window);
    if (window && !w) return;
    FOCUS_Activate(w, WA_ACTIVE, true);
}

// ---------------------------------------------------------------------------------------------
// Queued input

// The SDL window and the position in its client area of a point in a window's client area; null
// window: the active window.
static Uint32 TESTING_Target(HWND window, int* x, int* y) {
    WND* w = WIN_FromHandle(window ? window : GetActiveWindow());
    if (!w) return 0;
    WND* top = WIN_TopLevel(w);
    POINT o = WINPOS_ClientOrigin(w), t = WINPOS_ClientOrigin(top);
    *x += o.x - t.x;
    *y += o.y - t.y;
    return top->sdl ? SDL_GetWindowID(top->sdl) : 0;
}

void TEST_PushMouseMove(HWND window, int x, int y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = TESTING_Target(window, &x, &y);
    e.motion.state = TESTING_buttons;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void TEST_PushMouseButton(HWND window, int button, bool down, int x, int y) {
    SDL_Event e{};
    e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = TESTING_Target(window, &x, &y);
    e.button.button = Uint8(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    TESTING_buttons =
        down ? (TESTING_buttons | SDL_BUTTON(button)) : (TESTING_buttons & ~SDL_BUTTON(button));
    SDL_PushEvent(&e);
}

// Modifier keys are held between their press and release, as SDL reports them with each key.
void TEST_PushKey(HWND window, int virtualKey, bool down) {
    SDL_Keycode key = SDL_Keycode(EVENT_SdlKeyFromVk(virtualKey));
    Uint16 modifier = virtualKey == VK_MENU ? KMOD_LALT : virtualKey == VK_SHIFT ? KMOD_LSHIFT
                      : virtualKey == VK_CONTROL ? KMOD_LCTRL : 0;
    TESTING_mod = down ? (TESTING_mod | modifier) : (TESTING_mod & ~modifier);
    SDL_Event e{};
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    WND* w = WIN_TopLevel(WIN_FromHandle(window));
    e.key.windowID = w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = TESTING_mod;
    SDL_PushEvent(&e);
}

void TEST_PushClose(HWND window) {
    WND* w = WIN_TopLevel(WIN_FromHandle(window));
    if (!w || !w->sdl) return;
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(w->sdl);
    SDL_PushEvent(&e);
}

// As the program's message loop does it: TranslateMessage, then DispatchMessageA.
int TEST_PumpMessages(void) {
    int count = 0;
    MSG msg;
    while (count < kPumpLimit && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) break;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        count++;
    }
    if (count == kPumpLimit) PLATFORM_Warn("messages keep coming: a WM_PAINT is never validated?");
    return count;
}
