// What screen readers are given of the main window. On Windows the client area answers as a
// Microsoft Active Accessibility object (IAccessible) over the accessible model of
// app/accessible_model.h: the static texts and the current menu's elements as its children, and
// the events the navigation raises (nav/hover.h). On Linux the same model answers through the
// layer's IAccessible (platform/winapi.h), which the layer's accessibility bridge gives to AT-SPI.
#pragma once

#include "winapi.h"

// WM_GETOBJECT: for OBJID_CLIENT a reference to a new accessible object of the window (on
// Windows from LresultFromObject, on Linux the object's address); for any other object, and when
// the accessibility library cannot be loaded (Windows), what DefWindowProcA answers.
LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId);
