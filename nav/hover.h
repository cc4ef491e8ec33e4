// Hit testing and hover feedback: which element of the current menu lies under a point, and the
// highlight, explanation, cursor and capture that follow the pointer. The keyboard moves the same
// highlight (nav/keyboard.h), without the cursor and the capture.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

// Who put the highlight where it is, where the keyboard goes on from and where its focus is: the
// navigation's part of the screen's state beside screenState.hovered. Window creation starts it
// afresh.
//
// The keyboard focus is what screen readers are told is focused: the element a key (or a
// reader's request) moved the highlight to, or after Back the item the user came back from; the
// menu itself (-1) when the mouse has taken the highlight, and in a menu just entered. The mouse's
// highlight is hot-tracking, not focus.
struct NavigationState {
    HitCode lastHighlighted;  // where the keys go on from in the current menu, -1 the start
    HitCode focus;            // the element with the keyboard focus, -1 the menu itself
    bool byKeyboard;          // the element highlighted now was moved to by a key
    bool acting;              // an element's action is under way (its boxes may be up)
    bool focusCues;           // the keyboard has moved the highlight since the mouse last moved
    bool pointerSeen;         // pointer holds the last position the mouse was seen at
    POINT pointer;
};
extern NavigationState navigationState;

// Puts navigationState back to its start: nothing highlighted yet, no action under way.
void ResetNavigationState(void);

// The element of the current menu at (x, y) in client pixels: 21 the Exit element (tested first),
// else the lowest item index whose box holds the point, else -1. Boxes hold a point strictly
// inside their edges; elements with an empty value are never hit. No side effects.
HitCode HitTest(HWND window, HDC dc, int x, int y);

// Makes code (an element of the current menu, or -1 for none) the highlighted element when it
// differs from screenState.hovered: an element gets the hand cursor and the mouse capture, none
// puts the previous cursor back and lets the capture go; the old element is put back in its
// normal state, then the new one is drawn highlighted and its explanation (the top menu's for
// none) shown, so that overlapping boxes end right. Draws on dc, the window's own DC. Screen
// readers are told of it as hot-tracking (EVENT_OBJECT_STATECHANGE for the element that stops and
// the one that starts being hot); when it takes the highlight from the keyboard, the keyboard
// focus goes back to the menu itself (EVENT_OBJECT_FOCUS for the client).
void HighlightElement(HWND window, HDC dc, HitCode code);

// The keyboard's highlight: code (an element of the current menu) drawn as HighlightElement
// draws it, but the pointer keeps its cursor and nothing is captured; a capture the mouse held is
// let go and the cursor it replaced put back, so that the pointer is free to go anywhere. The
// element gets the keyboard focus (EVENT_OBJECT_FOCUS when it changes) and the focus rectangle.
void HighlightFromKeyboard(HWND window, HDC dc, HitCode code);

// Draws the keyboard's highlight and focus rectangle again over a full paint, which shows every
// element normal: the element a key moved to stays highlighted, as a focused control stays
// focused. Nothing while the highlight is the mouse's or there is none.
void RedrawKeyboardHighlight(HWND window, HDC dc);

// HighlightElement for the element under (x, y). A move of the pointer takes the focus rectangle
// away. While the keyboard's highlight shows, the pointer over no element leaves it where it is,
// and the pointer on any element (the highlighted one too) makes the highlight the mouse's again.
void TrackHover(HWND window, HDC dc, int x, int y);

// After another menu has been drawn (hovered is -2): the keyboard focus goes to the element the
// keys go on from (navigationState.lastHighlighted, set by the caller: after Back the item the
// user came back from) or, when there is none, to the menu itself; screen readers are told that
// the menu's children changed (EVENT_OBJECT_REORDER) and then where the focus is, and the focus
// rectangle is drawn when the keyboard is in use.
void ShowMenuFocus(HWND window, HDC dc);

// The element the keyboard focus is on in the current menu, -1 for the menu itself (also when the
// element is no longer shown).
HitCode FocusedElement(HDC dc);

// The element the mouse's highlight is on (hot-tracked), -1 for none.
HitCode HotElement(void);

// Tells screen readers where the keyboard focus is when the window gets the focus (WM_SETFOCUS):
// EVENT_OBJECT_FOCUS for the focused element. For the menu itself the system's own event for the
// window is the one.
void TellFocusOnWindowFocus(HWND window, HDC dc);
