// The menu as Linux screen readers see it: the client area answers WM_GETOBJECT with the layer's
// IAccessible (platform/winapi.h) over the accessible model (app/accessible_model.h), the same
// children, numbering and answers as on Windows; the layer's accessibility bridge gives it to
// AT-SPI. Every answer is read from the screen's state at the moment it is asked.
#include "app/accessible.h"

#include "app/accessible_model.h"
#include "state/screen_state.h"

#include <cstring>

namespace {

HRESULT Result(AccessibleAnswer answer) {
    switch (answer) {
        case kAnswerDone: return S_OK;
        case kAnswerNone: return S_FALSE;
        case kAnswerInvalid: return E_INVALIDARG;
        case kAnswerUnavailable:
        case kAnswerUnsupported:
        default: return E_FAIL;
    }
}

class MenuAccessible final : public IAccessible {
public:
    explicit MenuAccessible(HWND window) : window_(window) {}

    ULONG AddRef(void) override { return ++references_; }
    ULONG Release(void) override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT get_accChildCount(LONG* count) override {
        if (!Alive()) return E_FAIL;
        *count = WithDc([&](HDC dc) { return AccessibleChildCount(dc); });
        return S_OK;
    }
    HRESULT get_accRole(LONG child, LONG* role) override {
        AccessibleChild found;
        if (!Resolve(child, &found)) return E_INVALIDARG;
        *role = found.role == kAccessibleClient       ? ROLE_SYSTEM_CLIENT
                : found.role == kAccessibleStaticText ? ROLE_SYSTEM_STATICTEXT
                                                      : ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT get_accName(LONG child, LPSTR text, int size) override {
        return Text(child, text, size, [&](HDC dc, const AccessibleChild& found, char* out, int n) {
            AccessibleName(window_, dc, found, out, n);
        });
    }
    HRESULT get_accDescription(LONG child, LPSTR text, int size) override {
        return Text(child, text, size, [&](HDC dc, const AccessibleChild& found, char* out, int n) {
            AccessibleDescription(dc, found, out, n);
        });
    }
    HRESULT get_accDefaultAction(LONG child, LPSTR text, int size) override {
        return Text(child, text, size, [&](HDC, const AccessibleChild& found, char* out, int n) {
            const char* name = AccessibleDefaultAction(found);
            if (n <= 0) return;
            std::strncpy(out, name ? name : "", size_t(n) - 1);
            out[n - 1] = '\0';
        });
    }
    HRESULT get_accState(LONG child, LONG* state) override {
        AccessibleChild found;
        if (!Resolve(child, &found)) return E_INVALIDARG;
        *state = LONG(WithDc([&](HDC dc) { return AccessibleState(window_, dc, found); }));
        return S_OK;
    }
    HRESULT get_accFocus(LONG* child) override {
        if (!Alive()) return E_FAIL;
        *child = WithDc([&](HDC dc) { return AccessibleFocus(window_, dc); });
        return *child < 0 ? S_FALSE : S_OK;
    }
    HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height, LONG child) override {
        AccessibleChild found;
        if (!Resolve(child, &found)) return E_INVALIDARG;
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
    HRESULT accHitTest(LONG x, LONG y, LONG* child) override {
        if (!Alive()) return E_FAIL;
        *child = WithDc([&](HDC dc) { return AccessibleHitTest(window_, dc, POINT{x, y}); });
        return *child < 0 ? S_FALSE : S_OK;
    }
    HRESULT accDoDefaultAction(LONG child) override { return Request(child, false); }
    HRESULT accSelect(LONG flags, LONG child) override {
        if (!(flags & SELFLAG_TAKEFOCUS)) return E_FAIL;
        return Request(child, true);
    }

private:
    bool Alive() const { return IsWindow(window_) && screenState.current; }

    template <typename Use>
    auto WithDc(Use use) const -> decltype(use(HDC{})) {
        HDC dc = GetDC(window_);
        auto result = use(dc);
        ReleaseDC(window_, dc);
        return result;
    }

    bool Resolve(LONG child, AccessibleChild* found) const {
        return Alive() && WithDc([&](HDC dc) { return FindAccessibleChild(dc, child, found); });
    }

    template <typename Fill>
    HRESULT Text(LONG child, LPSTR text, int size, Fill fill) const {
        if (size > 0) text[0] = '\0';
        AccessibleChild found;
        if (!Resolve(child, &found)) return E_INVALIDARG;
        WithDc([&](HDC dc) {
            fill(dc, found, text, size);
            return 0;
        });
        return size > 0 && text[0] ? S_OK : S_FALSE;
    }

    HRESULT Request(LONG child, bool takeFocus) const {
        AccessibleChild found;
        if (!Resolve(child, &found)) return E_INVALIDARG;
        return Result(AccessibleRequest(window_, found, takeFocus));
    }

    ULONG references_ = 1;
    HWND window_;
};

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId) {
    if (static_cast<LONG>(static_cast<DWORD>(objectId)) != OBJID_CLIENT) {
        return DefWindowProcA(window, WM_GETOBJECT, flags, objectId);
    }
    return reinterpret_cast<LRESULT>(static_cast<IAccessible*>(new MenuAccessible(window)));
}
