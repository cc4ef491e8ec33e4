// Window records and classes: RegisterClassA and UnregisterClassA, CreateWindowExA and
// DestroyWindow with the messages Win32 sends inside them, the life of a window's record, its SDL
// window, and its text.
//
// Every top-level window has an SDL window of its own showing exactly its client area (winpos.cpp
// places it). Child windows (the controls of dialogs) have no SDL window: their parent draws them.
#include "linux/internal.h"

#include <SDL.h>

#include <algorithm>
#include <strings.h>

constexpr ATOM kFirstAtom = 0xC000;  // Win32's string atoms start here
constexpr DWORD kErrorTopLevelChild = 1406;  // ERROR_TLW_WITH_WSCHILD

// The family's state. Never destroyed: what a program leaves alive at exit stays reachable (and
// usable by calls made while static objects are being destroyed).
struct WINDOW_STATE {
    std::vector<WNDCLASSOBJ*> classes;
    std::vector<WND*> all;  // every live window, in creation order
    ATOM nextAtom = kFirstAtom;
};
static WINDOW_STATE& WINDOW_state = *new WINDOW_STATE;

// ---------------------------------------------------------------------------------------------
// Records and lookups

WND* WIN_FromHandle(HWND window) {
    return reinterpret_cast<WND*>(OBJ_Check(window, OBJ_WINDOW));
}

WND* WIN_Checked(HWND window) {
    WND* w = WIN_FromHandle(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Safe for a record that may have been freed: the registry is asked before the record is read.
bool WIN_Alive(const WND* window) { return OBJ_Check(window, OBJ_WINDOW) != nullptr; }

const std::vector<WND*>& WIN_All(void) { return WINDOW_state.all; }

WND* WIN_FromSdlId(uint32_t id) {
    if (id == 0) return nullptr;
    for (WND* w : WINDOW_state.all)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
    return nullptr;
}

WND* WIN_TopLevel(WND* window) {
    while (window && window->parent) window = window->parent;
    return window;
}

bool WIN_IsDescendant(const WND* window, const WND* ancestor) {
    for (; window; window = window->parent)
        if (window == ancestor) return true;
    return false;
}

LRESULT WIN_CallProc(WND* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OBJ_Check(window, OBJ_WINDOW) || !window->proc) return 0;
    window->callDepth++;
    LRESULT result = window->proc(WIN_Handle(window), message, wParam, lParam);
    if (--window->callDepth == 0 && window->hdr.magic != OBJ_MAGIC) delete window;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Classes

static WNDCLASSOBJ* WINDOW_FindClass(LPCSTR name) {
    for (WNDCLASSOBJ* c : WINDOW_state.classes) {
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
    c->atom = WINDOW_state.nextAtom++;
    WINDOW_state.classes.push_back(c);
    return c->atom;
}

// UnregisterClassA: fails while a window of the class exists, as Win32 does.
BOOL WINAPI UnregisterClassA(LPCSTR className, [[maybe_unused]] HINSTANCE instance) {
    WNDCLASSOBJ* c = className ? WINDOW_FindClass(className) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    for (WND* w : WINDOW_state.all)
        if (w->cls == c && w->hdr.magic == OBJ_MAGIC) return FALSE;
    std::erase(WINDOW_state.classes, c);
    delete c;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The SDL window

static Uint32 WINDOW_SdlFlags(const WND* w) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!WINPOS_HasCaption(w)) flags |= SDL_WINDOW_BORDERLESS;
    // A captionless tool popup is a menu: a window of its own, kept above the others, not in the
    // task bar.
    if ((w->style & WS_POPUP) && !WINPOS_HasCaption(w) && (w->exStyle & WS_EX_TOOLWINDOW))
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

static bool WINDOW_CreateSdl(WND* w) {
    POINT origin = WINPOS_DevicePoint(WINPOS_ClientOrigin(w), w->scale);
    w->sdl = SDL_CreateWindow("", origin.x, origin.y, std::max(1, w->deviceWidth),
                              std::max(1, w->deviceHeight), WINDOW_SdlFlags(w));
    if (!w->sdl) {
        PLATFORM_Warn("cannot create a window: %s", SDL_GetError());
        return false;
    }
    if (w->cls->cls.hIcon) CURSOR_SetWindowIcon(w->sdl, w->cls->cls.hIcon);
    return true;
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
    WINDOW_state.all.push_back(w);
    return w;
}

// The creation messages: WM_NCCREATE (FALSE: only WM_NCDESTROY follows), then WM_CREATE (-1
// destroys the window: WM_DESTROY and WM_NCDESTROY), then the first WM_SIZE and WM_MOVE. False
// when the window is gone.
static bool WINDOW_SendCreate(WND* w, CREATESTRUCTA* cs) {
    HWND handle = WIN_Handle(w);
    if (!WIN_CallProc(w, WM_NCCREATE, 0, LPARAM(cs))) {
        if (!IsWindow(handle) || w->destroying) return false;
        w->destroying = true;
        WIN_CallProc(w, WM_NCDESTROY);
        if (IsWindow(handle)) WINDOW_Free(w);
        return false;
    }
    if (!IsWindow(handle)) return false;
    if (WIN_CallProc(w, WM_CREATE, 0, LPARAM(cs)) == -1) {
        if (IsWindow(handle)) DestroyWindow(handle);
        return false;
    }
    if (!IsWindow(handle)) return false;
    WIN_CallProc(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
    WIN_CallProc(w, WM_MOVE, 0, WINPOS_MoveParam(w));
    return IsWindow(handle);
}

// CreateWindowExA: as Win32 for the class, the styles and the messages sent inside the call.
// The SDL window of a top-level window is made hidden (no OpenGL); WS_VISIBLE shows it at the end.
// A top-level window takes the drawing scale in use, lowered first when the window would not fit
// the screen at the environment's factor (WINPOS_Fit, which may move it to keep its centre).
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WNDCLASSOBJ* c = className ? WINDOW_FindClass(className) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WND* parentWnd = parent ? WIN_Checked(parent) : nullptr;
    if (parent && !parentWnd) return nullptr;
    if ((style & WS_CHILD) && !parentWnd) {
        SetLastError(kErrorTopLevelChild);
        return nullptr;
    }
    WINPOS_Defaults(style, &x, &y, &width, &height);
    WND* w = WINDOW_NewRecord(c, exStyle, style, parentWnd, menu, instance);
    int scale = w->parent ? SCALE_ONE : WINPOS_Fit(&x, &y, width, height);
    WINPOS_SetRect(w, x, y, width, height, scale);
    if (!w->parent && !WINDOW_CreateSdl(w)) {
        WINDOW_Free(w);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const RECT& r = w->windowRect;  // the size as it was limited
    CREATESTRUCTA cs{param, instance, menu, parent, r.bottom - r.top, r.right - r.left, y, x,
                     LONG(style), windowName, IS_INTRESOURCE(className) ? nullptr : className,
                     exStyle};
    HWND handle = WIN_Handle(w);
    if (!WINDOW_SendCreate(w, &cs)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Destruction

static void WINDOW_Free(WND* w) {
    MSG_WindowGone(w);
    DC_WindowGone(w);
    MENU_WindowGone(w);
    if (w->sdl) {
        SDL_DestroyWindow(w->sdl);
        w->sdl = nullptr;
        FOCUS_SdlWindowGone(w);
    }
    std::erase(WINDOW_state.all, w);
    std::vector<uint32_t>().swap(w->pixels);
    OBJ_Unregister(&w->hdr);
    if (w->callDepth == 0) delete w;
}

// WM_DESTROY to the window, then its children destroyed the same way, then WM_NCDESTROY, as
// Win32 orders them.
static void WINDOW_DestroyTree(WND* w) {
    WIN_CallProc(w, WM_DESTROY);
    std::vector<HWND> children;
    for (WND* c : WINDOW_state.all)
        if (c->parent == w) children.push_back(WIN_Handle(c));
    for (HWND h : children) {
        WND* c = WIN_FromHandle(h);
        if (!c || c->destroying) continue;
        c->destroying = true;
        WINDOW_DestroyTree(c);
    }
    WIN_CallProc(w, WM_NCDESTROY);
    WINDOW_Free(w);
}

// What the rest of the program must let go of before a window goes: the windows it owns, the
// activation and the focus, and the capture.
static void WINDOW_LetGo(WND* w) {
    std::vector<HWND> owned;
    for (WND* o : WINDOW_state.all)
        if (o->owner == w) owned.push_back(WIN_Handle(o));
    for (HWND o : owned) DestroyWindow(o);
    if (w->sdl) SDL_HideWindow(w->sdl);
    FOCUS_WindowLeaving(w, true);
    WND* capture = WIN_FromHandle(GetCapture());
    if (capture && WIN_IsDescendant(capture, w)) ReleaseCapture();
}

// DestroyWindow: owned windows first, then WM_DESTROY and WM_NCDESTROY exactly once each (a
// second call during the destruction returns TRUE and does nothing). The handle is dead after.
BOOL WINAPI DestroyWindow(HWND window) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    w->visible = false;
    WINDOW_LetGo(w);
    if (!WIN_Alive(w)) return TRUE;
    WINDOW_DestroyTree(w);
    return TRUE;
}

// IsWindow: TRUE while the handle names a live window (a destroyed one's handle is refused).
BOOL WINAPI IsWindow(HWND window) { return WIN_FromHandle(window) != nullptr; }

void WIN_Shutdown(void) {
    std::vector<HWND> all;
    for (WND* w : WINDOW_state.all)
        if (!w->parent) all.push_back(WIN_Handle(w));
    for (HWND h : all) DestroyWindow(h);
    for (WND* w : std::vector<WND*>(WINDOW_state.all)) WINDOW_Free(w);
    for (WNDCLASSOBJ* c : WINDOW_state.classes) delete c;
    WINDOW_state = {};
}

// ---------------------------------------------------------------------------------------------
// Text

// The SDL window shows the title in UTF-8; a child's parent draws its text again.
void WIN_SetText(WND* window, const char* text) {
    window->title = text ? text : "";
    if (window->sdl) SDL_SetWindowTitle(window->sdl, CP_ToUtf8(window->title.c_str()).c_str());
    if (window->parent) InvalidateRect(WIN_Handle(window), nullptr, TRUE);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, WIN_Handle(window), OBJID_WINDOW, CHILDID_SELF);
}

// SetWindowTextA and GetWindowTextA go through WM_SETTEXT and WM_GETTEXT, as for a window of the
// calling process on Win32.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (!WIN_Checked(window)) return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, LPARAM(text)) != 0;
}

// GetWindowTextA: the text cut to the buffer; the number of characters copied.
int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (!WIN_Checked(window) || !buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return int(SendMessageA(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}
