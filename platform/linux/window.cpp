// Window classes and windows on SDL2: creation and destruction, sizes and positions, visibility,
// painting bookkeeping (the update region), activation and focus, enabling, and the present of a
// window's pixels to its SDL window surface.
//
// Every top-level window has an SDL window of its own showing exactly its client area: a window
// with a caption has an outer rectangle 20 pixels taller than its client, the caption standing
// above the client area, and no side borders. Without a window manager the screen shows only
// the client area, at its place; with one, the manager adds its own frame. Child windows (the
// controls of dialogs) have no SDL window: their parent draws them.
#include "linux/internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

constexpr int kCaptionHeight = 20;
constexpr int kLargestSide = 8192;
constexpr ATOM kFirstAtom = 0xC000;  // Win32's string atoms start here
constexpr DWORD kErrorTopLevelChild = 1406;  // ERROR_TLW_WITH_WSCHILD

// Never destroyed: what a program leaves alive at exit stays reachable (and usable by calls made
// while static objects are being destroyed).
static std::vector<WNDCLASSOBJ*>& WINDOW_classes = *new std::vector<WNDCLASSOBJ*>;
static std::vector<WND*>& WINDOW_all = *new std::vector<WND*>;
static ATOM WINDOW_nextAtom = kFirstAtom;
static WND* WINDOW_active;  // null: another program's window is active
static WND* WINDOW_focus;
static int WINDOW_exitAfterPresent = -1;  // -1 not read yet

// ---------------------------------------------------------------------------------------------
// Records and lookups

WND* WIN_FromHandle(HWND window) {
    return reinterpret_cast<WND*>(OBJ_Check(window, OBJ_WINDOW));
}

const std::vector<WND*>& WIN_All(void) { return WINDOW_all; }

WND* WIN_FromSdlId(uint32_t id) {
    if (id == 0) return nullptr;
    for (WND* w : WINDOW_all)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
    return nullptr;
}

WND* WIN_TopLevel(WND* window) {
    while (window && window->parent) window = window->parent;
    return window;
}

static WND* WINDOW_Checked(HWND window) {
    WND* w = WIN_FromHandle(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

static bool WINDOW_HasCaption(const WND* w) {
    return !w->parent && (w->style & WS_CAPTION) == WS_CAPTION;
}

POINT WIN_ClientOrigin(WND* window) {
    if (!window->parent) {
        int caption = WINDOW_HasCaption(window) ? kCaptionHeight : 0;
        return {window->windowRect.left, window->windowRect.top + caption};
    }
    POINT origin = WIN_ClientOrigin(window->parent);
    return {origin.x + window->windowRect.left, origin.y + window->windowRect.top};
}

static bool WINDOW_IsDescendant(const WND* w, const WND* ancestor) {
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

WND* WIN_ChildAt(WND* window, POINT client) {
    for (WND* c : WINDOW_all) {
        if (c->parent != window || !c->visible || c->hdr.magic != OBJ_MAGIC) continue;
        const RECT& r = c->windowRect;
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
            return WIN_ChildAt(c, {client.x - r.left, client.y - r.top});
    }
    return window;
}

// ---------------------------------------------------------------------------------------------
// Classes

static WNDCLASSOBJ* WINDOW_FindClass(LPCSTR name) {
    for (WNDCLASSOBJ* c : WINDOW_classes) {
        if (IS_INTRESOURCE(name) ? c->atom == LOWORD(name) : !strcasecmp(c->name.c_str(), name))
            return c;
    }
    return nullptr;
}

// RegisterClassA: names are compared without regard to case; a second registration of a name
// fails with ERROR_CLASS_ALREADY_EXISTS. Classes are not told apart by instance (one module).
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (WINDOW_FindClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto* c = new WNDCLASSOBJ;
    c->name = windowClass->lpszClassName;
    c->cls = *windowClass;
    c->cls.lpszClassName = nullptr;  // the caller's string need not outlive the call
    c->cls.lpszMenuName = nullptr;
    c->atom = WINDOW_nextAtom++;
    WINDOW_classes.push_back(c);
    return c->atom;
}

// UnregisterClassA: fails while a window of the class exists, as Win32 does.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    WNDCLASSOBJ* c = className ? WINDOW_FindClass(className) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    for (WND* w : WINDOW_all)
        if (w->cls == c && w->hdr.magic == OBJ_MAGIC) return FALSE;
    std::erase(WINDOW_classes, c);
    delete c;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window procedure calls and the life of the record

LRESULT WIN_CallProc(WND* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OBJ_Check(window, OBJ_WINDOW) || !window->proc) return 0;
    window->callDepth++;
    LRESULT result = window->proc(WIN_Handle(window), message, wParam, lParam);
    if (--window->callDepth == 0 && window->hdr.magic != OBJ_MAGIC) delete window;
    return result;
}

static LRESULT WINDOW_Send(WND* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return WIN_CallProc(w, message, wParam, lParam);
}

// Safe for a record that may have been freed: the registry is asked before the record is read.
static bool WINDOW_Alive(const WND* w) { return OBJ_Check(w, OBJ_WINDOW) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Geometry

static void WINDOW_ClientSize(WND* w, int* width, int* height) {
    int caption = WINDOW_HasCaption(w) ? kCaptionHeight : 0;
    *width = std::max<LONG>(0, w->windowRect.right - w->windowRect.left);
    *height = std::max<LONG>(0, w->windowRect.bottom - w->windowRect.top - caption);
}

// Resizes the client pixels, keeping what overlaps the old picture.
static void WINDOW_ResizePixels(WND* w, int width, int height) {
    if (width == w->clientWidth && height == w->clientHeight && !w->pixels.empty()) return;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    int keepW = std::min(width, w->clientWidth), keepH = std::min(height, w->clientHeight);
    for (int y = 0; y < keepH; y++)
        std::memcpy(&pixels[size_t(y) * width], &w->pixels[size_t(y) * w->clientWidth],
                    size_t(keepW) * 4);
    w->pixels.swap(pixels);
    w->clientWidth = width;
    w->clientHeight = height;
}

void WIN_ScreenSize(int* width, int* height) {
    SDL_Rect r{0, 0, 1024, 768};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &r) != 0) r = {0, 0, 1024, 768};
    *width = r.w;
    *height = r.h;
}

// CW_USEDEFAULT, as Win32 gives it to overlapped windows: a place and a size of its choosing
// (here an eighth of the screen in from its top-left, three quarters of it in size); popups and
// children get 0.
static void WINDOW_Defaults(DWORD style, int* x, int* y, int* width, int* height) {
    bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    int screenW, screenH;
    WIN_ScreenSize(&screenW, &screenH);
    if (*x == CW_USEDEFAULT) {
        *x = overlapped ? screenW / 8 : 0;
        *y = overlapped ? screenH / 8 : 0;
    }
    if (*width == CW_USEDEFAULT) {
        *width = overlapped ? screenW * 3 / 4 : 0;
        *height = overlapped ? screenH * 3 / 4 : 0;
    }
}

// Sizes are kept within 8192 pixels a side (SDL takes no window above 16384), which bounds the
// memory a window's pixels take: a 65535 by 65535 picture would ask for 16 GiB. None is smaller
// than nothing. Windows larger than the screen are otherwise made as asked, partly off it.
static void WINDOW_LimitSize(int* width, int* height) {
    *width = std::clamp(*width, 0, kLargestSide);
    *height = std::clamp(*height, 0, kLargestSide);
}

// ---------------------------------------------------------------------------------------------
// The SDL window

static Uint32 WINDOW_SdlFlags(const WND* w) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!WINDOW_HasCaption(w)) flags |= SDL_WINDOW_BORDERLESS;
    // A captionless tool popup is a menu: a window of its own, kept above the others, not in the
    // task bar.
    if ((w->style & WS_POPUP) && !WINDOW_HasCaption(w) && (w->exStyle & WS_EX_TOOLWINDOW))
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

static bool WINDOW_CreateSdl(WND* w) {
    POINT origin = WIN_ClientOrigin(w);
    w->sdl = SDL_CreateWindow("", origin.x, origin.y, std::max(1, w->clientWidth),
                              std::max(1, w->clientHeight), WINDOW_SdlFlags(w));
    if (!w->sdl) {
        PLATFORM_Warn("cannot create a window: %s", SDL_GetError());
        return false;
    }
    if (w->cls->cls.hIcon) CURSOR_SetWindowIcon(w->sdl, w->cls->cls.hIcon);
    return true;
}

static void WINDOW_SdlSetTitle(WND* w) {
    if (w->sdl) SDL_SetWindowTitle(w->sdl, CP_ToUtf8(w->title.c_str()).c_str());
}

// The start-up benchmark sets INIMENU_EXIT_AFTER_FIRST_PRESENT=1: the process then ends with
// status 0 right after the first picture of a top-level window has reached the screen.
static void WINDOW_ExitAfterFirstPresent(void) {
    if (WINDOW_exitAfterPresent < 0) {
        const char* value = std::getenv("INIMENU_EXIT_AFTER_FIRST_PRESENT");
        WINDOW_exitAfterPresent = value && !std::strcmp(value, "1");
    }
    if (WINDOW_exitAfterPresent) std::_Exit(0);
}

// The changed part of the client pixels goes to the SDL window surface, converted to its format
// (the surface is fetched on every present, so a resized window gets its new one). Hidden and
// minimised windows keep their changes until they are shown.
void WIN_Present(WND* window) {
    if (!window || !window->dirtyAny || !window->sdl || !window->visible || window->minimized)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface) return;
    RECT d = window->dirty;
    d.left = std::max<LONG>(d.left, 0);
    d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>({d.right, window->clientWidth, surface->w});
    d.bottom = std::min<LONG>({d.bottom, window->clientHeight, surface->h});
    window->dirtyAny = false;
    if (d.right <= d.left || d.bottom <= d.top) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const uint32_t* src = &window->pixels[size_t(d.top) * window->clientWidth + d.left];
    auto* dst = static_cast<uint8_t*>(surface->pixels) + size_t(d.top) * surface->pitch +
                size_t(d.left) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(d.right - d.left, d.bottom - d.top, SDL_PIXELFORMAT_RGB888, src,
                      window->clientWidth * 4, surface->format->format, dst, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect r{d.left, d.top, d.right - d.left, d.bottom - d.top};
    SDL_UpdateWindowSurfaceRects(window->sdl, &r, 1);
    WINDOW_ExitAfterFirstPresent();
}

static void WINDOW_DirtyAll(WND* w) {
    w->dirty = {0, 0, w->clientWidth, w->clientHeight};
    w->dirtyAny = w->clientWidth > 0 && w->clientHeight > 0;
}

// WM_MOVE's position: the client area's, in screen coordinates (a child's in its parent's client).
static LPARAM WINDOW_MoveParam(WND* w) {
    POINT p = w->parent ? POINT{w->windowRect.left, w->windowRect.top} : WIN_ClientOrigin(w);
    return MAKELPARAM(p.x, p.y);
}

// ---------------------------------------------------------------------------------------------
// Creation

static void WINDOW_Free(WND* w);

static WND* WINDOW_NewRecord(WNDCLASSOBJ* c, DWORD exStyle, DWORD style, WND* parent,
                             HMENU menu, HINSTANCE instance) {
    auto* w = new WND;
    OBJ_Register(&w->hdr, OBJ_WINDOW);
    w->cls = c;
    w->proc = c->cls.lpfnWndProc;
    // Win32 gives every overlapped window a caption.
    if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->enabled = !(style & WS_DISABLED);
    if (style & WS_CHILD) {
        w->parent = parent;
        w->menuId = menu;
    } else {
        w->owner = WIN_TopLevel(parent);
    }
    WINDOW_all.push_back(w);
    return w;
}

// The creation messages: WM_NCCREATE (FALSE: only WM_NCDESTROY follows), then WM_CREATE (-1
// destroys the window: WM_DESTROY and WM_NCDESTROY), then the first WM_SIZE and WM_MOVE. False
// when the window is gone.
static bool WINDOW_SendCreate(WND* w, CREATESTRUCTA* cs) {
    HWND handle = WIN_Handle(w);
    if (!WINDOW_Send(w, WM_NCCREATE, 0, LPARAM(cs))) {
        if (!IsWindow(handle) || w->destroying) return false;
        w->destroying = true;
        WINDOW_Send(w, WM_NCDESTROY);
        if (IsWindow(handle)) WINDOW_Free(w);
        return false;
    }
    if (!IsWindow(handle)) return false;
    if (WINDOW_Send(w, WM_CREATE, 0, LPARAM(cs)) == -1) {
        if (IsWindow(handle)) DestroyWindow(handle);
        return false;
    }
    if (!IsWindow(handle)) return false;
    WINDOW_Send(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
    WINDOW_Send(w, WM_MOVE, 0, WINDOW_MoveParam(w));
    return IsWindow(handle);
}

// CreateWindowExA: as Win32 for the class, the styles and the messages sent inside the call.
// The SDL window of a top-level window is made hidden (no OpenGL); WS_VISIBLE shows it at the end.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WNDCLASSOBJ* c = className ? WINDOW_FindClass(className) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WND* parentWnd = parent ? WINDOW_Checked(parent) : nullptr;
    if (parent && !parentWnd) return nullptr;
    if ((style & WS_CHILD) && !parentWnd) {
        SetLastError(kErrorTopLevelChild);
        return nullptr;
    }
    WINDOW_Defaults(style, &x, &y, &width, &height);
    WND* w = WINDOW_NewRecord(c, exStyle, style, parentWnd, menu, instance);
    WINDOW_LimitSize(&width, &height);
    w->windowRect = {x, y, x + width, y + height};
    int cw, ch;
    WINDOW_ClientSize(w, &cw, &ch);
    WINDOW_ResizePixels(w, cw, ch);
    if (!w->parent && !WINDOW_CreateSdl(w)) {
        WINDOW_Free(w);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, LONG(style),
                     windowName, IS_INTRESOURCE(className) ? nullptr : className, exStyle};
    HWND handle = WIN_Handle(w);
    if (!WINDOW_SendCreate(w, &cs)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Destruction

// Without a window manager the keyboard focus of a destroyed SDL window goes nowhere; it goes
// back to the active window (with one, the manager has done so already).
static void WINDOW_RefocusActive(void) {
    WND* a = WINDOW_active;
    if (a && a->sdl && a->visible && !a->minimized) SDL_SetWindowInputFocus(a->sdl);
}

static void WINDOW_Free(WND* w) {
    MSG_WindowGone(w);
    DC_WindowGone(w);
    MENU_WindowGone(w);
    if (w->sdl) {
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
        if (WINDOW_active != w) WINDOW_RefocusActive();
    }
    std::erase(WINDOW_all, w);
    std::vector<uint32_t>().swap(w->pixels);
    OBJ_Unregister(&w->hdr);
    if (w->callDepth == 0) delete w;
}

// WM_DESTROY to the window, then its children destroyed the same way, then WM_NCDESTROY, as
// Win32 orders them.
static void WINDOW_DestroyTree(WND* w) {
    WINDOW_Send(w, WM_DESTROY);
    std::vector<HWND> children;
    for (WND* c : WINDOW_all)
        if (c->parent == w) children.push_back(WIN_Handle(c));
    for (HWND h : children) {
        WND* c = WIN_FromHandle(h);
        if (!c || c->destroying) continue;
        c->destroying = true;
        WINDOW_DestroyTree(c);
    }
    WINDOW_Send(w, WM_NCDESTROY);
    WINDOW_Free(w);
}

// What the rest of the program must let go of before a window goes: the windows it owns, the
// activation (to its owner when that can take it), the focus and the capture.
static void WINDOW_LetGo(WND* w) {
    std::vector<HWND> owned;
    for (WND* o : WINDOW_all)
        if (o->owner == w) owned.push_back(WIN_Handle(o));
    for (HWND o : owned) DestroyWindow(o);
    if (w->sdl) SDL_HideWindow(w->sdl);
    if (WINDOW_active == w) {
        WND* next = w->owner && w->owner->visible && w->owner->enabled ? w->owner : nullptr;
        WIN_Activate(next, WA_ACTIVE, false);
    }
    if (WINDOW_focus && WINDOW_IsDescendant(WINDOW_focus, w)) WINDOW_focus = nullptr;
    WND* capture = WIN_FromHandle(GetCapture());
    if (capture && WINDOW_IsDescendant(capture, w)) ReleaseCapture();
}

// DestroyWindow: owned windows first, then WM_DESTROY and WM_NCDESTROY exactly once each (a
// second call during the destruction returns TRUE and does nothing). The handle is dead after.
BOOL WINAPI DestroyWindow(HWND window) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    w->visible = false;
    WINDOW_LetGo(w);
    if (!WINDOW_Alive(w)) return TRUE;
    WINDOW_DestroyTree(w);
    return TRUE;
}

// IsWindow: TRUE while the handle names a live window (a destroyed one's handle is refused).
BOOL WINAPI IsWindow(HWND window) { return WIN_FromHandle(window) != nullptr; }

void WIN_Shutdown(void) {
    std::vector<HWND> all;
    for (WND* w : WINDOW_all)
        if (!w->parent) all.push_back(WIN_Handle(w));
    for (HWND h : all) DestroyWindow(h);
    for (WND* w : std::vector<WND*>(WINDOW_all)) WINDOW_Free(w);
    for (WNDCLASSOBJ* c : WINDOW_classes) delete c;
    WINDOW_classes.clear();
    WINDOW_nextAtom = kFirstAtom;
    WINDOW_active = WINDOW_focus = nullptr;
    WINDOW_exitAfterPresent = -1;
}

// ---------------------------------------------------------------------------------------------
// Activation and focus

static void WINDOW_SetFocusTo(WND* w) {
    WND* old = WINDOW_focus;
    if (old == w) return;
    WINDOW_focus = w;
    if (WINDOW_Alive(old)) WINDOW_Send(old, WM_KILLFOCUS, WPARAM(w ? WIN_Handle(w) : nullptr));
    if (WINDOW_Alive(w) && WINDOW_focus == w)
        WINDOW_Send(w, WM_SETFOCUS, WPARAM(WINDOW_Alive(old) ? WIN_Handle(old) : nullptr));
}

static void WINDOW_SendActivateApp(bool active) {
    std::vector<HWND> tops;
    for (WND* w : WINDOW_all)
        if (!w->parent) tops.push_back(WIN_Handle(w));
    for (HWND h : tops) SendMessageA(h, WM_ACTIVATEAPP, active, 0);
}

// The desktop's side of an activation asked for by the program: the SDL window raised and given
// the keyboard, also when it is already the active one (a message box or zenity that was in front
// took the keyboard with it, and without a window manager nothing gives it back).
static void WINDOW_Raise(WND* w) {
    if (!w || !w->sdl || !w->visible || w->minimized) return;
    SDL_RaiseWindow(w->sdl);
    SDL_SetWindowInputFocus(w->sdl);
}

void WIN_Activate(WND* window, int how, bool fromDesktop) {
    window = WIN_TopLevel(window);
    WND* old = WINDOW_active;
    if (old == window) {
        if (!fromDesktop) WINDOW_Raise(window);
        return;
    }
    WINDOW_active = window;
    HWND oldH = old ? WIN_Handle(old) : nullptr, newH = window ? WIN_Handle(window) : nullptr;
    if (WINDOW_Alive(old))
        SendMessageA(oldH, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized), LPARAM(newH));
    if (WINDOW_focus && WIN_TopLevel(WINDOW_focus) != window) WINDOW_SetFocusTo(nullptr);
    if (!old || !window) WINDOW_SendActivateApp(window != nullptr);
    if (!WINDOW_Alive(window) || WINDOW_active != window) return;
    if (!fromDesktop) WINDOW_Raise(window);
    SendMessageA(newH, WM_ACTIVATE, MAKEWPARAM(how, window->minimized), LPARAM(oldH));
}

// GetActiveWindow: the program's active top-level window; NULL while another program's is.
HWND WINAPI GetActiveWindow(void) { return WINDOW_active ? WIN_Handle(WINDOW_active) : nullptr; }

// SetActiveWindow: for the program's own top-level windows (a child activates its top-level
// window); returns the window that was active.
HWND WINAPI SetActiveWindow(HWND window) {
    WND* w = WINDOW_Checked(window);
    if (!w) return nullptr;
    HWND previous = GetActiveWindow();
    WIN_Activate(w, WA_ACTIVE, false);
    return previous;
}

// GetFocus: the window with the keyboard focus; NULL while another program is active.
HWND WINAPI GetFocus(void) { return WINDOW_focus ? WIN_Handle(WINDOW_focus) : nullptr; }

// SetFocus: WM_KILLFOCUS to the window losing the focus, WM_SETFOCUS to the one getting it; its
// top-level window is activated first when it is not active. NULL takes the focus away. A
// disabled window cannot take it.
HWND WINAPI SetFocus(HWND window) {
    HWND previous = GetFocus();
    if (!window) {
        WINDOW_SetFocusTo(nullptr);
        return previous;
    }
    WND* w = WINDOW_Checked(window);
    if (!w || !w->enabled) return nullptr;
    if (WIN_TopLevel(w) != WINDOW_active) {
        WIN_Activate(w, WA_ACTIVE, false);
        if (!WINDOW_Alive(w)) return nullptr;
    }
    WINDOW_SetFocusTo(w);
    return previous;
}

// EnableWindow: the result is non-zero when the window was disabled before. A window being
// disabled loses the focus; WM_ENABLE tells the change.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    bool wasDisabled = !w->enabled;
    if (w->enabled == bool(enable)) return wasDisabled;
    w->enabled = enable;
    if (!enable) {
        w->style |= WS_DISABLED;
        if (WINDOW_focus && WINDOW_IsDescendant(WINDOW_focus, w)) WINDOW_SetFocusTo(nullptr);
    } else {
        w->style &= ~WS_DISABLED;
    }
    WINDOW_Send(w, WM_ENABLE, enable, 0);
    return wasDisabled;
}

// IsWindowEnabled: FALSE for a disabled window and for a bad handle, as on Win32.
BOOL WINAPI IsWindowEnabled(HWND window) {
    WND* w = WIN_FromHandle(window);
    return w && w->enabled;
}

// ---------------------------------------------------------------------------------------------
// Visibility

static bool WINDOW_Show(WND* w, int command) {
    bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                    command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    bool minimize = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE ||
                    command == SW_SHOWMINNOACTIVE;
    HWND handle = WIN_Handle(w);
    if (!w->visible) {
        WINDOW_Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!WINDOW_Alive(w)) return false;
        w->visible = true;
        w->style |= WS_VISIBLE;
        InvalidateRect(handle, nullptr, TRUE);
        WINDOW_DirtyAll(w);
        if (w->sdl) SDL_ShowWindow(w->sdl);
    }
    if (minimize != w->minimized) {
        w->minimized = minimize;
        if (w->sdl) minimize ? SDL_MinimizeWindow(w->sdl) : SDL_RestoreWindow(w->sdl);
        if (!minimize) InvalidateRect(handle, nullptr, TRUE);
    }
    if (!w->parent && activate) WIN_Activate(w, WA_ACTIVE, false);
    // Minimising makes the next window active; here that is another program's.
    if (!w->parent && minimize && !activate && WINDOW_active == w) WIN_Activate(nullptr, 0, false);
    return true;
}

static void WINDOW_Hide(WND* w) {
    WINDOW_Send(w, WM_SHOWWINDOW, FALSE, 0);
    if (!WINDOW_Alive(w)) return;
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    if (w->sdl) SDL_HideWindow(w->sdl);
    if (w->parent) InvalidateRect(WIN_Handle(w->parent), nullptr, TRUE);
    if (WINDOW_active == w) {
        WND* next = w->owner && w->owner->visible && w->owner->enabled ? w->owner : nullptr;
        WIN_Activate(next, WA_ACTIVE, false);
    }
    if (WINDOW_focus && WINDOW_IsDescendant(WINDOW_focus, w)) WINDOW_SetFocusTo(nullptr);
}

// ShowWindow: returns non-zero when the window was visible before. Showing activates a top-level
// window as Win32 does, except for the NOACTIVATE/NA commands; SW_MINIMIZE minimises and gives
// the activation away; SW_HIDE hides (and gives it to the owner).
BOOL WINAPI ShowWindow(HWND window, int command) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    bool wasVisible = w->visible;
    if (command == SW_HIDE) {
        if (wasVisible) WINDOW_Hide(w);
    } else {
        WINDOW_Show(w, command);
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

void WIN_DesktopMinimized(WND* window, bool minimized) {
    if (window->minimized == minimized) return;
    window->minimized = minimized;
    if (!minimized) {
        InvalidateRect(WIN_Handle(window), nullptr, TRUE);
        WINDOW_DirtyAll(window);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting bookkeeping: the update region is kept as its bounding rectangle.

// InvalidateRect: adds the rectangle (all of the client for NULL) to the update region. A child
// is drawn by its parent, so its invalid part goes to the parent; NULL for the window means every
// top-level window.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        std::vector<HWND> tops;
        for (WND* w : WINDOW_all)
            if (!w->parent) tops.push_back(WIN_Handle(w));
        for (HWND h : tops) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    RECT r = rect ? *rect : RECT{0, 0, w->clientWidth, w->clientHeight};
    r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
         std::min<LONG>(r.right, w->clientWidth), std::min<LONG>(r.bottom, w->clientHeight)};
    if (w->parent) {
        RECT p{r.left + w->windowRect.left, r.top + w->windowRect.top,
               r.right + w->windowRect.left, r.bottom + w->windowRect.top};
        return InvalidateRect(WIN_Handle(w->parent), &p, erase);
    }
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    if (!w->updateAny) {
        w->update = r;
    } else {
        w->update = {std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    }
    w->updateAny = true;
    if (erase) w->erasePending = true;
    return TRUE;
}

// ValidateRect: NULL, or a rectangle that covers the whole update region, empties it; a smaller
// one leaves the bounding rectangle as it is.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    const RECT& u = w->update;
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right &&
                  rect->bottom >= u.bottom)) {
        w->updateAny = false;
        w->erasePending = false;
    }
    return TRUE;
}

// UpdateWindow: sends WM_PAINT at once when the visible window's update region is not empty.
BOOL WINAPI UpdateWindow(HWND window) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    if (w->updateAny && IsWindowVisible(window) && !w->minimized) WINDOW_Send(w, WM_PAINT);
    return TRUE;
}

// BeginPaint: takes the update region (rcPaint its bounding rectangle), sends WM_ERASEBKGND when
// an invalidation asked for it, and validates. Drawing is not clipped to the update region.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WND* w = WINDOW_Checked(window);
    if (!w || !paint) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    paint->rcPaint = w->updateAny ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->erasePending;
    w->updateAny = false;
    w->erasePending = false;
    paint->hdc = GetDC(window);
    if (paint->hdc && erase)
        paint->fErase = !SendMessageA(window, WM_ERASEBKGND, WPARAM(paint->hdc), 0);
    return paint->hdc;
}

// EndPaint: releases BeginPaint's device context (which shows what was drawn).
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Size, position and text

// MoveWindow: a new outer rectangle; the client area and its pixels follow (what overlaps is
// kept); WM_MOVE and WM_SIZE tell the change; repaint invalidates the whole client area.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    WND* w = WINDOW_Checked(window);
    if (!w) return FALSE;
    RECT old = w->windowRect;
    WINDOW_LimitSize(&width, &height);
    w->windowRect = {x, y, x + width, y + height};
    int cw, ch;
    WINDOW_ClientSize(w, &cw, &ch);
    bool resized = cw != w->clientWidth || ch != w->clientHeight;
    WINDOW_ResizePixels(w, cw, ch);
    if (w->sdl) {
        POINT origin = WIN_ClientOrigin(w);
        SDL_SetWindowPosition(w->sdl, origin.x, origin.y);
        if (resized) SDL_SetWindowSize(w->sdl, std::max(1, cw), std::max(1, ch));
    }
    if (resized) {
        w->update = {std::min<LONG>(w->update.left, cw), std::min<LONG>(w->update.top, ch),
                     std::min<LONG>(w->update.right, cw), std::min<LONG>(w->update.bottom, ch)};
        WINDOW_DirtyAll(w);
    }
    if (old.left != x || old.top != y) WINDOW_Send(w, WM_MOVE, 0, WINDOW_MoveParam(w));
    if (resized && WINDOW_Alive(w)) WINDOW_Send(w, WM_SIZE, 0, MAKELPARAM(cw, ch));
    if (!WINDOW_Alive(w)) return TRUE;
    if (repaint) InvalidateRect(window, nullptr, TRUE);
    if (w->parent && repaint) InvalidateRect(WIN_Handle(w->parent), nullptr, TRUE);
    return TRUE;
}

void WIN_DesktopMoved(WND* window, int clientX, int clientY) {
    int caption = WINDOW_HasCaption(window) ? kCaptionHeight : 0;
    RECT& r = window->windowRect;
    int dx = clientX - r.left, dy = clientY - caption - r.top;
    if (!dx && !dy) return;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    WINDOW_Send(window, WM_MOVE, 0, WINDOW_MoveParam(window));
}

// GetWindowRect: the outer rectangle in screen coordinates, also for a child.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    WND* w = WINDOW_Checked(window);
    if (!w || !rect) return FALSE;
    *rect = w->windowRect;
    if (w->parent) {
        POINT o = WIN_ClientOrigin(w->parent);
        *rect = {rect->left + o.x, rect->top + o.y, rect->right + o.x, rect->bottom + o.y};
    }
    return TRUE;
}

// GetClientRect: (0, 0, width, height) of the client area.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    WND* w = WINDOW_Checked(window);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

// The SDL window shows the title in UTF-8; a child's parent draws its text again.
void WIN_SetText(WND* w, const char* text) {
    w->title = text ? text : "";
    WINDOW_SdlSetTitle(w);
    if (w->parent) InvalidateRect(WIN_Handle(w), nullptr, TRUE);
}

// SetWindowTextA and GetWindowTextA go through WM_SETTEXT and WM_GETTEXT, as for a window of the
// calling process on Win32.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (!WINDOW_Checked(window)) return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, LPARAM(text)) != 0;
}

// GetWindowTextA: the text cut to the buffer; the number of characters copied.
int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (!WINDOW_Checked(window) || !buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return int(SendMessageA(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}
