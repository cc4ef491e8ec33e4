// The message queue and window procedures' defaults: posted messages, GetMessageA and
// PeekMessageA, sent messages, TranslateMessage, DefWindowProcA, and the one place where SDL
// events become WM_* messages (MESSAGE_Translate).
//
// SDL events are translated one at a time, only when no queued message is waiting, so that what
// Win32 sends while it hands out an input message (WM_SETCURSOR, WM_MOUSEACTIVATE, the
// activation) happens just before the program sees that input, with the capture and activation
// as the program left them.
#include "linux/internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>

constexpr int kWaitMilliseconds = 100;  // how often a waiting GetMessageA reaps children
constexpr int kBusyPeriod = 20;        // milliseconds of quick polling after activity
constexpr int kIdleNap = 10;
constexpr UINT kMkShift = 0x0004, kMkControl = 0x0008, kMkMButton = 0x0010;
constexpr LRESULT kActivateAndEat = 2,
                  kNoActivateAndEat = 4;  // MA_ACTIVATEANDEAT, MA_NOACTIVATEANDEAT
constexpr LRESULT kHitError = -2;  // HTERROR
constexpr LPARAM kAltContext = LPARAM(1) << 29;

static std::deque<MSG> MESSAGE_queue;
static bool MESSAGE_quit;
static int MESSAGE_quitCode;
static UINT MESSAGE_buttons;  // MK_ flags of the buttons held
static Uint16 MESSAGE_mod;     // SDL modifier state of the last key event

// ---------------------------------------------------------------------------------------------
// Keys: SDL key codes and virtual keys.

struct MESSAGE_KEY {
    SDL_Keycode sdl;
    int vk;
};

static const MESSAGE_KEY MESSAGE_keys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, 0x13}, {SDLK_CAPSLOCK, 0x14}, {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23}, {SDLK_HOME, 0x24}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN}, {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},
    {SDLK_F1, 0x70}, {SDLK_F2, 0x71}, {SDLK_F3, 0x72}, {SDLK_F4, VK_F4}, {SDLK_F5, 0x74},
    {SDLK_F6, 0x75}, {SDLK_F7, 0x76}, {SDLK_F8, 0x77}, {SDLK_F9, 0x78}, {SDLK_F10, 0x79},
    {SDLK_F11, 0x7A}, {SDLK_F12, 0x7B},
};
constexpr int kVkF10 = 0x79;

static int MESSAGE_VkFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    for (const MESSAGE_KEY& k : MESSAGE_keys)
        if (k.sdl == key) return k.vk;
    return 0;
}

int MSG_SdlKeyFromVk(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return SDLK_0 + (virtualKey - '0');
    for (const MESSAGE_KEY& k : MESSAGE_keys)
        if (k.vk == virtualKey) return k.sdl;
    return 0;
}

// The character TranslateMessage makes of a key on a US layout; 0 for none.
static char MESSAGE_CharOf(int vk, bool shift, bool control) {
    static const char shiftedDigits[] = ")!@#$%^&*(";
    if (vk >= 'A' && vk <= 'Z')
        return control ? char(vk - 'A' + 1) : shift ? char(vk) : char(vk + 32);
    if (vk >= '0' && vk <= '9') return shift ? shiftedDigits[vk - '0'] : char(vk);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 0x1B;
        case VK_BACK: return 0x08;
        case VK_TAB: return '\t';
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The queue

static DWORD MESSAGE_Time(void) {
    return SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
}

static void MESSAGE_Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
    MESSAGE_queue.push_back(MSG{window, message, wParam, lParam, MESSAGE_Time(), pt});
}

static POINT MESSAGE_CursorPos(void) {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

void MSG_WindowGone(WND* window) {
    HWND h = WIN_Handle(window);
    std::erase_if(MESSAGE_queue, [h](const MSG& m) { return m.hwnd == h; });
}

void MSG_Shutdown(void) {
    MESSAGE_queue.clear();
    MESSAGE_quit = false;
    MESSAGE_quitCode = 0;
    MESSAGE_buttons = 0;
    MESSAGE_mod = 0;
}

static bool MESSAGE_IsWithin(HWND window, HWND filter) {
    WND* w = WIN_FromHandle(window);
    WND* f = WIN_FromHandle(filter);
    for (; w; w = w->parent)
        if (w == f) return true;
    return false;
}

// A message filter as GetMessageA takes it: a window (and its children) or any, and a range
// (0, 0 for all).
static bool MESSAGE_Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && !MESSAGE_IsWithin(m.hwnd, filter)) return false;
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

static bool MESSAGE_TakeQueued(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    for (auto it = MESSAGE_queue.begin(); it != MESSAGE_queue.end(); ++it) {
        if (!MESSAGE_Matches(*it, filter, first, last)) continue;
        *out = *it;
        if (remove) MESSAGE_queue.erase(it);
        return true;
    }
    return false;
}

static bool MESSAGE_TakePaint(MSG* out, HWND filter, UINT first, UINT last) {
    for (WND* w : WIN_All()) {
        if (!w->updateAny || w->minimized || !IsWindowVisible(WIN_Handle(w))) continue;
        MSG m{WIN_Handle(w), WM_PAINT, 0, 0, MESSAGE_Time(), MESSAGE_CursorPos()};
        if (!MESSAGE_Matches(m, filter, first, last)) continue;
        *out = m;
        return true;
    }
    return false;
}

static void MESSAGE_Translate(const SDL_Event& event);

// Waits up to kWaitMilliseconds for an SDL event. SDL's own wait is not used: on X11 it arms a
// wake-up message to its newest window on a second display connection, and the X server may take
// that message after the window was destroyed on the first connection (a menu popup or a dialog
// closed at once), a BadWindow error that ends the process. So the layer polls: every millisecond
// for a short while after activity, then every kIdleNap milliseconds.
static void MESSAGE_Wait(void) {
    for (int waited = 0; waited < kWaitMilliseconds;) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        }
        int nap = waited < kBusyPeriod ? 1 : kIdleNap;
        SDL_Delay(Uint32(nap));
        waited += nap;
    }
}

// Win32's order: posted messages and input, then WM_QUIT once asked for, then WM_PAINT for a
// window with an update region; else wait for SDL events, reaping ended children now and then.
static bool MESSAGE_Next(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
    for (;;) {
        if (MESSAGE_TakeQueued(out, filter, first, last, remove)) return true;
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) {
            MESSAGE_Translate(event);
            continue;
        }
        if (MESSAGE_quit) {
            *out = MSG{nullptr, WM_QUIT,        WPARAM(MESSAGE_quitCode),
                       0,       MESSAGE_Time(), MESSAGE_CursorPos()};
            if (remove) MESSAGE_quit = false;
            return true;
        }
        if (MESSAGE_TakePaint(out, filter, first, last)) return true;
        if (!wait) return false;
        MESSAGE_Wait();
        SHELL_ReapChildren();
    }
}

// GetMessageA: blocks until a message for the filter is there; 0 for WM_QUIT, -1 for a filter
// window that does not exist.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    if (!msg || (window && !IsWindow(window))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    MESSAGE_Next(msg, window, first, last, true, true);
    return msg->message != WM_QUIT;
}

// PeekMessageA: as GetMessageA without waiting; PM_REMOVE takes the message out of the queue
// (WM_PAINT stays until the update region is validated, as on Win32).
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    return MESSAGE_Next(msg, window, first, last, (remove & PM_REMOVE) != 0, false);
}

// PostMessageA: queued behind what is waiting; a null window posts a thread message.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MESSAGE_Post(window, message, wParam, lParam, MESSAGE_CursorPos());
    return TRUE;
}

// PostQuitMessage: GetMessageA returns WM_QUIT once no posted message or input is waiting.
void WINAPI PostQuitMessage(int exitCode) {
    MESSAGE_quit = true;
    MESSAGE_quitCode = exitCode;
}

// SendMessageA: the window procedure is called directly; the result is its result.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WND* w = WIN_FromHandle(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return WIN_CallProc(w, message, wParam, lParam);
}

// DispatchMessageA: calls the procedure of msg->hwnd; thread messages (no window) go nowhere.
LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// TranslateMessage: posts WM_CHAR (WM_SYSCHAR with Alt) for a key press that makes a character
// on a US layout; non-zero for every key message, as Win32 answers.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    bool sys = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !sys)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    char c = MESSAGE_CharOf(int(msg->wParam), (MESSAGE_mod & KMOD_SHIFT) != 0,
                            (MESSAGE_mod & KMOD_CTRL) != 0 && !sys);
    if (c)
        MESSAGE_Post(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(BYTE(c)), msg->lParam, msg->pt);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// SDL events to messages: the mouse

static UINT MESSAGE_KeyFlags(void) {
    return MESSAGE_buttons | ((MESSAGE_mod & KMOD_SHIFT) ? kMkShift : 0) |
           ((MESSAGE_mod & KMOD_CTRL) ? kMkControl : 0);
}

struct MESSAGE_MOUSE {
    WND* target;   // null: nothing of ours gets the event
    POINT client;  // in the target's client area
    POINT screen;
    bool disabled;  // the pointer is over a disabled window
};

// Where a mouse event goes: to the capture window wherever the pointer is (coordinates may be
// negative), else to the enabled window under the pointer inside the event's window. The event's
// window comes from its window id, never from SDL's mouse focus (headless drivers have none).
static MESSAGE_MOUSE MESSAGE_MouseTarget(Uint32 windowId, int x, int y) {
    MESSAGE_MOUSE m{nullptr, {0, 0}, {0, 0}, false};
    WND* top = WIN_FromSdlId(windowId);
    if (!top) return m;
    POINT origin = WINPOS_ClientOrigin(top);
    m.screen = {origin.x + x, origin.y + y};
    CURSOR_TrackPosition(m.screen.x, m.screen.y);
    WND* target = WIN_FromHandle(GetCapture());
    if (!target) {
        if (x < 0 || y < 0 || x >= top->clientWidth || y >= top->clientHeight) return m;
        target = WINPOS_ChildAt(top, {x, y});
        while (target->parent && !target->enabled) target = target->parent;
        if (!target->enabled || !WIN_TopLevel(target)->enabled) {
            m.disabled = true;
            return m;
        }
    }
    POINT o = WINPOS_ClientOrigin(target);
    m.target = target;
    m.client = {m.screen.x - o.x, m.screen.y - o.y};
    return m;
}

// WM_SETCURSOR as Win32 sends it before mouse input while no window holds the capture: the hit
// test first, then the window (or its parent, through DefWindowProcA) sets the cursor.
static void MESSAGE_SetCursorFor(HWND target, POINT screen, UINT mouseMessage) {
    LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (IsWindow(target))
        SendMessageA(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(WORD(hit), mouseMessage));
}

static void MESSAGE_MouseMotion(const SDL_MouseMotionEvent& e) {
    MESSAGE_MOUSE m = MESSAGE_MouseTarget(e.windowID, e.x, e.y);
    if (m.disabled) SetCursor(LoadCursorA(nullptr, IDC_ARROW));  // what HTERROR gives on Win32
    if (!m.target) return;
    HWND target = WIN_Handle(m.target);
    if (!GetCapture()) MESSAGE_SetCursorFor(target, m.screen, WM_MOUSEMOVE);
    if (!IsWindow(target)) return;
    MESSAGE_Post(target, WM_MOUSEMOVE, MESSAGE_KeyFlags(), MAKELPARAM(m.client.x, m.client.y),
                 m.screen);
}

// A press on a disabled window activates the window it is waiting for (its enabled owned
// window, a dialog or a menu), as Win32 brings a modal dialog forward.
static void MESSAGE_ActivateOwnedPopup(WND* disabled) {
    WND* popup = nullptr;
    for (WND* w : WIN_All())
        if (w->owner == disabled && w->visible && w->enabled) popup = w;
    if (popup) FOCUS_Activate(popup, WA_ACTIVE, false);
}

// A press on an inactive window: WM_MOUSEACTIVATE, then the activation (WM_ACTIVATE with
// WA_CLICKACTIVE). False when the window's answer eats the click.
static bool MESSAGE_ClickActivate(HWND target, UINT downMessage) {
    WND* top = WIN_TopLevel(WIN_FromHandle(target));
    if (!top || WIN_Handle(top) == GetActiveWindow()) return true;
    LRESULT r = SendMessageA(target, WM_MOUSEACTIVATE, WPARAM(WIN_Handle(top)),
                             MAKELPARAM(HTCLIENT, downMessage));
    if ((r == MA_ACTIVATE || r == kActivateAndEat) && IsWindow(WIN_Handle(top)))
        FOCUS_Activate(top, WA_CLICKACTIVE, false);
    return r != kActivateAndEat && r != kNoActivateAndEat && IsWindow(target);
}

static void MESSAGE_MouseButton(const SDL_MouseButtonEvent& e) {
    static const struct { Uint8 button; UINT down, up, flag; } buttons[] = {
        {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, kMkMButton},
    };
    auto b = std::find_if(std::begin(buttons), std::end(buttons),
                          [&](const auto& x) { return x.button == e.button; });
    if (b == std::end(buttons)) return;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    MESSAGE_buttons = down ? (MESSAGE_buttons | b->flag) : (MESSAGE_buttons & ~b->flag);
    MESSAGE_MOUSE m = MESSAGE_MouseTarget(e.windowID, e.x, e.y);
    if (m.disabled && down) MESSAGE_ActivateOwnedPopup(WIN_TopLevel(WIN_FromSdlId(e.windowID)));
    if (!m.target) return;
    HWND target = WIN_Handle(m.target);
    if (down && !MESSAGE_ClickActivate(target, b->down)) return;
    if (!GetCapture()) MESSAGE_SetCursorFor(target, m.screen, down ? b->down : b->up);
    WND* w = WIN_FromHandle(target);
    if (!w) return;
    UINT message = down ? b->down : b->up;
    if (down && e.clicks == 2 && b->down == WM_LBUTTONDOWN && (w->cls->cls.style & CS_DBLCLKS))
        message = WM_LBUTTONDBLCLK;
    MESSAGE_Post(target, message, MESSAGE_KeyFlags(), MAKELPARAM(m.client.x, m.client.y), m.screen);
}

// ---------------------------------------------------------------------------------------------
// SDL events to messages: keys and windows

// Keys go to the focus window when it belongs to the event's window (or when the event names no
// window), else to the event's window, else to the active window. Disabled windows get none.
static WND* MESSAGE_KeyTarget(Uint32 windowId) {
    WND* top = WIN_FromSdlId(windowId);
    WND* focus = WIN_FromHandle(GetFocus());
    WND* target = focus && (!top || WIN_TopLevel(focus) == top) ? focus : top;
    if (!target) target = WIN_FromHandle(GetActiveWindow());
    if (!target || !target->enabled || !WIN_TopLevel(target)->enabled) return nullptr;
    return target;
}

// WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt (and for Alt and F10 alone);
// lParam carries the repeat count 1, the Alt context bit, the previous state and the transition.
static void MESSAGE_Key(const SDL_KeyboardEvent& e) {
    MESSAGE_mod = e.keysym.mod;
    int vk = MESSAGE_VkFromSdl(e.keysym.sym);
    WND* target = vk ? MESSAGE_KeyTarget(e.windowID) : nullptr;
    if (!target) return;
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) && !(e.keysym.mod & KMOD_CTRL);
    bool sys = alt || vk == VK_MENU || vk == kVkF10;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (LPARAM(e.keysym.scancode & 0xFF) << 16) | (alt ? kAltContext : 0);
    if (!down || e.repeat) lParam |= LPARAM(1) << 30;
    if (!down) lParam |= LPARAM(1) << 31;
    MESSAGE_Post(WIN_Handle(target), message, WPARAM(vk), LPARAM(DWORD(lParam)),
                 MESSAGE_CursorPos());
}

// The desktop gave a window the focus: it becomes active; a disabled one hands the activation to
// the window it is waiting for; one that never activates (the menu popup) changes nothing.
static void MESSAGE_DesktopFocus(WND* w) {
    if (w->exStyle & WIN_EX_NOACTIVATE) return;
    if (w->enabled) {
        FOCUS_Activate(w, WA_ACTIVE, true);
    } else {
        MESSAGE_ActivateOwnedPopup(w);
    }
}

// A focus loss followed at once by a focus gain of another of our windows moves the activation
// straight there (or keeps it, for the menu popup) instead of passing through another program.
static bool MESSAGE_FocusStaysOurs(void) {
    SDL_Event pending[16];
    int n = SDL_PeepEvents(pending, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; i++)
        if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
            WIN_FromSdlId(pending[i].window.windowID))
            return true;
    return false;
}

static void MESSAGE_WindowEvent(const SDL_WindowEvent& e) {
    WND* w = WIN_FromSdlId(e.windowID);
    if (!w) return;
    HWND h = WIN_Handle(w);
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:  // the close button: the system menu's Close
            if (w->enabled) SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: MESSAGE_DesktopFocus(w); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (GetActiveWindow() == h && !MESSAGE_FocusStaysOurs())
                FOCUS_Activate(nullptr, WA_INACTIVE, true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            InvalidateRect(h, nullptr, FALSE);
            w->dirty = {0, 0, w->clientWidth, w->clientHeight};
            w->dirtyAny = w->clientWidth > 0 && w->clientHeight > 0;
            break;
        case SDL_WINDOWEVENT_MOVED: WINPOS_DesktopMoved(w, e.data1, e.data2); break;
        case SDL_WINDOWEVENT_MINIMIZED: WINPOS_DesktopMinimized(w, true); break;
        case SDL_WINDOWEVENT_RESTORED: WINPOS_DesktopMinimized(w, false); break;
        default: break;
    }
}

// SDL_QUIT (a signal, or the session ending): a close request to each top-level window, as its
// close button would make.
static void MESSAGE_QuitRequest(void) {
    std::vector<HWND> tops;
    for (WND* w : WIN_All())
        if (!w->parent && w->visible && w->enabled) tops.push_back(WIN_Handle(w));
    for (HWND h : tops)
        if (IsWindow(h)) SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

static void MESSAGE_Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: MESSAGE_MouseMotion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: MESSAGE_MouseButton(event.button); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: MESSAGE_Key(event.key); break;
        case SDL_WINDOWEVENT: MESSAGE_WindowEvent(event.window); break;
        case SDL_QUIT: MESSAGE_QuitRequest(); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// DefWindowProcA

static LRESULT MESSAGE_DefPaint(HWND window) {
    PAINTSTRUCT paint;
    if (BeginPaint(window, &paint)) EndPaint(window, &paint);
    return 0;
}

static LRESULT MESSAGE_EraseBackground(WND* w, HDC dc) {
    HBRUSH brush = w->cls->cls.hbrBackground;
    if (!brush || !dc) return 0;
    RECT client{0, 0, w->clientWidth, w->clientHeight};
    FillRect(dc, &client, brush);
    return 1;
}

// Our windows have no caption of their own to click (the window manager's, if any, is not ours),
// so a right click in the client area opens the system menu: WM_RBUTTONUP gives WM_CONTEXTMENU
// at the pointer, and a top-level window's WM_CONTEXTMENU opens the menu there (a child passes it
// to its parent). -1 (from the keyboard) opens it at the client area's top-left.
static LRESULT MESSAGE_ContextMenu(WND* w, WPARAM wParam, LPARAM lParam) {
    if (w->parent) return SendMessageA(WIN_Handle(w->parent), WM_CONTEXTMENU, wParam, lParam);
    POINT at{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
    if (lParam == -1) at = WINPOS_ClientOrigin(w);
    MENU_ShowSystemMenu(w, at.x, at.y, lParam == -1);
    return 0;
}

static LRESULT MESSAGE_RButtonUp(WND* w, LPARAM lParam) {
    POINT o = WINPOS_ClientOrigin(w);
    int x = o.x + SHORT(LOWORD(lParam)), y = o.y + SHORT(HIWORD(lParam));
    HWND h = WIN_Handle(w);
    return SendMessageA(h, WM_CONTEXTMENU, WPARAM(h), MAKELPARAM(x, y));
}

// WM_SETCURSOR: a child asks its parent first; in the client area the class cursor is set (a
// window asked about one of its children leaves that to the child); elsewhere the arrow.
static LRESULT MESSAGE_SetCursor(WND* w, WPARAM wParam, LPARAM lParam) {
    if (w->parent && SendMessageA(WIN_Handle(w->parent), WM_SETCURSOR, wParam, lParam)) return TRUE;
    SHORT hit = SHORT(LOWORD(lParam));
    if (hit == HTCLIENT) {
        if (HWND(wParam) != WIN_Handle(w) || !w->cls->cls.hCursor) return FALSE;
        SetCursor(w->cls->cls.hCursor);
        return TRUE;
    }
    if (hit != kHitError) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

static LRESULT MESSAGE_MouseActivate(WND* w, WPARAM wParam, LPARAM lParam) {
    if (w->parent) {
        LRESULT r = SendMessageA(WIN_Handle(w->parent), WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
    }
    return MA_ACTIVATE;
}

static LRESULT MESSAGE_SysCommand(WND* w, WPARAM wParam, LPARAM lParam) {
    HWND h = WIN_Handle(w);
    switch (wParam & 0xFFF0) {
        case SC_CLOSE: return SendMessageA(h, WM_CLOSE, 0, 0);
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
        case SC_KEYMENU:  // Alt+Space (or a bare SC_KEYMENU): the system menu, from the keyboard
            if (lParam == ' ' || lParam == 0) {
                POINT o = WINPOS_ClientOrigin(w);
                MENU_ShowSystemMenu(w, o.x, o.y, true);
            }
            return 0;
        default: return 0;
    }
}

static LRESULT MESSAGE_GetText(WND* w, WPARAM size, LPSTR buffer) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min(w->title.size(), size_t(size) - 1);
    std::memcpy(buffer, w->title.data(), n);
    buffer[n] = '\0';
    return LRESULT(n);
}

// DefWindowProcA: Win32's default answers for the messages the layer's windows get; 0 for the
// rest.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WND* w = WIN_FromHandle(window);
    if (!w) return 0;
    HWND top = WIN_Handle(WIN_TopLevel(w));
    switch (message) {
        case WM_NCCREATE:  // the title from the creation record, as Win32 sets it
            if (lParam) WIN_SetText(w, reinterpret_cast<LPCREATESTRUCTA>(lParam)->lpszName);
            return TRUE;
        case WM_PAINT: return MESSAGE_DefPaint(window);
        case WM_ERASEBKGND: return MESSAGE_EraseBackground(w, HDC(wParam));
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSCOMMAND: return MESSAGE_SysCommand(w, wParam, lParam);
        case WM_SYSKEYDOWN:  // Alt+F4
            if (wParam == VK_F4 && (lParam & kAltContext))
                SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCHAR:  // Alt+Space
            if (wParam == ' ' && (lParam & kAltContext))
                SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return 0;
        case WM_RBUTTONUP: return MESSAGE_RButtonUp(w, lParam);
        case WM_CONTEXTMENU: return MESSAGE_ContextMenu(w, wParam, lParam);
        case WM_SETCURSOR: return MESSAGE_SetCursor(w, wParam, lParam);
        case WM_NCHITTEST: return HTCLIENT;
        case WM_MOUSEACTIVATE: return MESSAGE_MouseActivate(w, wParam, lParam);
        case WM_ACTIVATE:  // the activated window takes the focus unless it is minimised
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
            return 0;
        case WM_SETTEXT: WIN_SetText(w, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
        case WM_GETTEXT: return MESSAGE_GetText(w, wParam, reinterpret_cast<LPSTR>(lParam));
        case WM_GETTEXTLENGTH: return LRESULT(w->title.size());
        default: return 0;
    }
}
