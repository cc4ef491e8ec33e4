#include "validate/schema.h"

#include "state/format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#define TEXT_ELEMENT "V4,V4,S256,S256,V2,V2,V2,H6"

static constexpr const char* MAIN_ENTRIES[] = {
    "BACKGROUND=S512",
    "EXIT=" TEXT_ELEMENT,
    "EXITEXP=" TEXT_ELEMENT,
    "EXPLAIN=" TEXT_ELEMENT,
    "EXPLAINRECT=V4,V4,V4,V4",
    "ITEMCOLOR=H6",
    "ITEMS=S256,...",
    "PRODUCTNAME=" TEXT_ELEMENT,
    "STATICTEXT=" TEXT_ELEMENT,
    "STATICTEXT1=" TEXT_ELEMENT,
    "VENDORNAME=" TEXT_ELEMENT,
    "WINDOWTITLE=S512",
};

static constexpr const char* ITEM_ENTRIES[] = {
    "BACKGROUND=S256",
    "EXECFILE16=S512",
    "EXECFILE32=S512",
    "EXIT=" TEXT_ELEMENT,
    "EXITEXP=" TEXT_ELEMENT,
    "EXPLAIN=" TEXT_ELEMENT,
    "ITEMCOLOR=H6",
    "ITEMNAME=" TEXT_ELEMENT,
    "ITEMS=S256,...",
};

static constexpr const char* ERROR_ENTRIES[] = {
    "ERROR1=S512", "ERROR2=S512", "ERROR3=S512", "ERROR4=S512", "ERRORTITLE=S512", "OPEN=S512",
};

#undef TEXT_ELEMENT

// ---------------------------------------------------------------------------------------------
// The walk of a type list. It decides nothing from the value, so the steps of a schema's list are
// taken when the program is built, and a list given at run time is walked as the value is checked;
// both feed the same field checks.

static constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A parsed type token: its letter and its maximum length.
struct FieldType {
    char letter;
    long limit;
};

static constexpr FieldType ParseToken(const char* token, int tokenLength) {
    FieldType type{tokenLength > 0 ? token[0] : '\0', 0};
    for (int i = 1; i < tokenLength && IsDigit(token[i]); i++) {
        type.limit = type.limit * 10 + (token[i] - '0');
    }
    return type;
}

// One field a type list asks for: its type, and where the walk of the list stands when it is due.
struct FieldStep {
    FieldType type;
    bool atComma;   // due at a comma of the list; else at its end, the last step
    bool dotsNext;  // that comma is followed by "."
    bool repeat;    // the "..." has been passed
};

// Where the walk of a type list stands between two steps.
struct TypeWalk {
    int p = 0;
    int typeStart = 0;
    FieldType type{'\0', 0};
    bool repeat = false;
};

// Walks the list one position at a time from walk->p up to the next position where a field is
// due: a comma, or the end of the list (which counts as one position).
static constexpr FieldStep NextStep(const char* typeList, TypeWalk* walk) {
    for (;; walk->p++) {
        int p = walk->p;
        char c = typeList[p];
        if (c == '.' && typeList[p + 1] == '.' && typeList[p + 2] == '.') {
            // The token before the comma in front of the dots.
            walk->type = ParseToken(typeList + walk->typeStart, p - 1 - walk->typeStart);
            walk->repeat = true;
        }
        if (c == 'V' || c == 'S' || c == 'H') walk->typeStart = p;
        if (c != ',' && c != '\0') continue;
        if (!walk->repeat) walk->type = ParseToken(typeList + walk->typeStart, p - walk->typeStart);
        walk->p++;
        return FieldStep{walk->type, c == ',', c == ',' && typeList[p + 1] == '.', walk->repeat};
    }
}

// The steps of one schema entry. A text element's eight fields are the most any entry has.
constexpr int kMaxSteps = 8;

struct SchemaSteps {
    int keyLength;  // of the entry's key, before its "="
    int count;
    FieldStep steps[kMaxSteps];
};

static constexpr SchemaSteps PrepareEntry(const char* entry) {
    SchemaSteps prepared{0, 0, {}};
    while (entry[prepared.keyLength] != '=') prepared.keyLength++;
    const char* typeList = entry + prepared.keyLength + 1;
    TypeWalk walk;
    for (int i = 0; i < kMaxSteps; i++) {
        prepared.steps[i] = NextStep(typeList, &walk);
        if (!prepared.steps[i].atComma) {
            prepared.count = i + 1;
            break;
        }
    }
    return prepared;
}

template <int N>
struct PreparedSchema {
    SchemaSteps entries[N];
};

template <int N>
static constexpr PreparedSchema<N> PrepareSchema(const char* const (&entries)[N]) {
    PreparedSchema<N> prepared{};
    for (int i = 0; i < N; i++) prepared.entries[i] = PrepareEntry(entries[i]);
    return prepared;
}

// An entry whose list has more steps than kMaxSteps would be cut: the build refuses it.
template <int N>
static constexpr bool AllPrepared(const PreparedSchema<N>& prepared) {
    for (int i = 0; i < N; i++) {
        if (prepared.entries[i].count == 0) return false;
    }
    return true;
}

static constexpr auto MAIN_STEPS = PrepareSchema(MAIN_ENTRIES);
static constexpr auto ITEM_STEPS = PrepareSchema(ITEM_ENTRIES);
static constexpr auto ERROR_STEPS = PrepareSchema(ERROR_ENTRIES);
static_assert(AllPrepared(MAIN_STEPS) && AllPrepared(ITEM_STEPS) && AllPrepared(ERROR_STEPS));

template <int N>
static constexpr int CountOf(const char* const (&)[N]) {
    return N;
}

const KeySchema MainSchema = {MAIN_ENTRIES, CountOf(MAIN_ENTRIES), MAIN_STEPS.entries};
const KeySchema ItemSchema = {ITEM_ENTRIES, CountOf(ITEM_ENTRIES), ITEM_STEPS.entries};
const KeySchema ErrorSchema = {ERROR_ENTRIES, CountOf(ERROR_ENTRIES), ERROR_STEPS.entries};

// ---------------------------------------------------------------------------------------------
// The lookup. Only an entry of the key's length can be equal to it; the schemas are short, so a
// walk over their prepared key lengths decides most entries without touching their text.

int FindSchemaIndex(const KeySchema* schema, const char* key, int keyLength) {
    for (int i = 0; i < schema->count; i++) {
        const char* entry = schema->entries[i];
        if (schema->steps[i].keyLength == keyLength && entry[0] == key[0] &&
            std::memcmp(entry, key, static_cast<size_t>(keyLength)) == 0) {
            return i;
        }
    }
    return -1;
}

const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength) {
    int index = FindSchemaIndex(schema, key, keyLength);
    return index < 0 ? nullptr : schema->entries[index] + schema->steps[index].keyLength + 1;
}

// ---------------------------------------------------------------------------------------------
// The field checks

static int CheckTypedField(const char* field, int fieldLength, FieldType type) {
    if (fieldLength == 0) return 0;
    switch (type.letter) {
        case 'V':
            if (fieldLength > type.limit) return kErrorBadNumber;
            for (int i = 0; i < fieldLength; i++) {
                if (!IsDigit(field[i])) return kErrorBadNumber;
            }
            return 0;
        case 'S': return fieldLength > type.limit ? kErrorTextTooLong : 0;
        case 'H':
            if (fieldLength > type.limit) return kErrorBadHex;
            for (int i = 0; i < fieldLength; i++) {
                if (!IsHexDigit(field[i])) return kErrorBadHex;
            }
            return 0;
        default: return 0;
    }
}

int CheckField(const char* field, const char* typeToken) {
    FieldType type = ParseToken(typeToken, static_cast<int>(std::strlen(typeToken)));
    return CheckTypedField(field, static_cast<int>(std::strlen(field)), type);
}

// Tests one field as cut: under 2 bytes it passes untested; otherwise its blanks are trimmed.
static int TestField(const char* field, int length, FieldType type) {
    if (length < 2) return 0;
    int begin = 0, end = length;
    while (begin < end && field[begin] == ' ') begin++;
    while (end > begin && field[end - 1] == ' ') end--;
    if (begin == end) return 0;
    return CheckTypedField(field + begin, end - begin, type);
}

// The field checks run once per field of every value: inlined into the walks, except where the
// build asks for size.
#if defined(__GNUC__) && !defined(__OPTIMIZE_SIZE__)
#define INIMENU_INLINE_FIELD [[gnu::always_inline]] inline
#else
#define INIMENU_INLINE_FIELD inline
#endif

// The first comma of value[p, end), or end. Eight bytes at a time while eight remain: a text
// field of an explanation is long.
static int FindComma(const char* value, int p, int end) {
#if defined(__GNUC__) && !defined(__OPTIMIZE_SIZE__) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    for (; p + 8 <= end; p += 8) {
        uint64_t word;
        std::memcpy(&word, value + p, 8);
        word ^= kOnes * ',';
        // The lowest marked byte is the first zero byte of word, the first comma.
        uint64_t zero = (word - kOnes) & ~word & kHigh;
        if (zero) return p + __builtin_ctzll(zero) / 8;
    }
#endif
    while (p < end && value[p] != ',') p++;
    return p;
}

// The end of the field that starts at begin, looked for from p on: the next comma, except that in
// an S field a comma directly after a backslash of the field belongs to the text.
INIMENU_INLINE_FIELD static int FieldEnd(const char* value, int begin, int p, int end, bool text) {
    for (;; p++) {
        p = FindComma(value, p, end);
        if (p == end || !text || p == begin || value[p - 1] != '\\') return p;
    }
}

// The field's test when its bytes are known to be all of its kind (digits for V, hexadecimal
// digits for H): only its length can fail it.
static int TestCleanField(int length, FieldType type) {
    if (length < 2 || length <= type.limit) return 0;
    return type.letter == 'V' ? kErrorBadNumber : kErrorBadHex;
}

// Cuts and tests the field the step asks for at *cursor. Returns -1 while the value goes on to
// the next step, else the result of the check. A V or H field is scanned once while its digits
// last; only a field with another byte in it is cut and tested the general way.
INIMENU_INLINE_FIELD static int CheckStep(const char* value, int end, const FieldStep& step,
                                          int* cursor) {
    int fieldBegin = *cursor, p = fieldBegin;
    char letter = step.type.letter;
    if (letter == 'V') {
        while (p < end && IsDigit(value[p])) p++;
    } else if (letter == 'H') {
        while (p < end && IsHexDigit(value[p])) p++;
    }
    bool clean = p > fieldBegin && (p == end || value[p] == ',');
    int fieldEnd = clean ? p : FieldEnd(value, fieldBegin, p, end, letter == 'S');
    if (fieldEnd < end) {  // the field ended at a comma
        if (step.atComma) {
            *cursor = fieldEnd + 1;
        } else if (!step.repeat) {
            return kErrorTooManyFields;
        }  // else: the rest of the value is not examined
    } else {
        *cursor = end;
        if (step.atComma && !step.dotsNext) return kErrorTooFewFields;
    }
    int length = fieldEnd - fieldBegin;
    int code = clean ? TestCleanField(length, step.type)
               : letter == 'S' && length <= step.type.limit
                   ? 0  // trimming only shortens it
                   : TestField(value + fieldBegin, length, step.type);
    if (code || !step.atComma) return code;
    return -1;
}

// Checks a value, its blanks around it not counted, against the steps that next() gives in turn.
template <typename Steps>
static int CheckFields(const char* value, int length, Steps next) {
    int cursor = 0, end = length;
    while (cursor < end && value[cursor] == ' ') cursor++;
    if (cursor == end) return 0;  // a value of blanks only always passes
    while (value[end - 1] == ' ') end--;
    for (;;) {
        int code = CheckStep(value, end, next(), &cursor);
        if (code >= 0) return code;
    }
}

int CheckValue(const char* valueText, const char* typeList) {
    return CheckValueSpan(valueText, static_cast<int>(std::strlen(valueText)), typeList);
}

int CheckValueSpan(const char* valueText, int length, const char* typeList) {
    TypeWalk walk;
    return CheckFields(valueText, length, [&] { return NextStep(typeList, &walk); });
}

int CheckSchemaValue(const KeySchema* schema, int index, const char* valueText, int length) {
    const FieldStep* steps = schema->steps[index].steps;
    int i = 0;
    return CheckFields(valueText, length, [&] { return steps[i++]; });
}

// ---------------------------------------------------------------------------------------------
// Required keys, in the order checked, spelled as the messages show them.

static const char* const MAIN_REQUIRED[] = {kKeyProductName, kKeyExit,       kKeyExitExp,
                                            kKeyExplainRect, kKeyBackground, kKeyItems};
static const char* const ITEM_REQUIRED[] = {kKeyItemName, kKeyExecFile32};

// orItems: an empty value is made good by a non-empty Items (the key is ExecFile32).
static void CheckKey(const char* file, const char* sectionText, const char* sectionName,
                     const char* keyName, bool orItems, int lineNumber) {
    char value[kValueSize];
    GetPrivateProfileStringA(sectionName, keyName, "", value, sizeof value, file);
    if (value[0] == '\0' && orItems) {
        GetPrivateProfileStringA(sectionName, kKeyItems, "", value, sizeof value, file);
    }
    if (value[0] != '\0') return;
    char detail[320];
    std::snprintf(detail, sizeof detail, "missing %s in %s section", keyName, sectionText);
    ReportError(kErrorMissingKey, lineNumber, detail);
}

void CheckRequiredKey(const char* file, const char* sectionText, const char* sectionName,
                      const char* keyName, int lineNumber) {
    CheckKey(file, sectionText, sectionName, keyName, lstrcmpiA(keyName, kKeyExecFile32) == 0,
             lineNumber);
}

void CheckSectionKeys(const char* file, const char* sectionText, const char* sectionName,
                      int lineNumber) {
    // A text of printable ASCII is "[MAIN]" in some case only when it has six bytes; the comparison
    // asks for the code page, which costs more than the rest of a header's check, so such texts of
    // other lengths skip it. Any other byte goes to lstrcmpiA, since Windows' comparison ignores
    // some characters (a soft hyphen, control characters) whatever the length.
    int length = 0;
    bool plain = true;
    for (; sectionText[length] != '\0'; length++) {
        unsigned char c = static_cast<unsigned char>(sectionText[length]);
        if (c < 0x20 || c > 0x7E) plain = false;
    }
    bool main = (length == 6 || !plain) && lstrcmpiA(sectionText, kMainHeader) == 0;
    const char* const* keys = main ? MAIN_REQUIRED : ITEM_REQUIRED;
    int count = main ? CountOf(MAIN_REQUIRED) : CountOf(ITEM_REQUIRED);
    for (int i = 0; i < count; i++) {
        CheckKey(file, sectionText, sectionName, keys[i], keys[i] == kKeyExecFile32, lineNumber);
    }
}
