#include "app/accessible_model.h"

#include "app/wndproc.h"
#include "menu/tree.h"
#include "nav/elements.h"
#include "nav/hover.h"
#include "screen/text_element.h"

int AccessibleChildCount(HDC dc) {
    const char* statics[kMaxStaticTexts];
    HitCode elements[kMaxElements];
    return ListStaticTexts(dc, statics) + ListElements(dc, elements);
}

bool FindAccessibleChild(HDC dc, LONG id, AccessibleChild* child) {
    *child = AccessibleChild{kAccessibleClient, kHitNothing, nullptr};
    if (id == CHILDID_SELF) return true;
    const char* statics[kMaxStaticTexts];
    int staticCount = ListStaticTexts(dc, statics);
    if (id >= 1 && id <= staticCount) {
        *child = AccessibleChild{kAccessibleStaticText, kHitNothing, statics[id - 1]};
        return true;
    }
    HitCode elements[kMaxElements];
    int count = ListElements(dc, elements);
    if (id <= staticCount || id > staticCount + count) return false;
    HitCode code = elements[id - staticCount - 1];
    *child = AccessibleChild{kAccessibleButton, code, ElementValue(code)};
    return true;
}

static void ClientName(HWND window, HDC dc, char* text, int size) {
    const MenuNode* current = screenState.current;
    if (current && current->parent) {
        ValueText(dc, current->itemName, text, size);
        return;
    }
    if (GetWindowTextA(window, text, size) <= 0) ValueText(dc, screenState.productName, text, size);
}

void AccessibleName(HWND window, HDC dc, const AccessibleChild& child, char* text, int size) {
    if (child.role == kAccessibleClient) ClientName(window, dc, text, size);
    else ValueText(dc, child.value, text, size);
}

void AccessibleDescription(HDC dc, const AccessibleChild& child, char* text, int size) {
    if (size > 0) text[0] = '\0';
    if (child.role == kAccessibleClient && screenState.root) ValueText(dc, screenState.root->explain, text, size);
    if (child.role == kAccessibleButton) ElementExplanation(dc, child.element, text, size);
}

static bool OpensSubMenu(HitCode code) {
    const MenuNode* current = screenState.current;
    return current && code >= 0 && code < current->childCount && current->children[code] &&
           current->children[code]->childCount > 0;
}

DWORD AccessibleState(HWND window, HDC dc, const AccessibleChild& child) {
    bool hasFocus = GetFocus() == window;
    HitCode focus = FocusedElement(dc);
    if (child.role == kAccessibleClient) {
        return STATE_SYSTEM_FOCUSABLE | (hasFocus && focus == kHitNothing ? STATE_SYSTEM_FOCUSED : 0);
    }
    bool minimised = IsIconic(window) != 0;
    DWORD state = minimised ? STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN : 0;
    if (child.role == kAccessibleStaticText) return state | STATE_SYSTEM_READONLY;
    if (!minimised) state |= STATE_SYSTEM_FOCUSABLE;
    if (hasFocus && focus == child.element) state |= STATE_SYSTEM_FOCUSED;
    if (HotElement() == child.element) state |= STATE_SYSTEM_HOTTRACKED;
    if (OpensSubMenu(child.element)) state |= STATE_SYSTEM_HASPOPUP;
    if (!IsWindowEnabled(window)) state |= STATE_SYSTEM_UNAVAILABLE;
    return state;
}

void AccessibleLocation(HWND window, HDC dc, const AccessibleChild& child, RECT* screenRect) {
    RECT box = {};
    if (child.role == kAccessibleClient) {
        GetClientRect(window, &box);
    } else {
        TextSpec spec = {};
        MeasureTextSpec(dc, child.value, &spec);
        box = spec.rect;
    }
    POINT corner = {box.left, box.top};
    ClientToScreen(window, &corner);
    *screenRect = RECT{corner.x, corner.y, corner.x + box.right - box.left, corner.y + box.bottom - box.top};
}

const char* AccessibleDefaultAction(const AccessibleChild& child) {
    return child.role == kAccessibleButton ? "Press" : nullptr;
}

LONG AccessibleFocus(HWND window, HDC dc) {
    if (GetFocus() != window) return -1;
    return ElementChildId(dc, FocusedElement(dc));
}

LONG AccessibleHitTest(HWND window, HDC dc, POINT screenPoint) {
    POINT point = screenPoint;
    ScreenToClient(window, &point);
    RECT client;
    GetClientRect(window, &client);
    if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom) {
        return -1;
    }
    HitCode code = HitTest(window, dc, point.x, point.y);
    if (code != kHitNothing) return ElementChildId(dc, code);
    const char* statics[kMaxStaticTexts];
    int count = ListStaticTexts(dc, statics);
    for (int i = 0; i < count; ++i) {
        TextSpec spec = {};
        MeasureTextSpec(dc, statics[i], &spec);
        const RECT& r = spec.rect;
        if (r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom) return i + 1;
    }
    return CHILDID_SELF;
}

AccessibleAnswer AccessibleNavigate(HDC dc, LONG from, AccessibleStep step, LONG* to) {
    int count = AccessibleChildCount(dc);
    bool fromSelf = from == CHILDID_SELF;
    bool childStep = step == kStepNext || step == kStepPrevious;
    if (!fromSelf && !childStep) return kAnswerInvalid;
    if (fromSelf && childStep) return kAnswerNone;
    LONG target = step == kStepFirstChild ? 1 : step == kStepLastChild ? count : step == kStepNext ? from + 1 : from - 1;
    if (target < 1 || target > count) return kAnswerNone;
    *to = target;
    return kAnswerDone;
}

AccessibleAnswer AccessibleRequest(HWND window, const AccessibleChild& child, bool takeFocus) {
    if (child.role != kAccessibleButton) return kAnswerUnsupported;
    if (!IsWindowEnabled(window)) return kAnswerUnavailable;
    LPARAM menu = reinterpret_cast<LPARAM>(screenState.current);
    UINT message = takeFocus ? kMsgHighlightElement : kMsgActivateElement;
    PostMessageA(window, message, static_cast<WPARAM>(child.element), menu);
    return kAnswerDone;
}
