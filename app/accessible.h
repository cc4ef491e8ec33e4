// What screen readers are given of the main window. On Windows the client area answers as a
// Microsoft Active Accessibility object (IAccessible) whose children are the current menu's
// elements in keyboard order (nav/elements.h): push buttons named by their text, described by
// their explanation, focused when highlighted, placed at their boxes, whose default action
// activates them as a click does. Elsewhere there is no accessibility bridge to answer.
#pragma once

#include "winapi.h"

// WM_GETOBJECT: for OBJID_CLIENT (Windows) a reference to a new accessible object of the window,
// from LresultFromObject; for any other object, and when the accessibility library cannot be
// loaded, what DefWindowProcA answers.
LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId);
