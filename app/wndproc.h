// The window procedure of the main window and the dialog procedure of the About box. Both are
// exported from the Windows executable by name.
#pragma once

#include "winapi.h"

// The main window's own messages: what a screen reader asked of an element, carried out from the
// message loop so that the reader's call returns at once (an action may bring up boxes). wParam is
// the element's HitCode, lParam the menu (screenState.current) it was asked in; a request for a
// menu no longer on screen, or one that comes while the window is disabled, does nothing.
constexpr UINT kMsgActivateElement = WM_USER + 1;   // as a click on it
constexpr UINT kMsgHighlightElement = WM_USER + 2;  // as a key moving to it

extern "C" {
// Handles the main window's messages: creation reads the screen texts and fonts, painting composes
// the screen, mouse messages drive hover and activation while the window is active, keys and
// typed characters move the highlight and activate (nav/keyboard.h), the palette messages, the
// system menu's "About...", WM_GETOBJECT for screen readers (app/accessible.h) and WM_SETFOCUS,
// which tells them of the focused element again, and destruction
// releases everything and ends the loop.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The About box: OK, Enter, Esc and the Close command end it. Returns 1 when it handled the
// message, 0 otherwise.
INT_PTR CALLBACK About(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
