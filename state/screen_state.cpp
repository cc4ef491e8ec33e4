#include "state/screen_state.h"

// Every field starts zero, empty or null, except hovered (-2).
ScreenState screenState = {};

void ResetScreenState(void) { screenState = ScreenState{}; }

// Slot n is entry n - 1.
static HFONT ScreenState::*const kSlotFields[kFontSlots] = {
    &ScreenState::itemFont,        &ScreenState::explainFont,    &ScreenState::exitFont,
    &ScreenState::staticText1Font, &ScreenState::staticTextFont, &ScreenState::vendorFont,
    &ScreenState::productFont,
};

HFONT* SlotField(FontSlot slot) {
    if (slot < 1 || slot > kFontSlots) return nullptr;
    return &(screenState.*kSlotFields[slot - 1]);
}

HFONT SlotFont(FontSlot slot) {
    HFONT* field = SlotField(slot);
    return field ? *field : nullptr;
}
