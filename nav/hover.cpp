#include "nav/hover.h"

#include "menu/tree.h"
#include "screen/paint.h"
#include "screen/text_element.h"

// Strictly inside: a point on an edge of the box is outside it.
static bool BoxHolds(HDC dc, const char* value, int x, int y) {
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    return spec.rect.left < x && x < spec.rect.right && spec.rect.top < y && y < spec.rect.bottom;
}

HitCode HitTest([[maybe_unused]] HWND window, HDC dc, int x, int y) {
    const MenuNode* current = screenState.current;
    if (!current) return kHitNothing;
    if (current->exit[0] && BoxHolds(dc, current->exit, x, y)) return kHitExit;
    for (int i = 0; i < current->childCount; ++i) {
        const MenuNode* child = current->children[i];
        if (child && child->itemName[0] && BoxHolds(dc, child->itemName, x, y)) return i;
    }
    return kHitNothing;
}

// The value and font slot of an element of the current menu; null for -1, -2 or a stale index.
static const char* ElementValue(HitCode code, FontSlot* slot) {
    const MenuNode* current = screenState.current;
    if (!current) return nullptr;
    if (code == kHitExit) {
        *slot = kSlotExit;
        return current->exit;
    }
    if (code >= 0 && code < current->childCount && current->children[code]) {
        *slot = kSlotItem;
        return current->children[code]->itemName;
    }
    return nullptr;
}

// Puts the element of code back in its normal state: its box as the composed screen holds it, so
// that no fringe of the smoothed highlighted letters stays (drawing the normal letters over them
// would leave one).
static void RestoreNormal(HWND window, HDC dc, HitCode code) {
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (!value || !value[0]) return;
    if (screenState.screenBitmap) RestoreElement(dc, value);
    else DrawTextElement(window, dc, value, kDrawNormal, slot);
}

void HighlightElement(HWND window, HDC dc, HitCode code) {
    if (code == screenState.hovered) return;
    if (code == kHitNothing) {
        SetCursor(screenState.savedCursor);
        ReleaseCapture();
    } else {
        screenState.savedCursor = SetCursor(screenState.handCursor);
        SetCapture(window);
    }
    // The old element goes back first and the new highlight and the explanation are drawn over
    // it, so that where boxes overlap the final picture shows the new element highlighted and the
    // whole explanation.
    RestoreNormal(window, dc, screenState.hovered);
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (value && value[0]) DrawTextElement(window, dc, value, kDrawHighlighted, slot);
    ShowExplanation(window, dc, code);
    screenState.hovered = code;
}

void TrackHover(HWND window, HDC dc, int x, int y) {
    HighlightElement(window, dc, HitTest(window, dc, x, y));
}
