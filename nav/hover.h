// Hit testing and hover feedback: which element of the current menu lies under a point, and the
// highlight, explanation, cursor and capture that follow the pointer.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

// The element of the current menu at (x, y) in client pixels: 21 the Exit element (tested first),
// else the lowest item index whose box holds the point, else -1. Boxes hold a point strictly
// inside their edges; elements with an empty value are never hit. No side effects.
HitCode HitTest(HWND window, HDC dc, int x, int y);

// Makes code (an element of the current menu, or -1 for none) the highlighted element when it
// differs from screenState.hovered: an element gets the hand cursor and the mouse capture, none
// puts the previous cursor back and lets the capture go; the old element is put back in its
// normal state, then the new one is drawn highlighted and its explanation (the top menu's for
// none) shown, so that overlapping boxes end right. Draws on dc, the window's own DC.
void HighlightElement(HWND window, HDC dc, HitCode code);

// HighlightElement for the element under (x, y).
void TrackHover(HWND window, HDC dc, int x, int y);
