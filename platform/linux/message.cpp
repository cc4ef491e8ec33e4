// The message queue: posted messages, GetMessageA and PeekMessageA in Win32's order, sent
// messages, DispatchMessageA and TranslateMessage. SDL events reach the queue through
// sdlevent.cpp, one at a time, whenever no queued message is waiting.
#include "linux/internal.h"

#include <SDL.h>

#include <deque>

// The family's state.
struct MESSAGE_STATE {
    std::deque<MSG> queue;  // posted messages and input, in order
    bool quit = false;      // PostQuitMessage was called
    int quitCode = 0;
};
static MESSAGE_STATE MESSAGE_state;

// ---------------------------------------------------------------------------------------------
// The queue

static DWORD MESSAGE_Time(void) {
    return SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
}

void MSG_Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
    MESSAGE_state.queue.push_back(MSG{window, message, wParam, lParam, MESSAGE_Time(), pt});
}

POINT MSG_CursorPos(void) {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

void MSG_WindowGone(WND* window) {
    HWND h = WIN_Handle(window);
    std::erase_if(MESSAGE_state.queue, [h](const MSG& m) { return m.hwnd == h; });
}

void MSG_Shutdown(void) { MESSAGE_state = {}; }

// A message filter as GetMessageA takes it: a window (and its children) or any, and a range
// (0, 0 for all).
static bool MESSAGE_Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && !WIN_IsDescendant(WIN_FromHandle(m.hwnd), WIN_FromHandle(filter))) return false;
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

static bool MESSAGE_TakeQueued(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    std::deque<MSG>& queue = MESSAGE_state.queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!MESSAGE_Matches(*it, filter, first, last)) continue;
        *out = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

static bool MESSAGE_TakePaint(MSG* out, HWND filter, UINT first, UINT last) {
    for (WND* w : WIN_All()) {
        if (!w->updateAny || w->minimized || !IsWindowVisible(WIN_Handle(w))) continue;
        MSG m{WIN_Handle(w), WM_PAINT, 0, 0, MESSAGE_Time(), MSG_CursorPos()};
        if (!MESSAGE_Matches(m, filter, first, last)) continue;
        *out = m;
        return true;
    }
    return false;
}

// Win32's order: posted messages and input, then WM_QUIT once asked for, then WM_PAINT for a
// window with an update region; else wait (EVENT_Wait) for the display or a wait source (ended
// children are reaped by theirs), without a timeout: no timer is ever due.
// Each call is a point where the program yields, and ends its burst of profile reads.
static bool MESSAGE_Next(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
    PROFILE_EndBurst();
    for (;;) {
        if (MESSAGE_TakeQueued(out, filter, first, last, remove)) return true;
        if (EVENT_TranslateNext()) continue;
        if (MESSAGE_state.quit) {
            *out = MSG{nullptr, WM_QUIT,        WPARAM(MESSAGE_state.quitCode),
                       0,       MESSAGE_Time(), MSG_CursorPos()};
            if (remove) MESSAGE_state.quit = false;
            return true;
        }
        if (MESSAGE_TakePaint(out, filter, first, last)) return true;
        if (!wait) return false;
        EVENT_Wait(-1);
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
    MSG_Post(window, message, wParam, lParam, MSG_CursorPos());
    return TRUE;
}

// PostQuitMessage: GetMessageA returns WM_QUIT once no posted message or input is waiting.
void WINAPI PostQuitMessage(int exitCode) {
    MESSAGE_state.quit = true;
    MESSAGE_state.quitCode = exitCode;
}

// ---------------------------------------------------------------------------------------------
// Sending, dispatching, translating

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

// The character TranslateMessage makes of a key that brought no text of the layout's with it: the
// control characters of Return, Escape, Backspace, Tab and Ctrl with a letter, the keypad's digits
// and operators, and for input queued by tests the characters of a US layout; 0 for none.
static char MESSAGE_CharOf(int vk, bool shift, bool control) {
    static const char shiftedDigits[] = ")!@#$%^&*(";
    // VK_NUMPAD0 (0x60) to VK_DIVIDE (0x6F); VK_SEPARATOR makes none
    static const char keypad[] = "0123456789*+\0-./";
    if (vk >= 0x60 && vk <= 0x6F) return keypad[vk - 0x60];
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

// TranslateMessage: posts WM_CHAR (WM_SYSCHAR with Alt) for each ANSI byte of the characters the
// keyboard layout made of a key press (the lead and then the trail byte of a double-byte
// character), else for the character of MESSAGE_CharOf, with Shift and Ctrl as the last key event
// left them; non-zero for every key message, as Win32 answers.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    bool sys = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !sys)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    std::string text;
    if (EVENT_KeyCharacters(msg, &text) && !text.empty()) {
        for (char byte : text)
            MSG_Post(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(BYTE(byte)), msg->lParam, msg->pt);
        return TRUE;
    }
    UINT held = EVENT_KeyFlags();
    char c = MESSAGE_CharOf(int(msg->wParam), (held & EVENT_MK_SHIFT) != 0,
                            (held & EVENT_MK_CONTROL) != 0 && !sys);
    if (c) MSG_Post(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(BYTE(c)), msg->lParam, msg->pt);
    return TRUE;
}
