// The elements of the current menu one by one, as the keyboard steps through them and screen
// readers list them: each element's value, text, explanation and box.
#pragma once

#include "winapi.h"

#include "menu/tree.h"
#include "state/format.h"
#include "state/screen_state.h"

constexpr int kMaxElements = kMaxChildren + 1;  // every item and the Exit element

// The value and font slot of element code of the current menu (21 the Exit element, 0..19 an
// item); null for -1, -2, an index without a child, or when no menu is current.
const char* ElementValue(HitCode code, FontSlot* slot);

// The current menu's elements in keyboard order: the items whose text shows something other than
// blanks, in Items order, then the Exit element when its text does. Fills elements and returns
// how many there are; 0 when no menu is current.
int ListElements(HDC dc, HitCode elements[kMaxElements]);

// The place of code in that list, counted from 1 (the child id screen readers know it by); 0 when
// the element is not in the list.
int ElementPosition(HDC dc, HitCode code);

// The element's text as the screen shows it, a line break as one blank, into text (size bytes,
// cut to fit); empty for an element that is not there.
void ElementText(HDC dc, HitCode code, char* text, int size);

// The text of the element's explanation (the Exit element's ExitExp, an item's Explain), the same
// way; empty when it has none.
void ElementExplanation(HDC dc, HitCode code, char* text, int size);

// The element's box in client pixels, as hit testing measures it. Returns 0 and leaves box for an
// element that is not there.
int ElementBox(HDC dc, HitCode code, RECT* box);
