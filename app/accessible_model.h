// The menu as screen readers are given it, independent of any accessibility interface: the main
// window's client area is one object whose children are simple elements, each known by its child
// id, every answer read from the screen's state at the moment it is asked.
//
// Child ids: 0 (CHILDID_SELF) the client area itself, named after the current menu and described
// by the top menu's explanation; then the static texts that show text, in reading order (see
// ListStaticTexts), as read-only static texts; then the current menu's elements in keyboard order
// (ListElements) as push buttons, named by their text as drawn and described by their
// explanation. With a product name and a vendor name on screen and a menu of two items and Exit,
// 1 is the product name, 2 the vendor name, 3 and 4 the items and 5 Exit. The events the
// navigation raises (nav/hover.h) name the same ids.
#pragma once

#include "winapi.h"

#include "state/screen_state.h"

enum AccessibleRole {
    kAccessibleClient,      // the menu itself
    kAccessibleStaticText,  // a static text: read, never focused or pressed
    kAccessibleButton,      // an element of the current menu
};

struct AccessibleChild {
    AccessibleRole role;
    HitCode element;    // the button's element; -1 otherwise
    const char* value;  // the text element value of a static text or a button; null for the client
};

// The number of children (static texts and buttons) of the menu on screen.
int AccessibleChildCount(HDC dc);

// What child id names; false for an id that names nothing now.
bool FindAccessibleChild(HDC dc, LONG id, AccessibleChild* child);

// The name, into text (size bytes, cut to fit): the client's is the current menu's (the window's
// title on the top menu, or the product name when the title is empty; a sub-menu's the text of
// the item that opens it); a static text's or a button's its text as drawn. Empty for none.
void AccessibleName(HWND window, HDC dc, const AccessibleChild& child, char* text, int size);

// The description, the same way: the client's the top menu's explanation, a button's its own
// explanation, a static text's none.
void AccessibleDescription(HDC dc, const AccessibleChild& child, char* text, int size);

// STATE_SYSTEM_ bits. A button: focusable, focused when it has the keyboard focus while the window
// has the system's focus, hot-tracked under the mouse's highlight, has-popup when it opens a
// sub-menu, unavailable while the window is disabled (a box of the menu is up). A static text:
// read-only. The client: focusable, focused when no element is. Children of a minimised window
// are invisible and off-screen, and cannot be focused.
DWORD AccessibleState(HWND window, HDC dc, const AccessibleChild& child);

// The child's rectangle on the screen: the client area, or the element's box.
void AccessibleLocation(HWND window, HDC dc, const AccessibleChild& child, RECT* screenRect);

// The default action's name: "Press" for a button, null for the others.
const char* AccessibleDefaultAction(const AccessibleChild& child);

// The child id the keyboard focus is on: an element's, or CHILDID_SELF; -1 when the window does
// not have the system's focus.
LONG AccessibleFocus(HWND window, HDC dc);

// The child at a point of the screen: a button (as the mouse hits it), else a static text whose
// box holds the point, else CHILDID_SELF; -1 for a point outside the client area.
LONG AccessibleHitTest(HWND window, HDC dc, POINT screenPoint);

enum AccessibleStep { kStepFirstChild, kStepLastChild, kStepNext, kStepPrevious };
enum AccessibleAnswer { kAnswerDone, kAnswerNone, kAnswerInvalid, kAnswerUnsupported, kAnswerUnavailable };

// Navigation from child id from: first and last child only from the client (kAnswerInvalid from a
// child), next and previous only between children (kAnswerNone from the client, which has no
// sibling here); kAnswerNone past either end. Sets *to on kAnswerDone.
AccessibleAnswer AccessibleNavigate(HDC dc, LONG from, AccessibleStep step, LONG* to);

// The button's default action (as a click) or taking the focus (as a key moving to it), posted to
// the window's message loop so that the reader's call returns at once: kAnswerUnsupported for the
// client and the static texts, kAnswerUnavailable while the window is disabled.
AccessibleAnswer AccessibleRequest(HWND window, const AccessibleChild& child, bool takeFocus);
