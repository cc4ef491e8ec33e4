// Window geometry and visibility: outer and client rectangles, the default placement, MoveWindow,
// ShowWindow, and the moves and minimising that the desktop reports.
//
// A window with a caption has an outer rectangle 20 pixels taller than its client area, the
// caption standing above the client area, and no side borders. Without a window manager the screen
// shows only the client area, at its place; with one, the manager adds its own frame.
//
// Places and sizes are logical, as the program gives them; at a drawing scale the SDL window stands
// at the device position and size they map to, and its client pixels are device pixels. A window
// that would not fit the screen at the factor from the environment lowers the factor (WINPOS_Fit).
#include "linux/internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

constexpr int kCaptionHeight = 20;
constexpr int kLargestSide = 8192;

// ---------------------------------------------------------------------------------------------
// Geometry

bool WINPOS_HasCaption(const WND* window) {
    return !window->parent && (window->style & WS_CAPTION) == WS_CAPTION;
}

POINT WINPOS_ClientOrigin(WND* window) {
    if (!window->parent) {
        int caption = WINPOS_HasCaption(window) ? kCaptionHeight : 0;
        return {window->windowRect.left, window->windowRect.top + caption};
    }
    POINT origin = WINPOS_ClientOrigin(window->parent);
    return {origin.x + window->windowRect.left, origin.y + window->windowRect.top};
}

WND* WINPOS_ChildAt(WND* window, POINT client) {
    for (WND* c : WIN_All()) {
        if (c->parent != window || !c->visible || c->hdr.magic != OBJ_MAGIC) continue;
        const RECT& r = c->windowRect;
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
            return WINPOS_ChildAt(c, {client.x - r.left, client.y - r.top});
    }
    return window;
}

void WINPOS_DeviceScreenSize(int* width, int* height) {
    SDL_Rect r{0, 0, 1024, 768};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &r) != 0) r = {0, 0, 1024, 768};
    *width = r.w;
    *height = r.h;
}

void WINPOS_ScreenSize(int* width, int* height) {
    WINPOS_DeviceScreenSize(width, height);
    *width = int(SCALE_ToLogical(*width, SCALE_Current()));
    *height = int(SCALE_ToLogical(*height, SCALE_Current()));
}

POINT WINPOS_DevicePoint(POINT logical, int scale) {
    return {LONG(SCALE_ToDevice(logical.x, scale)), LONG(SCALE_ToDevice(logical.y, scale))};
}

// The factor stays as the environment asks while a window of this outer size fits the screen at
// it; otherwise it is lowered a quarter at a time until the window fits, or to 1. A lowered factor
// keeps the window's centre where the program put it on the screen, so a window centred on the
// screen at the factor asked for is centred at the lowered one. Returns the factor in use.
int WINPOS_Fit(int* x, int* y, int width, int height) {
    int scale = SCALE_Current();
    if (!SCALE_Fitted()) return scale;
    int screenW, screenH;
    WINPOS_DeviceScreenSize(&screenW, &screenH);
    int fitted = scale;
    while (fitted > SCALE_ONE &&
           (SCALE_ToDevice(width, fitted) > screenW || SCALE_ToDevice(height, fitted) > screenH))
        fitted--;
    if (fitted == scale) return scale;
    // (2x + width) * scale is eight times the centre's device position.
    *x = int(SCALE_FloorDiv(SCALE_FloorDiv((2 * int64_t(*x) + width) * scale, fitted) - width, 2));
    *y = int(SCALE_FloorDiv(SCALE_FloorDiv((2 * int64_t(*y) + height) * scale, fitted) - height, 2));
    SCALE_Set(fitted, true);
    return fitted;
}

// CW_USEDEFAULT, as Win32 gives it to overlapped windows: a place and a size of its choosing
// (here an eighth of the screen in from its top-left, three quarters of it in size); popups and
// children get 0.
void WINPOS_Defaults(DWORD style, int* x, int* y, int* width, int* height) {
    bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    int screenW, screenH;
    WINPOS_ScreenSize(&screenW, &screenH);
    if (*x == CW_USEDEFAULT) {
        *x = overlapped ? screenW / 8 : 0;
        *y = overlapped ? screenH / 8 : 0;
    }
    if (*width == CW_USEDEFAULT) {
        *width = overlapped ? screenW * 3 / 4 : 0;
        *height = overlapped ? screenH * 3 / 4 : 0;
    }
}

// Sizes are kept within 8192 device pixels a side (SDL takes no window above 16384), which bounds
// the memory a window's pixels take: a 65535 by 65535 picture would ask for 16 GiB. None is
// smaller than nothing. Windows larger than the screen are otherwise made as asked, partly off it.
static void WINPOS_LimitSize(int scale, int* width, int* height) {
    int largest = int(SCALE_ToLogical(kLargestSide, scale));
    *width = std::clamp(*width, 0, largest);
    *height = std::clamp(*height, 0, largest);
}

// Resizes the client pixels to the device size, keeping what overlaps the old picture when the
// scale stays (a new scale starts black: the window repaints).
static void WINPOS_ResizePixels(WND* w, int width, int height, int scale) {
    int deviceW = int(SCALE_ToDevice(width, scale)), deviceH = int(SCALE_ToDevice(height, scale));
    w->clientWidth = width;
    w->clientHeight = height;
    if (deviceW == w->deviceWidth && deviceH == w->deviceHeight && scale == w->scale &&
        !w->pixels.empty())
        return;
    std::vector<uint32_t> pixels(size_t(deviceW) * size_t(deviceH), 0);
    int keepW = scale == w->scale ? std::min(deviceW, w->deviceWidth) : 0;
    int keepH = scale == w->scale ? std::min(deviceH, w->deviceHeight) : 0;
    for (int y = 0; y < keepH; y++)
        std::memcpy(&pixels[size_t(y) * deviceW], &w->pixels[size_t(y) * w->deviceWidth],
                    size_t(keepW) * 4);
    w->pixels.swap(pixels);
    w->deviceWidth = deviceW;
    w->deviceHeight = deviceH;
    w->scale = scale;
}

bool WINPOS_SetRect(WND* window, int x, int y, int width, int height, int scale) {
    if (window->parent) scale = WIN_TopLevel(window)->scale;
    WINPOS_LimitSize(scale, &width, &height);
    window->windowRect = {x, y, x + width, y + height};
    const RECT& r = window->windowRect;
    int caption = WINPOS_HasCaption(window) ? kCaptionHeight : 0;
    int clientWidth = std::max<LONG>(0, r.right - r.left);
    int clientHeight = std::max<LONG>(0, r.bottom - r.top - caption);
    bool resized = clientWidth != window->clientWidth || clientHeight != window->clientHeight ||
                   scale != window->scale;
    WINPOS_ResizePixels(window, clientWidth, clientHeight, scale);
    return resized;
}

// WM_MOVE's position: the client area's, in screen coordinates (a child's in its parent's client).
LPARAM WINPOS_MoveParam(WND* window) {
    POINT p = window->parent ? POINT{window->windowRect.left, window->windowRect.top}
                             : WINPOS_ClientOrigin(window);
    return MAKELPARAM(p.x, p.y);
}

// ---------------------------------------------------------------------------------------------
// Size and position

// MoveWindow: a new outer rectangle; the client area and its pixels follow (what overlaps is
// kept); WM_MOVE and WM_SIZE tell the change; repaint invalidates the whole client area. A
// top-level window takes the factor in use, lowered when it would not fit the screen
// (WINPOS_Fit); a change of factor repaints it whatever repaint says, its pixels being new.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    RECT old = w->windowRect;
    int scale = w->parent ? w->scale : WINPOS_Fit(&x, &y, width, height);
    if (scale != w->scale) repaint = TRUE;
    bool resized = WINPOS_SetRect(w, x, y, width, height, scale);
    int cw = w->clientWidth, ch = w->clientHeight;
    if (w->sdl) {
        POINT origin = WINPOS_DevicePoint(WINPOS_ClientOrigin(w), w->scale);
        SDL_SetWindowPosition(w->sdl, origin.x, origin.y);
        if (resized)
            SDL_SetWindowSize(w->sdl, std::max(1, w->deviceWidth), std::max(1, w->deviceHeight));
    }
    if (resized) {
        w->update = {std::min<LONG>(w->update.left, cw), std::min<LONG>(w->update.top, ch),
                     std::min<LONG>(w->update.right, cw), std::min<LONG>(w->update.bottom, ch)};
        PAINT_DirtyAll(w);
    }
    if (old.left != x || old.top != y) WIN_CallProc(w, WM_MOVE, 0, WINPOS_MoveParam(w));
    if (resized && WIN_Alive(w)) WIN_CallProc(w, WM_SIZE, 0, MAKELPARAM(cw, ch));
    if (!WIN_Alive(w)) return TRUE;
    if (repaint) InvalidateRect(window, nullptr, TRUE);
    if (w->parent && repaint) InvalidateRect(WIN_Handle(w->parent), nullptr, TRUE);
    return TRUE;
}

void WINPOS_DesktopMoved(WND* window, int clientX, int clientY) {
    int caption = WINPOS_HasCaption(window) ? kCaptionHeight : 0;
    clientX = int(SCALE_ToLogical(clientX, window->scale));
    clientY = int(SCALE_ToLogical(clientY, window->scale));
    RECT& r = window->windowRect;
    int dx = clientX - r.left, dy = clientY - caption - r.top;
    if (!dx && !dy) return;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    WIN_CallProc(window, WM_MOVE, 0, WINPOS_MoveParam(window));
}

// GetWindowRect: the outer rectangle in screen coordinates, also for a child.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    WND* w = WIN_Checked(window);
    if (!w || !rect) return FALSE;
    *rect = w->windowRect;
    if (w->parent) {
        POINT o = WINPOS_ClientOrigin(w->parent);
        *rect = {rect->left + o.x, rect->top + o.y, rect->right + o.x, rect->bottom + o.y};
    }
    return TRUE;
}

// GetClientRect: (0, 0, width, height) of the client area.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    WND* w = WIN_Checked(window);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

// ClientToScreen, ScreenToClient: a point moved between client and screen coordinates, by the
// client area's origin on the screen (that of the window's last known place).
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
    WND* w = WIN_Checked(window);
    if (!w || !point) return FALSE;
    POINT origin = WINPOS_ClientOrigin(w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
    WND* w = WIN_Checked(window);
    if (!w || !point) return FALSE;
    POINT origin = WINPOS_ClientOrigin(w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// IsIconic: whether the window is minimised (by ShowWindow or by the desktop).
BOOL WINAPI IsIconic(HWND window) {
    WND* w = WIN_FromHandle(window);
    return w && w->minimized;
}

// AdjustWindowRectEx: a caption (WS_CAPTION on a window that is not a child) stands above the
// client area; there are no side borders and no menu bars, so nothing else is added.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD) {
    if (!rect) return FALSE;
    if ((style & WS_CAPTION) == WS_CAPTION && !(style & WS_CHILD)) rect->top -= kCaptionHeight;
    return TRUE;
}

// GetWindowLongA: the style and the extended style, as the window was given them and Win32
// completes them (a top-level window that is not a popup has a caption), with its state (visible,
// disabled, minimised); 0 for the rest.
LONG WINAPI GetWindowLongA(HWND window, int index) {
    WND* w = WIN_Checked(window);
    if (!w) return 0;
    if (index == GWL_STYLE)
        return LONG(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED) |
                    (w->minimized ? WS_MINIMIZE : 0));
    if (index == GWL_EXSTYLE) return LONG(w->exStyle);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Visibility

static bool WINPOS_Show(WND* w, int command) {
    bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                    command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    bool minimize = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE ||
                    command == SW_SHOWMINNOACTIVE;
    HWND handle = WIN_Handle(w);
    if (!w->visible) {
        WIN_CallProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!WIN_Alive(w)) return false;
        w->visible = true;
        w->style |= WS_VISIBLE;
        InvalidateRect(handle, nullptr, TRUE);
        PAINT_DirtyAll(w);
        if (w->sdl) SDL_ShowWindow(w->sdl);
    }
    if (minimize != w->minimized) {
        w->minimized = minimize;
        if (w->sdl) minimize ? SDL_MinimizeWindow(w->sdl) : SDL_RestoreWindow(w->sdl);
        if (!minimize) InvalidateRect(handle, nullptr, TRUE);
    }
    if (!w->parent && activate) FOCUS_Activate(w, WA_ACTIVE, false);
    // Minimising makes the next window active; here that is another program's.
    if (!w->parent && minimize && !activate && GetActiveWindow() == handle)
        FOCUS_Activate(nullptr, 0, false);
    return true;
}

static void WINPOS_Hide(WND* w) {
    WIN_CallProc(w, WM_SHOWWINDOW, FALSE, 0);
    if (!WIN_Alive(w)) return;
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    if (w->sdl) SDL_HideWindow(w->sdl);
    if (w->parent) InvalidateRect(WIN_Handle(w->parent), nullptr, TRUE);
    FOCUS_WindowLeaving(w, false);
}

// ShowWindow: returns non-zero when the window was visible before. Showing activates a top-level
// window as Win32 does, except for the NOACTIVATE/NA commands; SW_MINIMIZE minimises and gives
// the activation away; SW_HIDE hides (and gives it to the owner).
BOOL WINAPI ShowWindow(HWND window, int command) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    bool wasVisible = w->visible;
    if (command == SW_HIDE) {
        if (wasVisible) WINPOS_Hide(w);
    } else {
        WINPOS_Show(w, command);
    }
    return wasVisible;
}

// IsWindowVisible: the window and all its parents have WS_VISIBLE.
BOOL WINAPI IsWindowVisible(HWND window) {
    WND* w = WIN_FromHandle(window);
    for (; w; w = w->parent)
        if (!w->visible) return FALSE;
    return WIN_FromHandle(window) != nullptr;
}

void WINPOS_DesktopMinimized(WND* window, bool minimized) {
    if (window->minimized == minimized) return;
    window->minimized = minimized;
    if (!minimized) {
        InvalidateRect(WIN_Handle(window), nullptr, TRUE);
        PAINT_DirtyAll(window);
    }
}
