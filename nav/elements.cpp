#include "nav/elements.h"

#include "screen/text_element.h"

const char* ElementValue(HitCode code, FontSlot* slot) {
    const MenuNode* current = screenState.current;
    if (!current) return nullptr;
    if (code == kHitExit) {
        if (slot) *slot = kSlotExit;
        return current->exit;
    }
    if (code >= 0 && code < current->childCount && current->children[code]) {
        if (slot) *slot = kSlotItem;
        return current->children[code]->itemName;
    }
    return nullptr;
}

// The explanation value of an element, as ShowExplanation picks it; null when there is none.
static const char* ExplanationValue(HitCode code) {
    if (!ElementValue(code)) return nullptr;
    const MenuNode* current = screenState.current;
    return code == kHitExit ? current->exitExp : current->children[code]->explain;
}

// A line break is already a blank and a carriage return in the display text. An '&' marks the
// character after it (drawn underlined); a last '&' marks nothing and is not drawn.
void ValueText(HDC dc, const char* value, char* text, int size) {
    if (size <= 0) return;
    text[0] = '\0';
    if (!value || !value[0]) return;
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    int n = 0;
    for (const char* p = spec.displayText; *p && n < size - 1; ++p) {
        if (*p == '&' && !*++p) break;
        if (*p != '\r') text[n++] = *p;
    }
    text[n] = '\0';
}

static bool ValueShowsText(HDC dc, const char* value) {
    char text[kTextLimit + 1];
    ValueText(dc, value, text, sizeof text);
    for (const char* p = text; *p; ++p) {
        if (*p != ' ' && *p != '\t') return true;
    }
    return false;
}

static bool ShowsText(HDC dc, HitCode code) {
    return ValueShowsText(dc, ElementValue(code));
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

int ListStaticTexts(HDC dc, const char* values[kMaxStaticTexts]) {
    const char* const all[kMaxStaticTexts] = {screenState.productName, screenState.vendorName,
                                              screenState.staticText, screenState.staticText1};
    RECT boxes[kMaxStaticTexts];
    int count = 0;
    for (const char* value : all) {
        if (!ValueShowsText(dc, value)) continue;
        TextSpec spec = {};
        MeasureTextSpec(dc, value, &spec);
        // Insertion after every box that reads before or together with this one: stable.
        int at = count;
        while (at > 0 && (boxes[at - 1].top > spec.rect.top ||
                          (boxes[at - 1].top == spec.rect.top && boxes[at - 1].left > spec.rect.left))) {
            values[at] = values[at - 1];
            boxes[at] = boxes[at - 1];
            --at;
        }
        values[at] = value;
        boxes[at] = spec.rect;
        ++count;
    }
    return count;
}

LONG ElementChildId(HDC dc, HitCode code) {
    int position = ElementPosition(dc, code);
    if (position == 0) return CHILDID_SELF;
    const char* statics[kMaxStaticTexts];
    return ListStaticTexts(dc, statics) + position;
}

void ElementText(HDC dc, HitCode code, char* text, int size) {
    ValueText(dc, ElementValue(code), text, size);
}

void ElementExplanation(HDC dc, HitCode code, char* text, int size) {
    ValueText(dc, ExplanationValue(code), text, size);
}

int ElementBox(HDC dc, HitCode code, RECT* box) {
    const char* value = ElementValue(code);
    if (!value || !value[0]) return 0;
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    *box = spec.rect;
    return 1;
}
