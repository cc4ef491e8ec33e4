// Modal dialogs from the program's templates: DialogBoxParamA, EndDialog, GetDlgItem, and the
// two kinds of controls the templates use (push buttons and static texts).
//
// The dialog is a top-level window of class "#32770" placed relative to its owner's client
// area; its controls are child windows that the dialog draws itself with GDI (statics as text,
// push buttons with a raised frame, the default button with a black one, the focused control
// with a dotted focus rectangle). A modal loop dispatches every message of the thread while the
// owner is disabled, and takes Return, Esc and Tab as Win32's dialog manager does.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

constexpr const char* kDialogClass = "#32770";
constexpr WORD kBnClicked = 0;                     // BN_CLICKED
constexpr DWORD kErrorControlIdNotFound = 1421;    // ERROR_CONTROL_ID_NOT_FOUND
constexpr DWORD kButtonTypeMask = 0x0F;            // BS_TYPEMASK
constexpr DWORD kStaticTypeMask = 0x1F;            // SS_TYPEMASK
constexpr COLORREF kFace = RGB(212, 208, 200);     // the 3D face colour of classic dialogs
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(64, 64, 64);
constexpr COLORREF kGrayText = RGB(128, 128, 128);

struct DIALOG_INFO {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    HWND focus = nullptr;  // the control that gets the focus back when the dialog is activated
    HFONT font = nullptr;  // the template's font; null for the System font
};

struct DIALOG_BUTTON {
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the left button went down on it
};

static DIALOG_INFO* DIALOG_Info(HWND dialog) {
    WND* w = WIN_FromHandle(dialog);
    if (!w || strcasecmp(w->cls->name.c_str(), kDialogClass)) return nullptr;
    return static_cast<DIALOG_INFO*>(w->extra);
}

static bool DIALOG_IsClass(WND* w, const char* name) {
    return !strcasecmp(w->cls->name.c_str(), name);
}

static bool DIALOG_IsPushButton(WND* w) {
    DWORD type = w->style & kButtonTypeMask;
    return DIALOG_IsClass(w, "BUTTON") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

static std::vector<WND*> DIALOG_Controls(HWND dialog) {
    std::vector<WND*> controls;
    WND* d = WIN_FromHandle(dialog);
    for (WND* w : WIN_All())
        if (d && w->parent == d) controls.push_back(w);
    return controls;
}

static void DIALOG_Notify(HWND control) {
    WND* w = WIN_FromHandle(control);
    if (w && w->parent)
        SendMessageA(WIN_Handle(w->parent), WM_COMMAND, MAKEWPARAM(LOWORD(w->menuId), kBnClicked),
                     LPARAM(control));
}

// GetDlgItem: the dialog's child with that control id; NULL and ERROR_CONTROL_ID_NOT_FOUND when
// there is none.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (WND* w : DIALOG_Controls(dialog))
        if (LOWORD(w->menuId) == WORD(id)) return WIN_Handle(w);
    SetLastError(kErrorControlIdNotFound);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Controls

static LRESULT CALLBACK DIALOG_ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    WND* w = WIN_FromHandle(button);
    auto* state = static_cast<DIALOG_BUTTON*>(w ? w->extra : nullptr);
    POINT p{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
    bool inside = w && p.x >= 0 && p.y >= 0 && p.x < w->clientWidth && p.y < w->clientHeight;
    switch (message) {
        case WM_NCCREATE: w->extra = new DIALOG_BUTTON; break;
        case WM_NCDESTROY: delete state; w->extra = nullptr; return 0;
        case WM_LBUTTONDOWN:
            *state = {true, true};
            SetFocus(button);
            SetCapture(button);
            InvalidateRect(button, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (state->tracking && state->pressed != inside) {
                state->pressed = inside;
                InvalidateRect(button, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP:
            if (!state->tracking) return 0;
            *state = {};
            ReleaseCapture();
            InvalidateRect(button, nullptr, FALSE);
            if (inside) DIALOG_Notify(button);
            return 0;
        case WM_CAPTURECHANGED:
            *state = {};
            InvalidateRect(button, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) {
                state->pressed = true;
                InvalidateRect(button, nullptr, FALSE);
            }
            return 0;
        case WM_KEYUP:
            if (wParam != VK_SPACE || !state->pressed) return 0;
            state->pressed = false;
            InvalidateRect(button, nullptr, FALSE);
            DIALOG_Notify(button);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: InvalidateRect(button, nullptr, FALSE); return 0;
        default: break;
    }
    return DefWindowProcA(button, message, wParam, lParam);
}

static LRESULT CALLBACK DIALOG_StaticProc(HWND control, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    return DefWindowProcA(control, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Drawing

static void DIALOG_Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
static void DIALOG_Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    DIALOG_Fill(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
    DIALOG_Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
    DIALOG_Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    DIALOG_Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// Win32's focus rectangle: every other pixel of the frame.
static void DIALOG_FocusRect(HDC dc, const RECT& r) {
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    for (LONG x = r.left; x < r.right; x += 2) {
        RECT top{x, r.top, x + 1, r.top + 1}, bottom{x, r.bottom - 1, x + 1, r.bottom};
        FillRect(dc, &top, brush);
        FillRect(dc, &bottom, brush);
    }
    for (LONG y = r.top; y < r.bottom; y += 2) {
        RECT left{r.left, y, r.left + 1, y + 1}, right{r.right - 1, y, r.right, y + 1};
        FillRect(dc, &left, brush);
        FillRect(dc, &right, brush);
    }
    DeleteObject(brush);
}

static void DIALOG_DrawButton(HDC dc, WND* b, bool focused) {
    RECT r = b->windowRect;
    auto* state = static_cast<DIALOG_BUTTON*>(b->extra);
    bool pressed = state && state->pressed;
    if ((b->style & kButtonTypeMask) == BS_DEFPUSHBUTTON) {
        DIALOG_Frame(dc, r, RGB(0, 0, 0), RGB(0, 0, 0));
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    DIALOG_Fill(dc, r, kFace);
    if (pressed) {
        DIALOG_Frame(dc, r, kShadow, kShadow);
    } else {
        DIALOG_Frame(dc, r, kHighlight, kDark);
        DIALOG_Frame(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFace, kShadow);
    }
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, b->title.c_str(), int(b->title.size()), &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int shift = pressed ? 1 : 0;
    RECT text{(r.left + r.right - size.cx) / 2 + shift,
              (r.top + r.bottom - tm.tmHeight) / 2 + shift, r.right, r.bottom};
    SetTextColor(dc, b->enabled ? RGB(0, 0, 0) : kGrayText);
    DrawTextA(dc, b->title.c_str(), int(b->title.size()), &text, DT_SINGLELINE | DT_NOCLIP);
    if (focused) DIALOG_FocusRect(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
}

static void DIALOG_DrawStatic(HDC dc, WND* s) {
    static const UINT align[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    DWORD type = s->style & kStaticTypeMask;
    RECT r = s->windowRect;
    SetTextColor(dc, s->enabled ? RGB(0, 0, 0) : kGrayText);
    DrawTextA(dc, s->title.c_str(), int(s->title.size()), &r,
              DT_WORDBREAK | (type <= SS_RIGHT ? align[type] : DT_LEFT));
}

static void DIALOG_Paint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (!dc) return;
    DIALOG_INFO* info = DIALOG_Info(dialog);
    HGDIOBJ oldFont = info && info->font ? SelectObject(dc, info->font) : nullptr;
    RECT client;
    GetClientRect(dialog, &client);
    DIALOG_Fill(dc, client, kFace);
    SetBkMode(dc, TRANSPARENT);
    HWND focus = GetFocus();
    for (WND* c : DIALOG_Controls(dialog)) {
        if (!c->visible) continue;
        if (DIALOG_IsClass(c, "BUTTON")) DIALOG_DrawButton(dc, c, WIN_Handle(c) == focus);
        else if (DIALOG_IsClass(c, "STATIC")) DIALOG_DrawStatic(dc, c);
    }
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(dialog, &ps);
}

// ---------------------------------------------------------------------------------------------
// The dialog window

static HWND DIALOG_FirstTabStop(HWND dialog) {
    for (WND* c : DIALOG_Controls(dialog))
        if ((c->style & WS_TABSTOP) && c->visible && c->enabled) return WIN_Handle(c);
    return nullptr;
}

// Tab: the focus moves to the next enabled tab-stop control, going round.
static void DIALOG_NextTabStop(HWND dialog) {
    std::vector<WND*> stops;
    for (WND* c : DIALOG_Controls(dialog))
        if ((c->style & WS_TABSTOP) && c->visible && c->enabled) stops.push_back(c);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), WIN_FromHandle(GetFocus()));
    SetFocus(WIN_Handle(at == stops.end() || at + 1 == stops.end() ? stops.front() : *(at + 1)));
}

// What DefDlgProc does for the messages the dialog procedure leaves alone.
static LRESULT DIALOG_DefProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DIALOG_INFO* info = DIALOG_Info(dialog);
    switch (message) {
        case WM_PAINT: DIALOG_Paint(dialog); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills the face colour
        case WM_CLOSE: {                // the close button: IDCANCEL, as from its Cancel button
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), LPARAM(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            if (!info) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                WND* f = WIN_FromHandle(GetFocus());
                if (f && f->parent == WIN_FromHandle(dialog)) info->focus = GetFocus();
                return 0;
            }
            if (!IsWindow(info->focus)) info->focus = DIALOG_FirstTabStop(dialog);
            SetFocus(info->focus ? info->focus : dialog);
            return 0;
        case WM_SETFOCUS:
            if (info && IsWindow(info->focus)) SetFocus(info->focus);
            return 0;
        default: break;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

// The dialog procedure first; what it does not handle (returns FALSE for) goes to DIALOG_DefProc.
// WM_INITDIALOG answers with the procedure's own result.
static LRESULT CALLBACK DIALOG_WndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WND* w = WIN_FromHandle(dialog);
    if (message == WM_NCCREATE) {
        w->extra = reinterpret_cast<LPCREATESTRUCTA>(lParam)->lpCreateParams;
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
    auto* info = static_cast<DIALOG_INFO*>(w ? w->extra : nullptr);
    INT_PTR handled = info && info->proc ? info->proc(dialog, message, wParam, lParam) : 0;
    if (message == WM_NCDESTROY) {
        if ((w = WIN_FromHandle(dialog))) w->extra = nullptr;
        return 0;
    }
    if (message == WM_INITDIALOG) return handled;
    if (handled) return 0;
    return DIALOG_DefProc(dialog, message, wParam, lParam);
}

static bool DIALOG_RegisterClasses(void) {
    static const struct { const char* name; WNDPROC proc;
    } classes[] = {{kDialogClass, DIALOG_WndProc},
                   {"BUTTON", DIALOG_ButtonProc},
                   {"STATIC", DIALOG_StaticProc}};
    for (const auto& c : classes) {
        WNDCLASSA cls{};
        cls.lpfnWndProc = c.proc;
        cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        cls.lpszClassName = c.name;
        if (!RegisterClassA(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    return true;
}

// EndDialog: the modal loop ends after the current message and DialogBoxParamA returns result.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DIALOG_INFO* info = DIALOG_Info(dialog);
    if (!info) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    info->ended = true;
    info->result = result;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Templates and the modal loop

// Dialog base units from the template's font: the average character width and the height of its
// text metrics (the System font's 7 and 16 when the template names it, or none); MapDialogRect
// then gives x * baseX / 4 and y * baseY / 8 pixels.
static void DIALOG_BaseUnits(const RES_DIALOG* t, int* baseX, int* baseY, HFONT* font) {
    HDC dc = CreateCompatibleDC(nullptr);
    *font = nullptr;
    if (t->fontName && *t->fontName && strcasecmp(t->fontName, "System")) {
        LOGFONTA lf{};
        lf.lfHeight = -(t->pointSize * 96 + 36) / 72;
        lstrcpynA(lf.lfFaceName, t->fontName, LF_FACESIZE);
        *font = CreateFontIndirectA(&lf);
    }
    HGDIOBJ old = *font ? SelectObject(dc, *font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    *baseX = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 7;
    *baseY = tm.tmHeight > 0 ? tm.tmHeight : 16;
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
}

static RECT DIALOG_Map(int x, int y, int cx, int cy, int baseX, int baseY) {
    int left = x * baseX / 4, top = y * baseY / 8;
    return {left, top, left + cx * baseX / 4, top + cy * baseY / 8};
}

// The dialog window and its controls; the template's rectangle is the client area, placed
// relative to the owner's client area (centred on the screen with DS_CENTER).
static HWND DIALOG_Create(HINSTANCE instance, const RES_DIALOG* t, HWND owner, DIALOG_INFO* info) {
    int baseX, baseY;
    DIALOG_BaseUnits(t, &baseX, &baseY, &info->font);
    RECT client = DIALOG_Map(t->x, t->y, t->cx, t->cy, baseX, baseY);
    DWORD style = t->style & ~(WS_VISIBLE | WS_CHILD);
    style |= WS_POPUP;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? 20 : 0;
    int width = client.right - client.left, height = client.bottom - client.top;
    POINT origin{0, 0};
    if (WND* o = WIN_FromHandle(owner)) origin = WINPOS_ClientOrigin(o);
    POINT at{origin.x + client.left, origin.y + client.top};
    if (t->style & DS_CENTER) {
        int screenW, screenH;
        WINPOS_ScreenSize(&screenW, &screenH);
        at = {(screenW - width) / 2, (screenH - height - caption) / 2 + caption};
    }
    DWORD exStyle = (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    HWND dialog =
        CreateWindowExA(exStyle, kDialogClass, t->caption ? t->caption : "", style, at.x,
                        at.y - caption, width, height + caption, owner, nullptr, instance, info);
    for (int i = 0; dialog && i < t->itemCount; i++) {
        const RES_DIALOGITEM& item = t->items[i];
        RECT r = DIALOG_Map(item.x, item.y, item.cx, item.cy, baseX, baseY);
        HWND control = CreateWindowExA(
            0, item.className, item.text ? item.text : "", item.style | WS_CHILD | WS_VISIBLE,
            r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(INT_PTR(WORD(item.id))), instance, nullptr);
        if (!control) {
            DestroyWindow(dialog);
            dialog = nullptr;
        }
    }
    return dialog;
}

static void DIALOG_Command(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, kBnClicked), LPARAM(control));
}

// Return: the focused push button, else the default push button, else IDOK.
static int DIALOG_ReturnId(HWND dialog) {
    WND* focus = WIN_FromHandle(GetFocus());
    WND* d = WIN_FromHandle(dialog);
    if (focus && focus->parent == d && DIALOG_IsPushButton(focus)) return LOWORD(focus->menuId);
    for (WND* c : DIALOG_Controls(dialog))
        if (DIALOG_IsClass(c, "BUTTON") && (c->style & kButtonTypeMask) == BS_DEFPUSHBUTTON)
            return LOWORD(c->menuId);
    return IDOK;
}

// The dialog manager's keys (IsDialogMessage): Return, Esc (IDCANCEL) and Tab, for messages of the
// dialog or its controls. True when the message was used up.
static bool DIALOG_Keys(HWND dialog, const MSG& m) {
    WND* target = WIN_FromHandle(m.hwnd);
    if (!target || WIN_TopLevel(target) != WIN_FromHandle(dialog)) return false;
    if (m.message == WM_CHAR) return m.wParam == '\r' || m.wParam == 0x1B || m.wParam == '\t';
    if (m.message != WM_KEYDOWN) return false;
    switch (m.wParam) {
        case VK_RETURN: DIALOG_Command(dialog, DIALOG_ReturnId(dialog)); return true;
        case VK_ESCAPE: DIALOG_Command(dialog, IDCANCEL); return true;
        case VK_TAB: DIALOG_NextTabStop(dialog); return true;
        default: return false;
    }
}

static void DIALOG_Loop(HWND dialog, DIALOG_INFO* info) {
    MSG m;
    while (!info->ended && IsWindow(dialog)) {
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(int(m.wParam));  // for the loop outside
            break;
        }
        if (DIALOG_Keys(dialog, m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// DialogBoxParamA: the template from the program's resources (a missing one: -1 and
// ERROR_RESOURCE_NAME_NOT_FOUND; a bad owner: 0). WM_INITDIALOG gets the first tab-stop control
// and the parameter (TRUE gives that control the focus); the owner is disabled while the modal
// loop runs, then enabled and activated again; the result is EndDialog's.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const RES_DIALOG* t = templateName ? RES_FindDialog(templateName) : nullptr;
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (!DIALOG_RegisterClasses()) return -1;
    if (WND* o = WIN_TopLevel(WIN_FromHandle(owner))) owner = WIN_Handle(o);
    DIALOG_INFO info;
    info.proc = dialogProc;
    HWND dialog = DIALOG_Create(instance, t, owner, &info);
    if (!dialog) {
        if (info.font) DeleteObject(info.font);
        return -1;
    }
    HWND first = DIALOG_FirstTabStop(dialog);
    if (SendMessageA(dialog, WM_INITDIALOG, WPARAM(first), initParam) && first) info.focus = first;
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    if (!info.ended && IsWindow(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        DIALOG_Loop(dialog, &info);
    }
    if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    if (info.font) DeleteObject(info.font);
    return info.result;
}
