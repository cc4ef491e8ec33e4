#include "nav/hover.h"

#include "menu/tree.h"
#include "nav/elements.h"
#include "screen/paint.h"
#include "screen/text_element.h"

NavigationState navigationState = {kHitNothing, kHitNothing, false, false, false, false, {0, 0}};

void ResetNavigationState(void) {
    navigationState = NavigationState{kHitNothing, kHitNothing, false, false, false, false, {0, 0}};
}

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

HitCode HotElement(void) {
    return !navigationState.byKeyboard && IsElement(screenState.hovered) ? screenState.hovered
                                                                          : kHitNothing;
}

HitCode FocusedElement(HDC dc) {
    HitCode focus = navigationState.focus;
    return IsElement(focus) && ElementPosition(dc, focus) ? focus : kHitNothing;
}

static void Tell(HWND window, HDC dc, DWORD event, HitCode code) {
    NotifyWinEvent(event, window, OBJID_CLIENT, IsElement(code) ? ElementChildId(dc, code) : CHILDID_SELF);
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

static void DrawHighlighted(HWND window, HDC dc, HitCode code) {
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (value && value[0]) DrawTextElement(window, dc, value, kDrawHighlighted, slot);
}

// Draws the focused element afresh as it stands (highlighted with its explanation, or normal) and,
// with marked, its focus rectangle on its box. Drawing it whole each time keeps exactly one
// rectangle on the screen, whatever was drawn there before.
static void RedrawFocusedElement(HWND window, HDC dc, bool marked) {
    HitCode focus = FocusedElement(dc);
    if (focus == kHitNothing) return;
    RestoreNormal(window, dc, focus);
    if (focus == screenState.hovered) {
        DrawHighlighted(window, dc, focus);
        ShowExplanation(window, dc, focus);
    }
    RECT box;
    if (marked && ElementBox(dc, focus, &box)) DrawFocusRect(dc, &box);
}

// Moves the keyboard focus to code (-1 the menu itself). The callers see to the rectangle.
static void MoveFocus(HWND window, HDC dc, HitCode code) {
    if (code == navigationState.focus) return;
    navigationState.focus = code;
    Tell(window, dc, EVENT_OBJECT_FOCUS, code);
}

// Takes the rectangle off a focused element that is not highlighted (after Back), before the
// highlight moves; the highlighted element's goes when the highlight leaves it. Putting back only
// the box that holds the rectangle keeps overlapping elements as the highlight draws them.
static void UnmarkAside(HWND window, HDC dc) {
    if (navigationState.focusCues && navigationState.focus != screenState.hovered) {
        RedrawFocusedElement(window, dc, false);
    }
}

// The drawing both sources share. The old element goes back first and the new highlight and the
// explanation are drawn over it, so that where boxes overlap the final picture shows the new
// element highlighted and the whole explanation.
static void MoveHighlight(HWND window, HDC dc, HitCode code) {
    RestoreNormal(window, dc, screenState.hovered);
    DrawHighlighted(window, dc, code);
    ShowExplanation(window, dc, code);
    screenState.hovered = code;
    if (IsElement(code)) navigationState.lastHighlighted = code;
}

static void TakePointer(HWND window) {
    screenState.savedCursor = SetCursor(screenState.handCursor);
    SetCapture(window);
}

static void GivePointerBack(void) {
    SetCursor(screenState.savedCursor);
    ReleaseCapture();
}

// The mouse's highlight on code, which is hot from now on; the keyboard focus leaves an element
// for the menu itself.
static void MakeHot(HWND window, HDC dc, HitCode code, HitCode wasHot) {
    if (IsElement(wasHot) && wasHot != code) Tell(window, dc, EVENT_OBJECT_STATECHANGE, wasHot);
    if (IsElement(code)) MoveFocus(window, dc, kHitNothing);
    if (IsElement(code) && code != wasHot) Tell(window, dc, EVENT_OBJECT_STATECHANGE, code);
}

void HighlightElement(HWND window, HDC dc, HitCode code) {
    if (code == screenState.hovered) return;
    if (code == kHitNothing) GivePointerBack();
    else TakePointer(window);
    HitCode wasHot = HotElement();
    UnmarkAside(window, dc);
    navigationState.byKeyboard = false;
    MoveHighlight(window, dc, code);
    MakeHot(window, dc, code, wasHot);
}

void HighlightFromKeyboard(HWND window, HDC dc, HitCode code) {
    if (GetCapture() == window) GivePointerBack();
    HitCode wasHot = HotElement();
    UnmarkAside(window, dc);
    navigationState.byKeyboard = true;
    navigationState.focusCues = true;
    if (code != screenState.hovered) MoveHighlight(window, dc, code);
    if (IsElement(wasHot)) Tell(window, dc, EVENT_OBJECT_STATECHANGE, wasHot);
    MoveFocus(window, dc, code);
    RedrawFocusedElement(window, dc, true);
}

void RedrawKeyboardHighlight(HWND window, HDC dc) {
    if (KeyboardHighlightShows()) {
        DrawHighlighted(window, dc, screenState.hovered);
        ShowExplanation(window, dc, screenState.hovered);
    }
    if (navigationState.focusCues) RedrawFocusedElement(window, dc, true);
}

// The mouse in use again: the focus rectangle goes (a message at the same place, as the system
// sends when windows change under a still pointer, is no use of the mouse).
static void NoteMouse(HWND window, HDC dc, int x, int y) {
    bool moved = !navigationState.pointerSeen || navigationState.pointer.x != x ||
                 navigationState.pointer.y != y;
    navigationState.pointerSeen = true;
    navigationState.pointer = POINT{x, y};
    if (!moved || !navigationState.focusCues) return;
    navigationState.focusCues = false;
    RedrawFocusedElement(window, dc, false);
}

void TrackHover(HWND window, HDC dc, int x, int y) {
    NoteMouse(window, dc, x, y);
    HitCode code = HitTest(window, dc, x, y);
    if (KeyboardHighlightShows()) {
        if (code == kHitNothing) return;
        if (code == screenState.hovered) {  // the same element, now the mouse's
            TakePointer(window);
            navigationState.byKeyboard = false;
            if (navigationState.focusCues) RedrawFocusedElement(window, dc, false);
            MakeHot(window, dc, code, kHitNothing);
            return;
        }
    }
    HighlightElement(window, dc, code);
}

void ShowMenuFocus(HWND window, HDC dc) {
    HitCode from = navigationState.lastHighlighted;
    navigationState.focus = IsElement(from) && ElementPosition(dc, from) ? from : kHitNothing;
    NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
    Tell(window, dc, EVENT_OBJECT_FOCUS, navigationState.focus);
    if (navigationState.focusCues) RedrawFocusedElement(window, dc, true);
}

void TellFocusOnWindowFocus(HWND window, HDC dc) {
    HitCode focus = FocusedElement(dc);
    if (focus != kHitNothing) Tell(window, dc, EVENT_OBJECT_FOCUS, focus);
}
