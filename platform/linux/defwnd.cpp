// DefWindowProcA: Win32's default answers for the messages the layer's windows get, each in a
// handler of its own: painting and erasing, closing, the system commands and keys, the context
// menu (the system menu, since our windows have no caption of their own), cursors, activation by
// the mouse, and the window text.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>

constexpr LRESULT kHitError = -2;  // HTERROR

static LRESULT DEFWND_Paint(HWND window) {
    PAINTSTRUCT paint;
    if (BeginPaint(window, &paint)) EndPaint(window, &paint);
    return 0;
}

static LRESULT DEFWND_EraseBackground(WND* w, HDC dc) {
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
static LRESULT DEFWND_ContextMenu(WND* w, WPARAM wParam, LPARAM lParam) {
    if (w->parent) return SendMessageA(WIN_Handle(w->parent), WM_CONTEXTMENU, wParam, lParam);
    POINT at{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
    if (lParam == -1) at = WINPOS_ClientOrigin(w);
    MENU_ShowSystemMenu(w, at.x, at.y, lParam == -1);
    return 0;
}

static LRESULT DEFWND_RButtonUp(WND* w, LPARAM lParam) {
    POINT o = WINPOS_ClientOrigin(w);
    int x = o.x + SHORT(LOWORD(lParam)), y = o.y + SHORT(HIWORD(lParam));
    HWND h = WIN_Handle(w);
    return SendMessageA(h, WM_CONTEXTMENU, WPARAM(h), MAKELPARAM(x, y));
}

// WM_SETCURSOR: a child asks its parent first; in the client area the class cursor is set (a
// window asked about one of its children leaves that to the child); elsewhere the arrow.
static LRESULT DEFWND_SetCursor(WND* w, WPARAM wParam, LPARAM lParam) {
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

static LRESULT DEFWND_MouseActivate(WND* w, WPARAM wParam, LPARAM lParam) {
    if (w->parent) {
        LRESULT r = SendMessageA(WIN_Handle(w->parent), WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
    }
    return MA_ACTIVATE;
}

static LRESULT DEFWND_SysCommand(WND* w, WPARAM wParam, LPARAM lParam) {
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

static LRESULT DEFWND_GetText(WND* w, WPARAM size, LPSTR buffer) {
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
        case WM_PAINT: return DEFWND_Paint(window);
        case WM_ERASEBKGND: return DEFWND_EraseBackground(w, HDC(wParam));
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSCOMMAND: return DEFWND_SysCommand(w, wParam, lParam);
        case WM_SYSKEYDOWN:  // Alt+F4
            if (wParam == VK_F4 && (lParam & MSG_ALTCONTEXT))
                SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCHAR:  // Alt+Space
            if (wParam == ' ' && (lParam & MSG_ALTCONTEXT))
                SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return 0;
        case WM_RBUTTONUP: return DEFWND_RButtonUp(w, lParam);
        case WM_CONTEXTMENU: return DEFWND_ContextMenu(w, wParam, lParam);
        case WM_SETCURSOR: return DEFWND_SetCursor(w, wParam, lParam);
        case WM_CANCELMODE:  // ends the window's modes: its mouse capture
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_MOUSEACTIVATE: return DEFWND_MouseActivate(w, wParam, lParam);
        case WM_ACTIVATE:  // the activated window takes the focus unless it is minimised
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
            return 0;
        case WM_SETTEXT: WIN_SetText(w, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
        case WM_GETTEXT: return DEFWND_GetText(w, wParam, reinterpret_cast<LPSTR>(lParam));
        case WM_GETTEXTLENGTH: return LRESULT(w->title.size());
        default: return 0;
    }
}
