// Activation, keyboard focus and enabling: GetActiveWindow, SetActiveWindow, GetFocus, SetFocus,
// EnableWindow, and what a window hidden or destroyed gives up of them; NotifyWinEvent.
//
// The active window is one of the program's top-level windows or none (another program's window
// is active); Win32's messages tell each change (WM_ACTIVATEAPP, WM_ACTIVATE, WM_KILLFOCUS and
// WM_SETFOCUS), and the SDL window of an activated window is raised and given the keyboard.
#include "linux/internal.h"
#include "linux/testing.h"

#include <SDL.h>

// The family's state.
struct FOCUS_STATE {
    WND* active = nullptr;  // null: another program's window is active
    WND* focus = nullptr;
    TEST_WINEVENTPROC listener = nullptr;  // a test's, given every event
};
static FOCUS_STATE FOCUS_state;

static void FOCUS_SetFocusTo(WND* w) {
    WND* old = FOCUS_state.focus;
    if (old == w) return;
    FOCUS_state.focus = w;
    if (WIN_Alive(old)) WIN_CallProc(old, WM_KILLFOCUS, WPARAM(w ? WIN_Handle(w) : nullptr));
    if (WIN_Alive(w) && FOCUS_state.focus == w)
        WIN_CallProc(w, WM_SETFOCUS, WPARAM(WIN_Alive(old) ? WIN_Handle(old) : nullptr));
}

// ---------------------------------------------------------------------------------------------
// Activation

static void FOCUS_SendActivateApp(bool active) {
    std::vector<HWND> tops;
    for (WND* w : WIN_All())
        if (!w->parent) tops.push_back(WIN_Handle(w));
    for (HWND h : tops) SendMessageA(h, WM_ACTIVATEAPP, active, 0);
}

// The desktop's side of an activation asked for by the program: the SDL window raised and given
// the keyboard, also when it is already the active one (a message box or zenity that was in front
// took the keyboard with it, and without a window manager nothing gives it back).
static void FOCUS_Raise(WND* w) {
    if (!w || !w->sdl || !w->visible || w->minimized) return;
    SDL_RaiseWindow(w->sdl);
    SDL_SetWindowInputFocus(w->sdl);
}

void FOCUS_Activate(WND* window, int how, bool fromDesktop) {
    window = WIN_TopLevel(window);
    WND* old = FOCUS_state.active;
    if (old == window) {
        if (!fromDesktop) FOCUS_Raise(window);
        return;
    }
    FOCUS_state.active = window;
    HWND oldH = old ? WIN_Handle(old) : nullptr, newH = window ? WIN_Handle(window) : nullptr;
    if (WIN_Alive(old))
        SendMessageA(oldH, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized), LPARAM(newH));
    if (FOCUS_state.focus && WIN_TopLevel(FOCUS_state.focus) != window) FOCUS_SetFocusTo(nullptr);
    if (!old || !window) FOCUS_SendActivateApp(window != nullptr);
    if (!WIN_Alive(window) || FOCUS_state.active != window) {
        if (!window) NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, nullptr, OBJID_WINDOW, CHILDID_SELF);
        return;
    }
    if (!fromDesktop) FOCUS_Raise(window);
    SendMessageA(newH, WM_ACTIVATE, MAKEWPARAM(how, window->minimized), LPARAM(oldH));
    if (WIN_Alive(window)) NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, newH, OBJID_WINDOW, CHILDID_SELF);
}

// GetActiveWindow: the program's active top-level window; NULL while another program's is.
HWND WINAPI GetActiveWindow(void) {
    return FOCUS_state.active ? WIN_Handle(FOCUS_state.active) : nullptr;
}

// SetActiveWindow: for the program's own top-level windows (a child activates its top-level
// window); returns the window that was active.
HWND WINAPI SetActiveWindow(HWND window) {
    WND* w = WIN_Checked(window);
    if (!w) return nullptr;
    HWND previous = GetActiveWindow();
    FOCUS_Activate(w, WA_ACTIVE, false);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Focus and enabling

// GetFocus: the window with the keyboard focus; NULL while another program is active.
HWND WINAPI GetFocus(void) {
    return FOCUS_state.focus ? WIN_Handle(FOCUS_state.focus) : nullptr;
}

// SetFocus: WM_KILLFOCUS to the window losing the focus, WM_SETFOCUS to the one getting it; its
// top-level window is activated first when it is not active. NULL takes the focus away. A
// disabled window cannot take it.
HWND WINAPI SetFocus(HWND window) {
    HWND previous = GetFocus();
    if (!window) {
        FOCUS_SetFocusTo(nullptr);
        return previous;
    }
    WND* w = WIN_Checked(window);
    if (!w || !w->enabled) return nullptr;
    if (WIN_TopLevel(w) != FOCUS_state.active) {
        FOCUS_Activate(w, WA_ACTIVE, false);
        if (!WIN_Alive(w)) return nullptr;
    }
    FOCUS_SetFocusTo(w);
    return previous;
}

// EnableWindow: the result is non-zero when the window was disabled before. A window being
// disabled gets WM_CANCELMODE, whose default handling lets go of the mouse capture, and loses the
// focus and the capture (a disabled window holds neither); WM_ENABLE then tells the change, as
// Win32 orders them. A window being enabled takes no input that reached SDL before it was
// (EVENT_WindowEnabled): what the user did while it was disabled is dropped, not delivered late.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    bool wasDisabled = !w->enabled;
    if (w->enabled == bool(enable)) return wasDisabled;
    w->enabled = enable;
    if (!enable) {
        w->style |= WS_DISABLED;
        WIN_CallProc(w, WM_CANCELMODE);
        if (!WIN_Alive(w)) return FALSE;
        if (FOCUS_state.focus && WIN_IsDescendant(FOCUS_state.focus, w)) FOCUS_SetFocusTo(nullptr);
        WND* capture = WIN_FromHandle(GetCapture());
        if (capture && WIN_IsDescendant(capture, w)) ReleaseCapture();
    } else {
        w->style &= ~WS_DISABLED;
        EVENT_WindowEnabled(w);
    }
    if (WIN_Alive(w)) WIN_CallProc(w, WM_ENABLE, enable, 0);
    if (WIN_Alive(w)) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
    return wasDisabled;
}

// IsWindowEnabled: FALSE for a disabled window and for a bad handle, as on Win32.
BOOL WINAPI IsWindowEnabled(HWND window) {
    WND* w = WIN_FromHandle(window);
    return w && w->enabled;
}

// NotifyWinEvent: tells accessibility tools that an object changed: the accessibility plugin when
// it runs (a11y.cpp), and a test's listener; nobody else, as Win32 sends nothing while no hook is
// set.
void WINAPI NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId) {
    if (FOCUS_state.listener) FOCUS_state.listener(event, window, objectId, childId);
    A11Y_Event(event, window, objectId, childId);
}

void TEST_ListenWinEvents(TEST_WINEVENTPROC listener) { FOCUS_state.listener = listener; }

// ---------------------------------------------------------------------------------------------
// Windows that go

void FOCUS_WindowLeaving(WND* window, bool destroyed) {
    if (FOCUS_state.active == window) {
        WND* owner = window->owner;
        FOCUS_Activate(owner && owner->visible && owner->enabled ? owner : nullptr, WA_ACTIVE,
                       false);
    }
    if (!FOCUS_state.focus || !WIN_IsDescendant(FOCUS_state.focus, window)) return;
    if (destroyed) FOCUS_state.focus = nullptr;
    else FOCUS_SetFocusTo(nullptr);
}

// Without a window manager the keyboard focus of a destroyed SDL window goes nowhere; it goes
// back to the active window (with one, the manager has done so already).
void FOCUS_SdlWindowGone(WND* window) {
    WND* a = FOCUS_state.active;
    if (a == window) return;
    if (a && a->sdl && a->visible && !a->minimized) SDL_SetWindowInputFocus(a->sdl);
}

void FOCUS_Shutdown(void) { FOCUS_state = {}; }
