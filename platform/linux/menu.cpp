// The system menu: GetSystemMenu, AppendMenuA, and the popup that shows it.
//
// The popup is a borderless window of its own (mapped, so that tools driving the screen reach
// it), owned by the window, never activated, drawn with GDI in the System font. It runs a modal
// loop that holds the capture: the item under the pointer or chosen with Up and Down is
// highlighted; a click or Return on an enabled item posts WM_SYSCOMMAND with its id to the
// window; Esc, Alt, F10, a click outside or the activation moving elsewhere closes it.
#include "linux/internal.h"

#include <algorithm>
#include <cctype>

constexpr DWORD kErrorInvalidMenuHandle = 1401;  // ERROR_INVALID_MENU_HANDLE
constexpr LRESULT kNoActivate = 3;               // MA_NOACTIVATE
constexpr int kVkF10 = 0x79;
constexpr const char* kPopupClass = "#32768";  // Win32's name of the menu window class

// Layout in pixels.
constexpr int kFrame = 3;         // border and padding around the items
constexpr int kTextLeft = 20;     // room for a check mark, as Win32 leaves it
constexpr int kAccelGap = 24;     // between the text and the accelerator column
constexpr int kRightMargin = 16;  // room for a submenu arrow
constexpr int kSeparatorHeight = 8;

// Win32's standard entries of a window menu. Restore, Minimize and Maximize are there when the
// window has a minimise or maximise box, Size when it has a sizing border too or one of those.
struct MENU_STANDARD {
    UINT_PTR id;  // 0: a separator
    const char* text;
};

static const MENU_STANDARD MENU_standard[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"},
};

static bool MENU_StandardWanted(const WND* w, UINT_PTR id) {
    bool boxes = (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    if (id == SC_RESTORE || id == SC_MINIMIZE || id == SC_MAXIMIZE) return boxes;
    if (id == SC_SIZE) return boxes || (w->style & WS_THICKFRAME);
    return true;
}

// Greyed as Win32 greys the standard entries for the window's state and style.
static bool MENU_Grayed(const WND* w, const SYSMENU_ITEM& item) {
    if (item.flags & (MF_GRAYED | MF_DISABLED)) return true;
    switch (item.id) {
        case SC_RESTORE: return !w->minimized;
        case SC_MINIMIZE: return w->minimized || !(w->style & WS_MINIMIZEBOX);
        case SC_MAXIMIZE: return !(w->style & WS_MAXIMIZEBOX);
        case SC_SIZE: return w->minimized || !(w->style & WS_THICKFRAME);
        default: return false;
    }
}

static MENUOBJ* MENU_NewStandard(WND* w) {
    auto* m = new MENUOBJ;
    OBJ_Register(&m->hdr, OBJ_MENU);
    m->owner = w;
    for (const MENU_STANDARD& s : MENU_standard) {
        if (!s.text) {
            m->items.push_back({MF_SEPARATOR, 0, ""});
        } else if (MENU_StandardWanted(w, s.id)) {
            m->items.push_back({MF_STRING, s.id, s.text});
        }
    }
    return m;
}

void MENU_WindowGone(WND* window) {
    if (!window->systemMenu) return;
    OBJ_Unregister(&window->systemMenu->hdr);
    delete window->systemMenu;
    window->systemMenu = nullptr;
}

// GetSystemMenu: FALSE gives the window's own copy of its window menu, made from the standard
// entries on first use; TRUE drops that copy (the standard menu is in use again) and gives NULL.
// A window without WS_SYSMENU has none.
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
    WND* w = WIN_FromHandle(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!(w->style & WS_SYSMENU)) return nullptr;
    if (revert) {
        MENU_WindowGone(w);
        return nullptr;
    }
    if (!w->systemMenu) w->systemMenu = MENU_NewStandard(w);
    return reinterpret_cast<HMENU>(w->systemMenu);
}

// AppendMenuA: MF_STRING and MF_SEPARATOR items, MF_GRAYED or MF_DISABLED; other kinds of items
// (popups, bitmaps, owner-drawn) are not provided and fail with ERROR_INVALID_PARAMETER.
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) {
    auto* m = reinterpret_cast<MENUOBJ*>(OBJ_Check(menu, OBJ_MENU));
    if (!m) {
        SetLastError(kErrorInvalidMenuHandle);
        return FALSE;
    }
    if (flags & ~UINT(MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool separator = flags & MF_SEPARATOR;
    m->items.push_back({flags, separator ? 0 : id, separator || !item ? "" : item});
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The popup

struct MENU_ENTRY {
    std::string label;  // without the '&' marks
    std::string accel;  // the part after a tab
    char mnemonic = 0;  // the character after '&', upper case
    RECT box{};
    bool separator = false;
    bool grayed = false;
    UINT_PTR id = 0;
};

struct MENU_TRACK {
    std::vector<MENU_ENTRY> entries;
    int width = 0, height = 0;
    int hot = -1;
    bool done = false;
    UINT_PTR chosen = 0;
    // Without a window manager SDL gives the shown popup the keyboard focus itself, and reports
    // the keys held then as pressed anew: the Alt of Alt+Space, still down, would close the menu
    // it has just opened. That press is the first key the popup is told of; it is let pass.
    bool altHeldAtOpening = false;
    bool popupHadKeys = false;
};

static MENU_ENTRY MENU_Entry(const WND* w, const SYSMENU_ITEM& item) {
    MENU_ENTRY e;
    e.separator = item.flags & MF_SEPARATOR;
    e.grayed = MENU_Grayed(w, item);
    e.id = item.id;
    std::string text = item.text;
    size_t tab = text.find('\t');
    if (tab != std::string::npos) {
        e.accel = text.substr(tab + 1);
        text.resize(tab);
    }
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '&' && i + 1 < text.size()) {
            i++;
            if (text[i] != '&' && !e.mnemonic) e.mnemonic = char(std::toupper(BYTE(text[i])));
        }
        e.label += text[i];
    }
    return e;
}

static int MENU_TextWidth(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Entries, their boxes and the popup's size, measured in the System font.
static void MENU_Layout(MENU_TRACK* t, const WND* w, const MENUOBJ* menu) {
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int itemHeight = tm.tmHeight + 4, textWidth = 0, accelWidth = 0, y = kFrame;
    for (const SYSMENU_ITEM& item : menu->items) {
        MENU_ENTRY e = MENU_Entry(w, item);
        int h = e.separator ? kSeparatorHeight : itemHeight;
        e.box = {kFrame, y, 0, y + h};
        y += h;
        textWidth = std::max(textWidth, MENU_TextWidth(dc, e.label));
        accelWidth = std::max(accelWidth, MENU_TextWidth(dc, e.accel));
        t->entries.push_back(e);
    }
    DeleteDC(dc);
    t->width = kFrame * 2 + kTextLeft + textWidth + (accelWidth ? kAccelGap + accelWidth : 0) +
               kRightMargin;
    t->height = y + kFrame;
    for (MENU_ENTRY& e : t->entries) e.box.right = t->width - kFrame;
}

static void MENU_Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

static void MENU_DrawEntry(HDC dc, const MENU_ENTRY& e, bool hot, int textHeight) {
    if (e.separator) {
        int mid = (e.box.top + e.box.bottom) / 2;
        MENU_Fill(dc, {e.box.left + 1, mid - 1, e.box.right - 1, mid}, RGB(128, 128, 128));
        MENU_Fill(dc, {e.box.left + 1, mid, e.box.right - 1, mid + 1}, RGB(255, 255, 255));
        return;
    }
    if (hot) MENU_Fill(dc, e.box, RGB(0, 0, 128));
    SetTextColor(dc, e.grayed ? RGB(128, 128, 128) : hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
    int top = e.box.top + (e.box.bottom - e.box.top - textHeight) / 2;
    RECT text{e.box.left + kTextLeft, top, e.box.right, e.box.bottom};
    DrawTextA(dc, e.label.c_str(), int(e.label.size()), &text, DT_SINGLELINE | DT_NOPREFIX);
    if (!e.accel.empty()) {
        RECT accel{e.box.right - kRightMargin - MENU_TextWidth(dc, e.accel), top, e.box.right,
                   e.box.bottom};
        DrawTextA(dc, e.accel.c_str(), int(e.accel.size()), &accel, DT_SINGLELINE | DT_NOPREFIX);
    }
}

// A raised grey frame, as Win32's classic menus have, and the entries.
static void MENU_Paint(HWND popup, const MENU_TRACK* t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    if (!dc || !t) {
        if (dc) EndPaint(popup, &ps);
        return;
    }
    RECT all{0, 0, t->width, t->height};
    MENU_Fill(dc, all, RGB(64, 64, 64));
    MENU_Fill(dc, {0, 0, t->width - 1, t->height - 1}, RGB(255, 255, 255));
    MENU_Fill(dc, {1, 1, t->width - 1, t->height - 1}, RGB(128, 128, 128));
    MENU_Fill(dc, {1, 1, t->width - 2, t->height - 2}, RGB(212, 208, 200));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    for (size_t i = 0; i < t->entries.size(); i++)
        MENU_DrawEntry(dc, t->entries[i], int(i) == t->hot, tm.tmHeight);
    EndPaint(popup, &ps);
}

static LRESULT CALLBACK MENU_PopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    WND* w = WIN_FromHandle(popup);
    switch (message) {
        case WM_NCCREATE:
            w->extra = reinterpret_cast<LPCREATESTRUCTA>(lParam)->lpCreateParams;
            break;
        case WM_NCDESTROY: w->extra = nullptr; return 0;
        case WM_PAINT: MENU_Paint(popup, static_cast<MENU_TRACK*>(w->extra)); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return kNoActivate;
        default: break;
    }
    return DefWindowProcA(popup, message, wParam, lParam);
}

static bool MENU_RegisterClass(void) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = MENU_PopupProc;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.lpszClassName = kPopupClass;
    return RegisterClassA(&cls) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// ---------------------------------------------------------------------------------------------
// The menu loop

static int MENU_EntryAt(const MENU_TRACK* t, POINT p) {
    for (size_t i = 0; i < t->entries.size(); i++) {
        const RECT& r = t->entries[i].box;
        if (!t->entries[i].separator && p.x >= r.left && p.x < r.right && p.y >= r.top &&
            p.y < r.bottom)
            return int(i);
    }
    return -1;
}

// The next entry that is not a separator, going round; from none, Down gives the first and Up
// the last.
static int MENU_Step(const MENU_TRACK* t, int from, int step) {
    int n = int(t->entries.size());
    int i = from >= 0 ? from : step > 0 ? -1 : n;
    for (int k = 0; k < n; k++) {
        i = (i + step + n) % n;
        if (!t->entries[i].separator) return i;
    }
    return -1;
}

static void MENU_SetHot(MENU_TRACK* t, HWND popup, int hot) {
    if (t->hot == hot) return;
    t->hot = hot;
    InvalidateRect(popup, nullptr, FALSE);
    UpdateWindow(popup);
}

static void MENU_Choose(MENU_TRACK* t, int index) {
    t->done = true;
    if (index >= 0 && !t->entries[index].grayed) t->chosen = t->entries[index].id;
}

static void MENU_Key(MENU_TRACK* t, HWND popup, WPARAM vk) {
    switch (vk) {
        case VK_UP: MENU_SetHot(t, popup, MENU_Step(t, t->hot, -1)); return;
        case VK_DOWN: MENU_SetHot(t, popup, MENU_Step(t, t->hot, +1)); return;
        case VK_RETURN: MENU_Choose(t, t->hot); return;
        case VK_ESCAPE:
        case VK_MENU:
        case kVkF10: t->done = true; return;
        default: break;
    }
    for (size_t i = 0; i < t->entries.size(); i++)
        if (t->entries[i].mnemonic && t->entries[i].mnemonic == char(vk) && !t->entries[i].grayed) {
            MENU_Choose(t, int(i));
            return;
        }
}

static void MENU_Mouse(MENU_TRACK* t, HWND popup, UINT message, LPARAM lParam) {
    POINT p{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
    bool inside = p.x >= 0 && p.y >= 0 && p.x < t->width && p.y < t->height;
    int at = MENU_EntryAt(t, p);
    switch (message) {
        case WM_MOUSEMOVE: MENU_SetHot(t, popup, at); return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!inside) t->done = true;
            else MENU_SetHot(t, popup, at);
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (at >= 0 && !t->entries[at].grayed) MENU_Choose(t, at);
            return;
        default: return;
    }
}

// The loop's own share of the messages: every key (whichever window it was meant for) and the
// popup's mouse input. True when the message was used up here.
static bool MENU_Handle(MENU_TRACK* t, HWND popup, const MSG& m) {
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            bool first = m.hwnd == popup && !t->popupHadKeys;
            if (m.hwnd == popup) t->popupHadKeys = true;
            if (!(first && m.wParam == VK_MENU && t->altHeldAtOpening)) MENU_Key(t, popup, m.wParam);
            return true;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (m.hwnd == popup) t->popupHadKeys = true;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR: return true;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
            if (m.hwnd == popup) MENU_Mouse(t, popup, m.message, m.lParam);
            else if (m.message != WM_MOUSEMOVE) t->done = true;  // a click elsewhere
            return true;
        default: return false;
    }
}

// Places the popup at the point, moved back onto the screen where it would leave it.
static POINT MENU_Place(int x, int y, int width, int height) {
    int screenW, screenH;
    WINPOS_ScreenSize(&screenW, &screenH);
    if (x + width > screenW) x = std::max(0, x - width);
    if (y + height > screenH) y = std::max(0, y - height);
    return {x, y};
}

static UINT_PTR MENU_Track(WND* owner, MENUOBJ* menu, int x, int y, bool keyboard) {
    if (!MENU_RegisterClass()) return 0;
    MENU_TRACK t;
    MENU_Layout(&t, owner, menu);
    POINT at = MENU_Place(x, y, t.width, t.height);
    HWND ownerHandle = WIN_Handle(owner);
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WIN_EX_NOACTIVATE, kPopupClass,
                                 "System menu", WS_POPUP, at.x, at.y, t.width, t.height,
                                 ownerHandle, nullptr, nullptr, &t);
    if (!popup) return 0;
    if (keyboard) t.hot = MENU_Step(&t, -1, +1);
    t.altHeldAtOpening = GetKeyState(VK_MENU) < 0;
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    UpdateWindow(popup);
    SetCapture(popup);
    HWND active = GetActiveWindow();
    MSG m;
    while (!t.done) {
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (!MENU_Handle(&t, popup, m)) DispatchMessageA(&m);
        if (!IsWindow(popup) || !IsWindow(ownerHandle) || GetActiveWindow() != active ||
            GetCapture() != popup)
            break;
    }
    if (IsWindow(popup)) DestroyWindow(popup);
    return IsWindow(ownerHandle) ? t.chosen : 0;
}

void MENU_ShowSystemMenu(WND* window, int screenX, int screenY, bool keyboard) {
    HWND h = WIN_Handle(window);
    HMENU menu = GetSystemMenu(h, FALSE);
    if (!menu) return;
    UINT_PTR id = MENU_Track(window, reinterpret_cast<MENUOBJ*>(menu), screenX, screenY, keyboard);
    if (id) PostMessageA(h, WM_SYSCOMMAND, id, keyboard ? 0 : MAKELPARAM(screenX, screenY));
}
