// The menu as Windows screen readers see it: the client area's Microsoft Active Accessibility
// object. Its children are simple elements, the current menu's elements in keyboard order, known
// by their place in that order (child id 1, 2, ...); every answer is read from the screen's state
// at the moment it is asked, so one object stays right across changes of menu.
//
// oleacc (and with it COM) is loaded when a screen reader first asks, not at start-up: most runs
// of a disc's menu never ask, and the menu should come up at once.
#include "app/accessible.h"

#include "app/wndproc.h"
#include "nav/elements.h"
#include "nav/hover.h"
#include "state/screen_state.h"

#include <oleacc.h>

#include <new>

namespace {

// The entries of the libraries loaded on the first request; null while not (yet) loaded.
struct AccessibilityLibrary {
    bool tried;
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN);
    HRESULT(WINAPI* createStdAccessibleObject)(HWND, LONG, REFIID, void**);
    BSTR(WINAPI* sysAllocString)(const OLECHAR*);
};
AccessibilityLibrary library;

template <typename Entry>
bool FindEntry(HMODULE module, const char* name, Entry* entry) {
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    // Through the one function type that converts to every other without a warning.
    *entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(found));
    return found != nullptr;
}

// LresultFromObject marshals the object for the reader's process, which needs COM on this thread;
// the thread runs the message loop an apartment needs.
bool LoadAccessibility(void) {
    if (!library.tried) {
        library.tried = true;
        HMODULE ole32 = LoadLibraryA("ole32.dll");
        HMODULE oleacc = LoadLibraryA("oleacc.dll");
        HMODULE oleaut32 = LoadLibraryA("oleaut32.dll");
        HRESULT(WINAPI* coInitialize)(LPVOID) = nullptr;
        bool found =
            FindEntry(ole32, "CoInitialize", &coInitialize) &&
            FindEntry(oleacc, "LresultFromObject", &library.lresultFromObject) &&
            FindEntry(oleacc, "CreateStdAccessibleObject", &library.createStdAccessibleObject) &&
            FindEntry(oleaut32, "SysAllocString", &library.sysAllocString);
        if (!found || FAILED(coInitialize(nullptr))) library.lresultFromObject = nullptr;
    }
    return library.lresultFromObject != nullptr;
}

// An ANSI text of the program as a BSTR for the reader; E_OUTOFMEMORY when it cannot be made.
HRESULT MakeBstr(const char* text, BSTR* out) {
    WCHAR wide[kValueSize];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kValueSize) == 0) wide[0] = L'\0';
    *out = library.sysAllocString(wide);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Navigation from one child to a neighbour, or from the object to its first or last child.
struct Step {
    LONG direction;
    bool fromSelf;
    int by;  // +1 next, -1 previous; for fromSelf: +1 the first child, -1 the last
};
const Step kSteps[] = {
    {NAVDIR_FIRSTCHILD, true, +1}, {NAVDIR_LASTCHILD, true, -1}, {NAVDIR_NEXT, false, +1},
    {NAVDIR_DOWN, false, +1},      {NAVDIR_RIGHT, false, +1},    {NAVDIR_PREVIOUS, false, -1},
    {NAVDIR_UP, false, -1},        {NAVDIR_LEFT, false, -1},
};

class MenuAccessible final : public IAccessible {
public:
    explicit MenuAccessible(HWND window) : window_(window) {}

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        bool known = IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
                     IsEqualIID(iid, __uuidof(IAccessible));
        *out = known ? static_cast<IAccessible*>(this) : nullptr;
        if (!known) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    STDMETHODIMP_(ULONG) Release() override {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            this->~MenuAccessible();
            HeapFree(GetProcessHeap(), 0, this);
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers use the IAccessible calls; there is no type information to offer.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo([[maybe_unused]] UINT index, [[maybe_unused]] LCID locale,
                             [[maybe_unused]] ITypeInfo** info) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames([[maybe_unused]] REFIID iid, [[maybe_unused]] LPOLESTR* names,
                               [[maybe_unused]] UINT count, [[maybe_unused]] LCID locale,
                               [[maybe_unused]] DISPID* ids) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke([[maybe_unused]] DISPID member, [[maybe_unused]] REFIID iid,
                        [[maybe_unused]] LCID locale, [[maybe_unused]] WORD flags,
                        [[maybe_unused]] DISPPARAMS* parameters, [[maybe_unused]] VARIANT* result,
                        [[maybe_unused]] EXCEPINFO* exception,
                        [[maybe_unused]] UINT* argument) override {
        return E_NOTIMPL;
    }

    // IAccessible: the object itself
    STDMETHODIMP get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!Alive()) return RPC_E_DISCONNECTED;
        return library.createStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                                 reinterpret_cast<void**>(parent));
    }
    STDMETHODIMP get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        if (!Alive()) return RPC_E_DISCONNECTED;
        HitCode elements[kMaxElements];
        *count = WithDc([&](HDC dc) { return ListElements(dc, elements); });
        return S_OK;
    }
    // The children are simple elements: they have no object of their own.
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        return code == kHitNothing ? E_INVALIDARG : S_FALSE;
    }

    // IAccessible: the properties of the object (CHILDID_SELF) and of each child
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [&](HDC dc, HitCode code, char* text, int size) {
            if (code == kHitNothing) GetWindowTextA(window_, text, size);
            else ElementText(dc, code, text, size);
        });
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override {
        return Text(child, description, [&](HDC dc, HitCode code, char* text, int size) {
            if (code != kHitNothing) ElementExplanation(dc, code, text, size);
        });
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        if (code == kHitNothing) return DISP_E_MEMBERNOTFOUND;
        return MakeBstr("Activate", action);
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        role->vt = VT_I4;
        role->lVal = code == kHitNothing ? ROLE_SYSTEM_CLIENT : ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    // The highlighted element is the focused one while the window has the keyboard focus; with a
    // box of the menu up, the elements cannot be used.
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        bool highlighted = code == kHitNothing ? !Highlighted() : code == screenState.hovered;
        bool focused = GetFocus() == window_ && highlighted;
        state->vt = VT_I4;
        state->lVal = STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0);
        if (code != kHitNothing && !IsWindowEnabled(window_)) state->lVal |= STATE_SYSTEM_UNAVAILABLE;
        return S_OK;
    }
    STDMETHODIMP get_accValue([[maybe_unused]] VARIANT child, BSTR* value) override {
        if (value) *value = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP get_accHelp([[maybe_unused]] VARIANT child, BSTR* help) override {
        if (help) *help = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, [[maybe_unused]] VARIANT child, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP get_accKeyboardShortcut([[maybe_unused]] VARIANT child, BSTR* shortcut) override {
        if (shortcut) *shortcut = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }

    // IAccessible: where the focus is, and what lies where
    STDMETHODIMP get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        focus->vt = VT_EMPTY;
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (GetFocus() != window_) return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = Highlighted() ? Position(screenState.hovered) : CHILDID_SELF;
        return S_OK;
    }
    STDMETHODIMP get_accSelection(VARIANT* selection) override {
        if (selection) selection->vt = VT_EMPTY;
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        RECT box = {};
        if (code == kHitNothing) GetClientRect(window_, &box);
        else WithDc([&](HDC dc) { return ElementBox(dc, code, &box); });
        POINT corner = {box.left, box.top};
        ClientToScreen(window_, &corner);
        *left = corner.x;
        *top = corner.y;
        *width = box.right - box.left;
        *height = box.bottom - box.top;
        return S_OK;
    }
    STDMETHODIMP accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_POINTER;
        child->vt = VT_EMPTY;
        if (!Alive()) return RPC_E_DISCONNECTED;
        POINT point = {x, y};
        RECT client;
        ScreenToClient(window_, &point);
        GetClientRect(window_, &client);
        if (!PtInRect(&client, point)) return S_FALSE;
        HitCode code = WithDc([&](HDC dc) { return HitTest(window_, dc, point.x, point.y); });
        child->vt = VT_I4;
        child->lVal = Position(code);  // CHILDID_SELF for no listed element
        return S_OK;
    }
    STDMETHODIMP accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        end->vt = VT_EMPTY;
        HitCode code;
        HRESULT known = Resolve(start, &code);
        if (FAILED(known)) return known;
        LONG count = 0;
        get_accChildCount(&count);
        for (const Step& step : kSteps) {
            if (step.direction != direction) continue;
            if (step.fromSelf != (code == kHitNothing)) return E_INVALIDARG;
            LONG to = step.fromSelf ? (step.by > 0 ? 1 : count) : start.lVal + step.by;
            if (to < 1 || to > count) return S_FALSE;
            end->vt = VT_I4;
            end->lVal = to;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // IAccessible: actions, carried out from the message loop (wndproc.h)
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        return Request(child, kMsgActivateElement);
    }
    STDMETHODIMP accSelect(LONG flags, VARIANT child) override {
        if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
        return Request(child, kMsgHighlightElement);
    }
    STDMETHODIMP put_accName([[maybe_unused]] VARIANT child, [[maybe_unused]] BSTR name) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP put_accValue([[maybe_unused]] VARIANT child, [[maybe_unused]] BSTR value) override {
        return E_NOTIMPL;
    }

private:
    // The menu is there to be asked about while the window lives and has a menu on screen.
    bool Alive() const { return IsWindow(window_) && screenState.current; }

    bool Highlighted() const { return Position(screenState.hovered) != CHILDID_SELF; }

    template <typename Use>
    auto WithDc(Use use) const -> decltype(use(HDC{})) {
        HDC dc = GetDC(window_);
        auto result = use(dc);
        ReleaseDC(window_, dc);
        return result;
    }

    LONG Position(HitCode code) const {
        return WithDc([&](HDC dc) { return ElementPosition(dc, code); });
    }

    // The element a child id names, kHitNothing for the object itself (CHILDID_SELF).
    HRESULT Resolve(const VARIANT& child, HitCode* code) const {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        *code = kHitNothing;
        if (child.lVal == CHILDID_SELF) return S_OK;
        HitCode elements[kMaxElements];
        int count = WithDc([&](HDC dc) { return ListElements(dc, elements); });
        if (child.lVal < 1 || child.lVal > count) return E_INVALIDARG;
        *code = elements[child.lVal - 1];
        return S_OK;
    }

    template <typename Fill>
    HRESULT Text(const VARIANT& child, BSTR* out, Fill fill) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        char text[kValueSize] = "";
        WithDc([&](HDC dc) {
            fill(dc, code, text, static_cast<int>(sizeof text));
            return 0;
        });
        if (!text[0]) return S_FALSE;
        return MakeBstr(text, out);
    }

    HRESULT Request(const VARIANT& child, UINT message) const {
        HitCode code;
        HRESULT known = Resolve(child, &code);
        if (FAILED(known)) return known;
        if (code == kHitNothing) return DISP_E_MEMBERNOTFOUND;
        if (!IsWindowEnabled(window_)) return E_FAIL;
        LPARAM menu = reinterpret_cast<LPARAM>(screenState.current);
        PostMessageA(window_, message, static_cast<WPARAM>(code), menu);
        return S_OK;
    }

    LONG references_ = 1;
    HWND window_;
};

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId) {
    if (static_cast<LONG>(static_cast<DWORD>(objectId)) != OBJID_CLIENT || !LoadAccessibility()) {
        return DefWindowProcA(window, WM_GETOBJECT, flags, objectId);
    }
    // From the process heap rather than operator new, which would bring the C++ library's
    // allocation and exception code into a program that has none of it otherwise.
    void* memory = HeapAlloc(GetProcessHeap(), 0, sizeof(MenuAccessible));
    if (!memory) return 0;
    MenuAccessible* object = new (memory) MenuAccessible(window);
    LRESULT reference = library.lresultFromObject(__uuidof(IAccessible), flags, object);
    object->Release();  // the reference holds its own
    return reference;
}
