// The elements of the current menu one by one, as the keyboard steps through them and screen
// readers list them: each element's value, text, explanation and box.
#pragma once

#include "winapi.h"

#include "menu/tree.h"
#include "state/format.h"
#include "state/screen_state.h"

constexpr int kMaxElements = kMaxChildren + 1;  // every item and the Exit element

// The value and font slot of element code of the current menu (21 the Exit element, 0..19 an
// item); null for -1, -2, an index without a child, or when no menu is current. slot may be null
// when the caller does not draw.
const char* ElementValue(HitCode code, FontSlot* slot = nullptr);

// The current menu's elements in keyboard order: the items whose text shows something other than
// blanks, in Items order, then the Exit element when its text does. Fills elements and returns
// how many there are; 0 when no menu is current.
int ListElements(HDC dc, HitCode elements[kMaxElements]);

// The place of code in that list, counted from 1; 0 when the element is not in the list.
int ElementPosition(HDC dc, HitCode code);

// The static texts (ProductName, VendorName, StaticText, StaticText1) whose text shows something
// other than blanks, in reading order: by the tops of their boxes, then by their left edges, then
// in that order. Fills values with the screen's values and returns how many there are.
constexpr int kMaxStaticTexts = 4;
int ListStaticTexts(HDC dc, const char* values[kMaxStaticTexts]);

// The child id screen readers know an element by: the static texts come first (1 ..), then the
// elements in keyboard order; 0 (the menu itself) when code is not in the list.
LONG ElementChildId(HDC dc, HitCode code);

// The text of a text element value as the screen shows it: without its line-break characters (a
// line break shows as a blank) and without the '&' marks that DrawText turns into underlines ("&&"
// shows one '&'), into text (size bytes, cut to fit); empty for a null or empty value.
void ValueText(HDC dc, const char* value, char* text, int size);

// ValueText of element code; empty for an element that is not there.
void ElementText(HDC dc, HitCode code, char* text, int size);

// The text of the element's explanation (the Exit element's ExitExp, an item's Explain), the same
// way; empty when it has none.
void ElementExplanation(HDC dc, HitCode code, char* text, int size);

// The element's box in client pixels, as hit testing measures it. Returns 0 and leaves box for an
// element that is not there.
int ElementBox(HDC dc, HitCode code, RECT* box);
