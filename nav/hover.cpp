#include "nav/hover.h"

#include "menu/tree.h"
#include "nav/elements.h"
#include "screen/paint.h"
#include "screen/text_element.h"

NavigationState navigationState = {kHitNothing, false, false};

void ResetNavigationState(void) { navigationState = NavigationState{kHitNothing, false, false}; }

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

static bool IsElement(HitCode code) { return code != kHitNothing && code != kHitRefresh; }

static bool KeyboardHighlightShows(void) {
    return navigationState.byKeyboard && IsElement(screenState.hovered);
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

// The drawing both sources share. The old element goes back first and the new highlight and the
// explanation are drawn over it, so that where boxes overlap the final picture shows the new
// element highlighted and the whole explanation.
static void MoveHighlight(HWND window, HDC dc, HitCode code) {
    RestoreNormal(window, dc, screenState.hovered);
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (value && value[0]) DrawTextElement(window, dc, value, kDrawHighlighted, slot);
    ShowExplanation(window, dc, code);
    // A menu just shown (hovered -2) has nothing highlighted last.
    if (screenState.hovered == kHitRefresh) navigationState.lastHighlighted = kHitNothing;
    screenState.hovered = code;
    if (!IsElement(code)) return;
    navigationState.lastHighlighted = code;
    int child = ElementPosition(dc, code);
    if (child) NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, child);
}

static void TakePointer(HWND window) {
    screenState.savedCursor = SetCursor(screenState.handCursor);
    SetCapture(window);
}

static void GivePointerBack(void) {
    SetCursor(screenState.savedCursor);
    ReleaseCapture();
}

void HighlightElement(HWND window, HDC dc, HitCode code) {
    if (code == screenState.hovered) return;
    if (code == kHitNothing) GivePointerBack();
    else TakePointer(window);
    navigationState.byKeyboard = false;
    MoveHighlight(window, dc, code);
}

void HighlightFromKeyboard(HWND window, HDC dc, HitCode code) {
    if (GetCapture() == window) GivePointerBack();
    navigationState.byKeyboard = true;
    if (code != screenState.hovered) MoveHighlight(window, dc, code);
}

void RedrawKeyboardHighlight(HWND window, HDC dc) {
    if (!KeyboardHighlightShows()) return;
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(screenState.hovered, &slot);
    if (value && value[0]) DrawTextElement(window, dc, value, kDrawHighlighted, slot);
    ShowExplanation(window, dc, screenState.hovered);
}

void TrackHover(HWND window, HDC dc, int x, int y) {
    HitCode code = HitTest(window, dc, x, y);
    if (KeyboardHighlightShows()) {
        if (code == kHitNothing) return;
        if (code == screenState.hovered) {  // the same element, now the mouse's: no redraw
            TakePointer(window);
            navigationState.byKeyboard = false;
            return;
        }
    }
    HighlightElement(window, dc, code);
}
