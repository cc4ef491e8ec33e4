// Hit testing and hover feedback: which element of the current menu lies under a point, and the
// highlight, explanation, cursor and capture that follow the pointer. The keyboard moves the same
// highlight (nav/keyboard.h), without the cursor and the capture.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

// Who put the highlight where it is, and where the keyboard goes on from: the navigation's part of
// the screen's state beside screenState.hovered. Window creation starts it afresh.
struct NavigationState {
    HitCode lastHighlighted;  // the element highlighted last in the current menu, -1 none
    bool byKeyboard;          // the element highlighted now was moved to by a key
    bool acting;              // an element's action is under way (its boxes may be up)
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
// readers are told of the newly highlighted element (EVENT_OBJECT_FOCUS).
void HighlightElement(HWND window, HDC dc, HitCode code);

// The keyboard's highlight: code (an element of the current menu) drawn as HighlightElement
// draws it, but the pointer keeps its cursor and nothing is captured; a capture the mouse held is
// let go and the cursor it replaced put back, so that the pointer is free to go anywhere.
void HighlightFromKeyboard(HWND window, HDC dc, HitCode code);

// Draws the keyboard's highlight again over a full paint, which shows every element normal: the
// element a key moved to stays highlighted, as a focused control stays focused. Nothing while the
// highlight is the mouse's or there is none.
void RedrawKeyboardHighlight(HWND window, HDC dc);

// HighlightElement for the element under (x, y). While the keyboard's highlight shows, the
// pointer over no element leaves it where it is, and the pointer on any element (the highlighted
// one too) makes the highlight the mouse's again.
void TrackHover(HWND window, HDC dc, int x, int y);
