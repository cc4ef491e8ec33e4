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

void TrackHover(HWND window, HDC dc, int x, int y) {
    HitCode code = HitTest(window, dc, x, y);
    if (code == screenState.hovered) return;
    if (code == kHitNothing) {
        SetCursor(screenState.savedCursor);
        ReleaseCapture();
        ShowExplanation(window, dc, kHitNothing);
    } else {
        screenState.savedCursor = SetCursor(screenState.handCursor);
        SetCapture(window);
        FontSlot slot = kSlotNone;
        const char* value = ElementValue(code, &slot);
        DrawTextElement(window, dc, value, kDrawHighlighted, slot);
        ShowExplanation(window, dc, code);
    }
    // The old element goes back as the composed screen holds it: drawing the normal letters over
    // smoothed highlighted ones would leave a fringe of the highlight colour.
    FontSlot oldSlot = kSlotNone;
    const char* old = ElementValue(screenState.hovered, &oldSlot);
    if (old && old[0]) {
        if (screenState.screenBitmap) RestoreElement(dc, old);
        else DrawTextElement(window, dc, old, kDrawNormal, oldSlot);
    }
    screenState.hovered = code;
}
