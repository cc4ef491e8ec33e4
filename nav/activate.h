// Item activation and navigation: what a click on an element of the current menu does.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

// Carries out the action of the element code (0..19 an item of the current menu, 21 its Exit
// element) on which the left button was released: back one level or end the program, enter a
// sub-menu, switch the language, open the current folder, or start the item's command — with the
// failure message and the open-file dialog when the shell cannot start it. dc is the window's DC.
// navigationState.acting is set while it runs. A new menu on screen is told to screen readers
// (EVENT_OBJECT_REORDER, then EVENT_OBJECT_FOCUS: see ShowMenuFocus); after Back the keys go on
// from the item the user came back from.
void ActivateHit(HWND window, HDC dc, HitCode code);

// The size of the open-file dialog record the recovery passes: the record without the trailing
// reserved fields, as the dialog has accepted it since its first 32-bit form.
constexpr DWORD kOpenFileNameSize = 76;

// Quotes one command-line argument by the Windows rules (the C runtime's and CommandLineToArgvW's)
// when it is empty or holds a blank, a tab or a quote, so that it stays one argument. Returns 0
// when the result does not fit size bytes.
int QuoteArgument(const char* argument, char* out, int size);
