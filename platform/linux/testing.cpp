// The calls of testing.h that read the layer's state back or queue input the way the desktop
// delivers it (through SDL's event queue, so that it takes the same translation as real input).
#include "linux/testing.h"

#include "linux/internal.h"

#include <SDL.h>

#include <cstring>

constexpr int kPumpLimit = 100000;  // a window procedure that never validates would pump forever

// The family's state: the keys and buttons that the queued input holds down.
struct TESTING_STATE {
    Uint16 mod = 0;  // modifier keys held by queued key events
    Uint32 buttons = 0;
};
static TESTING_STATE TESTING_state;

void TESTING_Shutdown(void) { TESTING_state = {}; }

// ---------------------------------------------------------------------------------------------
// Reading back

bool TEST_ReadClient(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
    WND* w = WIN_FromHandle(window);
    if (!w || !pixels) return false;
    *pixels = w->pixels;
    if (width) *width = w->deviceWidth;
    if (height) *height = w->deviceHeight;
    return true;
}

COLORREF TEST_ClientPixel(HWND window, int x, int y) {
    WND* w = WIN_FromHandle(window);
    if (!w || x < 0 || y < 0 || x >= w->deviceWidth || y >= w->deviceHeight) return CLR_INVALID;
    return PIXEL_ToColorref(w->pixels[size_t(y) * w->deviceWidth + x]);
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

// The SDL window and the position in its client area of a point in a window's client area, in
// device pixels as SDL gives them; null window: the active window.
static Uint32 TESTING_Target(HWND window, int* x, int* y) {
    WND* w = WIN_FromHandle(window ? window : GetActiveWindow());
    if (!w) return 0;
    WND* top = WIN_TopLevel(w);
    POINT o = WINPOS_ClientOrigin(w), t = WINPOS_ClientOrigin(top);
    *x += int(SCALE_ToDevice(o.x - t.x, top->scale));
    *y += int(SCALE_ToDevice(o.y - t.y, top->scale));
    return top->sdl ? SDL_GetWindowID(top->sdl) : 0;
}

void TEST_PushMouseMove(HWND window, int x, int y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = TESTING_Target(window, &x, &y);
    e.motion.state = TESTING_state.buttons;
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
    Uint32& held = TESTING_state.buttons;
    held = down ? (held | SDL_BUTTON(button)) : (held & ~SDL_BUTTON(button));
    SDL_PushEvent(&e);
}

static Uint32 TESTING_WindowId(HWND window) {
    WND* w = WIN_TopLevel(WIN_FromHandle(window));
    return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

static void TESTING_PushSdlKey(HWND window, SDL_Keycode key, Uint16 mod, bool down) {
    SDL_Event e{};
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = TESTING_WindowId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void TEST_PushText(HWND window, const char* utf8) {
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.windowID = TESTING_WindowId(window);
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void TEST_PushKeypadKey(HWND window, char key, bool numLock, bool down) {
    static const struct { char key; SDL_Keycode sdl; } keys[] = {
        {'0', SDLK_KP_0}, {'1', SDLK_KP_1}, {'2', SDLK_KP_2}, {'3', SDLK_KP_3}, {'4', SDLK_KP_4},
        {'5', SDLK_KP_5}, {'6', SDLK_KP_6}, {'7', SDLK_KP_7}, {'8', SDLK_KP_8}, {'9', SDLK_KP_9},
        {'.', SDLK_KP_PERIOD}, {'\r', SDLK_KP_ENTER},
    };
    for (const auto& k : keys) {
        if (k.key != key) continue;
        TESTING_PushSdlKey(window, k.sdl, Uint16(TESTING_state.mod | (numLock ? KMOD_NUM : 0)),
                           down);
        const char text[2] = {key, '\0'};
        if (down && numLock && key != '\r') TEST_PushText(window, text);
    }
}

// Modifier keys are held between their press and release, as SDL reports them with each key.
void TEST_PushKey(HWND window, int virtualKey, bool down) {
    SDL_Keycode key = SDL_Keycode(EVENT_SdlKeyFromVk(virtualKey));
    Uint16 modifier = virtualKey == VK_MENU ? KMOD_LALT : virtualKey == VK_SHIFT ? KMOD_LSHIFT
                      : virtualKey == VK_CONTROL ? KMOD_LCTRL : 0;
    Uint16& mod = TESTING_state.mod;
    mod = down ? (mod | modifier) : (mod & ~modifier);
    TESTING_PushSdlKey(window, key, mod, down);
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
