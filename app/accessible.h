// What screen readers are given of the main window. On Windows the client area answers as a
// Microsoft Active Accessibility object (IAccessible) over the accessible model of
// app/accessible_model.h: the static texts and the current menu's elements as its children, and
// the events the navigation raises (nav/hover.h). Elsewhere there is no accessibility bridge to
// answer yet.
#pragma once

#include "winapi.h"

// WM_GETOBJECT: for OBJID_CLIENT (Windows) a reference to a new accessible object of the window,
// from LresultFromObject; for any other object, and when the accessibility library cannot be
// loaded, what DefWindowProcA answers.
LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId);
