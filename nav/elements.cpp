#include "nav/elements.h"

#include "screen/text_element.h"

const char* ElementValue(HitCode code, FontSlot* slot) {
    const MenuNode* current = screenState.current;
    if (!current) return nullptr;
    if (code == kHitExit) {
        *slot = kSlotExit;
        return current->exit;
    }
    if (code >= 0 && code < current->childCount && current->children[code]) {
        *slot = kSlotItem;
        return current->children[code]->itemName;
    }
    return nullptr;
}

// The explanation value of an element, as ShowExplanation picks it; null when there is none.
static const char* ExplanationValue(HitCode code) {
    FontSlot slot = kSlotNone;
    if (!ElementValue(code, &slot)) return nullptr;
    const MenuNode* current = screenState.current;
    return code == kHitExit ? current->exitExp : current->children[code]->explain;
}

// The display text of a value without its line-break characters (a line break is already a blank
// and a carriage return); empty for a null or empty value.
static void DisplayText(HDC dc, const char* value, char* text, int size) {
    if (size <= 0) return;
    text[0] = '\0';
    if (!value || !value[0]) return;
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    int n = 0;
    for (const char* p = spec.displayText; *p && n < size - 1; ++p) {
        if (*p != '\r') text[n++] = *p;
    }
    text[n] = '\0';
}

static bool ShowsText(HDC dc, HitCode code) {
    FontSlot slot = kSlotNone;
    char text[kTextLimit + 1];
    DisplayText(dc, ElementValue(code, &slot), text, sizeof text);
    for (const char* p = text; *p; ++p) {
        if (*p != ' ' && *p != '\t') return true;
    }
    return false;
}

int ListElements(HDC dc, HitCode elements[kMaxElements]) {
    const MenuNode* current = screenState.current;
    if (!current) return 0;
    int count = 0;
    for (int i = 0; i < current->childCount && i < kMaxChildren; ++i) {
        if (ShowsText(dc, i)) elements[count++] = i;
    }
    if (ShowsText(dc, kHitExit)) elements[count++] = kHitExit;
    return count;
}

int ElementPosition(HDC dc, HitCode code) {
    HitCode elements[kMaxElements];
    int count = ListElements(dc, elements);
    for (int i = 0; i < count; ++i) {
        if (elements[i] == code) return i + 1;
    }
    return 0;
}

void ElementText(HDC dc, HitCode code, char* text, int size) {
    FontSlot slot = kSlotNone;
    DisplayText(dc, ElementValue(code, &slot), text, size);
}

void ElementExplanation(HDC dc, HitCode code, char* text, int size) {
    DisplayText(dc, ExplanationValue(code), text, size);
}

int ElementBox(HDC dc, HitCode code, RECT* box) {
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (!value || !value[0]) return 0;
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    *box = spec.rect;
    return 1;
}
