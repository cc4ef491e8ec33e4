// Hit testing and hover feedback: which element of the current menu lies under a point, and the
// highlight, explanation, cursor and capture that follow the pointer.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

// The element of the current menu at (x, y) in client pixels: 21 the Exit element (tested first),
// else the lowest item index whose box holds the point, else -1. Boxes hold a point strictly
// inside their edges; elements with an empty value are never hit. No side effects.
HitCode HitTest(HWND window, HDC dc, int x, int y);

// Acts on the element under (x, y) when it differs from screenState.hovered: the new element is
// highlighted with its explanation, the hand cursor set and the mouse captured; the pointer on
// nothing puts the previous cursor back, lets the capture go and shows the top menu's explanation;
// then the old element is put back in its normal state. Draws on dc, the window's own DC.
void TrackHover(HWND window, HDC dc, int x, int y);
