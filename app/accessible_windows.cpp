// The menu as Windows screen readers see it: the client area's Microsoft Active Accessibility
// object, a thin COM face over the accessible model (app/accessible_model.h), which says what the
// children are, how they are numbered and what each answers. Every answer is read from the
// screen's state at the moment it is asked, so one object stays right across changes of menu.
//
// oleacc (and with it COM) is loaded when a screen reader first asks, not at start-up: most runs
// of a disc's menu never ask, and the menu should come up at once.
#include "app/accessible.h"

#include "app/accessible_model.h"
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

// Every direction of accNavigate as a step of the model: the spatial ones follow the reading order.
struct Step {
    LONG direction;
    AccessibleStep step;
};
const Step kSteps[] = {
    {NAVDIR_FIRSTCHILD, kStepFirstChild}, {NAVDIR_LASTCHILD, kStepLastChild},
    {NAVDIR_NEXT, kStepNext},             {NAVDIR_DOWN, kStepNext},
    {NAVDIR_RIGHT, kStepNext},            {NAVDIR_PREVIOUS, kStepPrevious},
    {NAVDIR_UP, kStepPrevious},           {NAVDIR_LEFT, kStepPrevious},
};

HRESULT Result(AccessibleAnswer answer) {
    switch (answer) {
        case kAnswerDone: return S_OK;
        case kAnswerNone: return S_FALSE;
        case kAnswerInvalid: return E_INVALIDARG;
        case kAnswerUnavailable: return E_FAIL;
        case kAnswerUnsupported:
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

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
        *count = WithDc([&](HDC dc) { return AccessibleChildCount(dc); });
        return S_OK;
    }
    // The children are simple elements: they have no object of their own.
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        return found.role == kAccessibleClient ? E_INVALIDARG : S_FALSE;
    }

    // IAccessible: the properties of the object (CHILDID_SELF) and of each child
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [&](HDC dc, const AccessibleChild& found, char* text, int size) {
            AccessibleName(window_, dc, found, text, size);
        });
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override {
        return Text(child, description, [&](HDC dc, const AccessibleChild& found, char* text, int size) {
            AccessibleDescription(dc, found, text, size);
        });
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        const char* name = AccessibleDefaultAction(found);
        return name ? MakeBstr(name, action) : DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        role->vt = VT_I4;
        role->lVal = found.role == kAccessibleClient       ? ROLE_SYSTEM_CLIENT
                     : found.role == kAccessibleStaticText ? ROLE_SYSTEM_STATICTEXT
                                                           : ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        state->vt = VT_I4;
        state->lVal = static_cast<LONG>(WithDc([&](HDC dc) { return AccessibleState(window_, dc, found); }));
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
        LONG id = WithDc([&](HDC dc) { return AccessibleFocus(window_, dc); });
        if (id < 0) return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = id;
        return S_OK;
    }
    STDMETHODIMP get_accSelection(VARIANT* selection) override {
        if (selection) selection->vt = VT_EMPTY;
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        RECT box;
        WithDc([&](HDC dc) {
            AccessibleLocation(window_, dc, found, &box);
            return 0;
        });
        *left = box.left;
        *top = box.top;
        *width = box.right - box.left;
        *height = box.bottom - box.top;
        return S_OK;
    }
    STDMETHODIMP accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_POINTER;
        child->vt = VT_EMPTY;
        if (!Alive()) return RPC_E_DISCONNECTED;
        LONG id = WithDc([&](HDC dc) { return AccessibleHitTest(window_, dc, POINT{x, y}); });
        if (id < 0) return S_FALSE;
        child->vt = VT_I4;
        child->lVal = id;
        return S_OK;
    }
    STDMETHODIMP accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        end->vt = VT_EMPTY;
        AccessibleChild found;
        HRESULT known = Resolve(start, &found);
        if (FAILED(known)) return known;
        for (const Step& step : kSteps) {
            if (step.direction != direction) continue;
            LONG to = 0;
            AccessibleAnswer answer =
                WithDc([&](HDC dc) { return AccessibleNavigate(dc, start.lVal, step.step, &to); });
            if (answer == kAnswerDone) {
                end->vt = VT_I4;
                end->lVal = to;
            }
            return Result(answer);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // IAccessible: actions, carried out from the message loop (wndproc.h)
    STDMETHODIMP accDoDefaultAction(VARIANT child) override { return Request(child, false); }
    // The elements take the focus; nothing here is selectable, so the selection flags that come
    // with SELFLAG_TAKEFOCUS change nothing.
    STDMETHODIMP accSelect(LONG flags, VARIANT child) override {
        if (flags & ~SELFLAG_VALID) return E_INVALIDARG;
        if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
        return Request(child, true);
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

    template <typename Use>
    auto WithDc(Use use) const -> decltype(use(HDC{})) {
        HDC dc = GetDC(window_);
        auto result = use(dc);
        ReleaseDC(window_, dc);
        return result;
    }

    // What a child id names (the client for CHILDID_SELF).
    HRESULT Resolve(const VARIANT& child, AccessibleChild* found) const {
        if (!Alive()) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        bool known = WithDc([&](HDC dc) { return FindAccessibleChild(dc, child.lVal, found); });
        return known ? S_OK : E_INVALIDARG;
    }

    template <typename Fill>
    HRESULT Text(const VARIANT& child, BSTR* out, Fill fill) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        char text[kValueSize] = "";
        WithDc([&](HDC dc) {
            fill(dc, found, text, static_cast<int>(sizeof text));
            return 0;
        });
        if (!text[0]) return S_FALSE;
        return MakeBstr(text, out);
    }

    HRESULT Request(const VARIANT& child, bool takeFocus) const {
        AccessibleChild found;
        HRESULT known = Resolve(child, &found);
        if (FAILED(known)) return known;
        return Result(AccessibleRequest(window_, found, takeFocus));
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
