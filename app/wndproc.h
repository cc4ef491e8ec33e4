// The window procedure of the main window and the dialog procedure of the About box. Both are
// exported from the Windows executable by name.
#pragma once

#include "winapi.h"

extern "C" {
// Handles the main window's messages: creation reads the screen texts and fonts, painting composes
// the screen, mouse messages drive hover and activation while the window is active, keys and
// typed characters move the highlight and activate (nav/keyboard.h), the palette messages, the
// system menu's "About...", and destruction releases everything and ends the loop.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The About box: OK, Enter, Esc and the Close command end it. Returns 1 when it handled the
// message, 0 otherwise.
INT_PTR CALLBACK About(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
