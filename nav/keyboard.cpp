#include "nav/keyboard.h"

#include "menu/tree.h"
#include "nav/activate.h"
#include "nav/elements.h"
#include "nav/hover.h"
#include "screen/text_element.h"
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

// What typing has left pending: a double-byte character's lead byte, which Windows sends an ANSI
// window in a WM_CHAR of its own before the one of its trail byte.
struct TypingState {
    BYTE leadByte;  // 0 for none
};
static TypingState typingState = {0};

// The length in bytes of the character at text: 2 for a lead byte and its trail byte in a
// double-byte code page, else 1 (0 at the end).
static int CharacterLength(const char* text) {
    if (!text[0]) return 0;
    return IsDBCSLeadByteEx(0, static_cast<BYTE>(text[0])) && text[1] ? 2 : 1;
}

// The letters of an element that a typed character jumps to, as DrawTextA draws its text: the
// first letter that a '&' underlines ("&&" draws one '&' and underlines nothing), and the first
// character drawn after any blanks. Each is a whole character, empty when there is none.
struct JumpLetters {
    char underlined[3];
    char first[3];
};

static void CopyCharacter(const char* text, char out[3]) {
    int length = CharacterLength(text);
    for (int i = 0; i < length; ++i) out[i] = text[i];
    out[length] = '\0';
}

static JumpLetters ElementLetters(HDC dc, HitCode code) {
    FontSlot slot = kSlotNone;
    const char* value = ElementValue(code, &slot);
    TextSpec spec = {};
    if (value && value[0]) MeasureTextSpec(dc, value, &spec);  // the text with its '&' marks
    JumpLetters letters = {};
    const char* p = spec.displayText;
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    bool drawnYet = false;
    while (*p) {
        bool prefixed = *p == '&' && p[1] != '&' && p[1];
        if (*p == '&' && p[1]) ++p;  // the prefix itself, or the first of "&&"
        else if (*p == '&') break;    // a '&' at the very end is not drawn
        if (prefixed && !letters.underlined[0]) CopyCharacter(p, letters.underlined);
        if (!drawnYet) CopyCharacter(p, letters.first), drawnYet = true;
        if (letters.underlined[0]) break;
        p += CharacterLength(p);
    }
    return letters;
}

// The character typed, whole: a lead byte of a double-byte character waits for its trail byte,
// which comes in the next WM_CHAR. False while it waits, and for control characters and the blank.
static bool TypedCharacter(char character, char typed[3]) {
    BYTE byte = static_cast<BYTE>(character);
    if (typingState.leadByte) {
        typed[0] = static_cast<char>(typingState.leadByte);
        typed[1] = character;
        typed[2] = '\0';
        typingState.leadByte = 0;
        return byte != 0;
    }
    if (IsDBCSLeadByteEx(0, byte)) {
        typingState.leadByte = byte;
        return false;
    }
    if (byte <= ' ' || byte == 0x7F) return false;
    typed[0] = character;
    typed[1] = '\0';
    return true;
}

int HandleMenuChar(HWND window, HDC dc, char character) {
    char typed[3];
    if (!TypedCharacter(character, typed)) return 0;
    if (navigationState.acting || !screenState.current) return 0;
    HitCode elements[kMaxElements];
    int count = ListElements(dc, elements);
    int at = StartIndex(elements, count);
    JumpLetters letters[kMaxElements];
    for (int i = 0; i < count; ++i) letters[i] = ElementLetters(dc, elements[i]);
    for (int underlined = 1; underlined >= 0; --underlined) {
        for (int step = 1; step <= count; ++step) {
            int i = (at + step + count) % count;
            const char* letter = underlined ? letters[i].underlined : letters[i].first;
            if (letter[0] && lstrcmpiA(letter, typed) == 0) {
                HighlightFromKeyboard(window, dc, elements[i]);
                return 1;
            }
        }
    }
    return 0;
}
