// The menu from the keyboard: keys move the highlight through the current menu's elements (in the
// order of nav/elements.h), activate the highlighted one as a click does, and leave a sub-menu.
#pragma once

#include "winapi.h"

// A key pressed in the main window (WM_KEYDOWN): Down, Right and Tab move the highlight to the next
// element, wrapping round; Up, Left and Shift+Tab to the previous; Home and End to the first and
// the last. From a menu just entered (nothing highlighted yet) the next is the first and the
// previous the last; otherwise the move starts from the element highlighted last in this menu,
// also when the pointer has left it since, and after Back from the item the user came back from.
// Return and Space activate the highlighted element (with none, the focused one) as a click on
// it does; Escape in a sub-menu does what its Exit element does, on the top menu
// nothing. A held key's repeats move on but do not activate or leave again. Keys that come while
// an element's action is under way do nothing. Returns 1 for these keys, 0 for any other.
int HandleMenuKey(HWND window, HDC dc, int virtualKey, bool shift, bool repeat);

// A character typed in the main window (WM_CHAR): moves the highlight to the next element, after
// the one the keys would start from and wrapping round, whose underlined letter (the first that
// a '&' marks in its text, as DrawTextA draws it) is the character; when none has it, to the next
// whose drawn text starts with it (blanks before the text do not count; the Exit element counts
// like the items). Letters are compared without regard to case in the ANSI code page, and in a
// double-byte code page as whole characters: a lead byte waits for the trail byte that the next
// WM_CHAR brings. Control characters and the blank (which activates) do nothing, nor does a
// character that no element has. Returns 1 when it moved.
int HandleMenuChar(HWND window, HDC dc, char character);
