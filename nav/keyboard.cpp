#include "nav/keyboard.h"

#include "menu/tree.h"
#include "nav/activate.h"
#include "nav/elements.h"
#include "nav/hover.h"
#include "state/screen_state.h"

enum KeyAction { kKeyNext, kKeyPrevious, kKeyFirst, kKeyLast, kKeyActivate, kKeyLeave };

struct MenuKey {
    int virtualKey;
    KeyAction action;
    KeyAction withShift;
};

static const MenuKey kMenuKeys[] = {
    {VK_DOWN, kKeyNext, kKeyNext},         {VK_RIGHT, kKeyNext, kKeyNext},
    {VK_TAB, kKeyNext, kKeyPrevious},      {VK_UP, kKeyPrevious, kKeyPrevious},
    {VK_LEFT, kKeyPrevious, kKeyPrevious}, {VK_HOME, kKeyFirst, kKeyFirst},
    {VK_END, kKeyLast, kKeyLast},          {VK_RETURN, kKeyActivate, kKeyActivate},
    {VK_SPACE, kKeyActivate, kKeyActivate}, {VK_ESCAPE, kKeyLeave, kKeyLeave},
};

// Where in the list the keys start from: the highlighted element, else the one highlighted last in
// this menu (after Back the item the user came back from); -1 in a menu just entered or when that
// element is no longer listed.
static int StartIndex(const HitCode* elements, int count) {
    HitCode hovered = screenState.hovered;
    HitCode from = hovered >= 0 ? hovered : navigationState.lastHighlighted;
    for (int i = 0; i < count; ++i) {
        if (elements[i] == from) return i;
    }
    return -1;
}

static void MoveBy(HWND window, HDC dc, KeyAction action) {
    HitCode elements[kMaxElements];
    int count = ListElements(dc, elements);
    if (count == 0) return;
    int at = StartIndex(elements, count);
    int to = 0;
    switch (action) {
        case kKeyNext: to = at < 0 ? 0 : (at + 1) % count; break;
        case kKeyPrevious: to = at < 0 ? count - 1 : (at + count - 1) % count; break;
        case kKeyLast: to = count - 1; break;
        case kKeyFirst:
        default: to = 0; break;
    }
    HighlightFromKeyboard(window, dc, elements[to]);
}

// Return and Space: the highlighted element, whoever highlighted it, as a click would; with
// nothing highlighted, the element the keyboard focus is on (after Back).
static void ActivateHighlighted(HWND window, HDC dc) {
    HitCode code = screenState.hovered >= 0 ? screenState.hovered : FocusedElement(dc);
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    if (value && value[0]) ActivateHit(window, dc, code);
}

int HandleMenuKey(HWND window, HDC dc, int virtualKey, bool shift, bool repeat) {
    const MenuKey* key = nullptr;
    for (const MenuKey& k : kMenuKeys) {
        if (k.virtualKey == virtualKey) key = &k;
    }
    if (!key) return 0;
    if (navigationState.acting || !screenState.current) return 1;
    KeyAction action = shift ? key->withShift : key->action;
    if (action == kKeyActivate) {
        if (!repeat) ActivateHighlighted(window, dc);
    } else if (action == kKeyLeave) {
        if (!repeat && screenState.current->parent) ActivateHit(window, dc, kHitExit);
    } else {
        MoveBy(window, dc, action);
    }
    return 1;
}

// The first character of the element's text after any blanks; '\0' for none.
static char FirstCharacter(HDC dc, HitCode code) {
    char text[kTextLimit + 1];
    ElementText(dc, code, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    return *p;
}

int HandleMenuChar(HWND window, HDC dc, char character) {
    if (static_cast<unsigned char>(character) <= ' ' || character == 0x7F) return 0;
    if (navigationState.acting || !screenState.current) return 0;
    HitCode elements[kMaxElements];
    int count = ListElements(dc, elements);
    int at = StartIndex(elements, count);
    const char typed[2] = {character, '\0'};
    for (int step = 1; step <= count; ++step) {
        HitCode code = elements[(at + step + count) % count];
        const char first[2] = {FirstCharacter(dc, code), '\0'};
        if (lstrcmpiA(first, typed) == 0) {
            HighlightFromKeyboard(window, dc, code);
            return 1;
        }
    }
    return 0;
}
