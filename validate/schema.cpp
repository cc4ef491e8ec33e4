#include "validate/schema.h"

#include <cstring>

#define TEXT_ELEMENT "V4,V4,S256,S256,V2,V2,V2,H6"

static const char* const MAIN_ENTRIES[] = {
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

static const char* const ITEM_ENTRIES[] = {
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

static const char* const ERROR_ENTRIES[] = {
    "ERROR1=S512", "ERROR2=S512", "ERROR3=S512", "ERROR4=S512", "ERRORTITLE=S512", "OPEN=S512",
};

#undef TEXT_ELEMENT

const KeySchema MainSchema = {MAIN_ENTRIES, sizeof MAIN_ENTRIES / sizeof MAIN_ENTRIES[0]};
const KeySchema ItemSchema = {ITEM_ENTRIES, sizeof ITEM_ENTRIES / sizeof ITEM_ENTRIES[0]};
const KeySchema ErrorSchema = {ERROR_ENTRIES, sizeof ERROR_ENTRIES / sizeof ERROR_ENTRIES[0]};

// Compares the entry's key (its text before "=") with key, bytes as unsigned values: < 0, 0, > 0.
static int CompareEntryKey(const char* entry, const char* key, int keyLength) {
    int i = 0;
    for (; entry[i] != '=' && i < keyLength; i++) {
        unsigned char a = static_cast<unsigned char>(entry[i]);
        unsigned char b = static_cast<unsigned char>(key[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (entry[i] == '=') return i == keyLength ? 0 : -1;
    return 1;
}

// The lookup as the schema's order allows it: entries are compared in order, and the walk stops
// at the first entry whose key sorts after the key.
static int WalkSchemaIndex(const KeySchema* schema, const char* key, int keyLength) {
    for (int i = 0; i < schema->count; i++) {
        const char* entry = schema->entries[i];
        if (keyLength > 0 && entry[0] != key[0]) {  // the common case, decided by the first byte
            if (static_cast<unsigned char>(entry[0]) > static_cast<unsigned char>(key[0])) break;
            continue;
        }
        int order = CompareEntryKey(entry, key, keyLength);
        if (order == 0) return i;
        if (order > 0) break;  // the entries are in ascending order
    }
    return -1;
}


static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A parsed type token: its letter and its maximum length.
struct FieldType {
    char letter;
    long limit;
};

static FieldType ParseToken(const char* token, int tokenLength) {
    FieldType type{tokenLength > 0 ? token[0] : '\0', 0};
    for (int i = 1; i < tokenLength && IsDigit(token[i]); i++) type.limit = type.limit * 10 + (token[i] - '0');
    return type;
}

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

// The end of the field that starts at begin: the next comma, except that in an S field a comma
// directly after a backslash of the field belongs to the text. Fields are short: a plain scan.
static int FieldEnd(const char* value, int begin, int end, bool text) {
    for (int p = begin; p < end; p++) {
        if (value[p] == ',' && !(text && p > begin && value[p - 1] == '\\')) return p;
    }
    return end;
}

// One field a type list asks for: its type, and where the walk of the list stands when the field
// is due. The walk decides nothing about the list from the value, so the steps of a list can be
// taken once and replayed for every value.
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
static FieldStep NextStep(const char* typeList, TypeWalk* walk) {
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

// Cuts and tests the field the step asks for at *cursor. Returns -1 while the value goes on to
// the next step, else the result of the check.
static int CheckStep(const char* value, int end, const FieldStep& step, int* cursor) {
    int fieldBegin = *cursor;
    int fieldEnd = FieldEnd(value, fieldBegin, end, step.type.letter == 'S');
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
    int code = TestField(value + fieldBegin, fieldEnd - fieldBegin, step.type);
    if (code || !step.atComma) return code;
    return -1;
}

// The value's span without its blanks; false for a value of blanks only, which always passes.
static bool TrimValue(const char* value, int length, int* begin, int* end) {
    *begin = 0, *end = length;
    while (*begin < *end && value[*begin] == ' ') ++*begin;
    if (*begin == *end) return false;
    while (value[*end - 1] == ' ') --*end;
    return true;
}

int CheckValue(const char* valueText, const char* typeList) {
    return CheckValueSpan(valueText, static_cast<int>(std::strlen(valueText)), typeList);
}

int CheckValueSpan(const char* valueText, int length, const char* typeList) {
    int cursor, end;
    if (!TrimValue(valueText, length, &cursor, &end)) return 0;
    TypeWalk walk;
    for (;;) {
        int code = CheckStep(valueText, end, NextStep(typeList, &walk), &cursor);
        if (code >= 0) return code;
    }
}

// The steps of every schema entry's type list, taken once: the validator checks a value for
// nearly every line of a file. Lists of more steps than a text element has are walked instead.
constexpr int kMaxSteps = 8;

struct PreparedList {
    int keyLength;  // of the entry's key, before its "="
    int count;      // steps; 0: walk the text
    FieldStep steps[kMaxSteps];
};

static PreparedList MAIN_PREPARED[sizeof MAIN_ENTRIES / sizeof MAIN_ENTRIES[0]];
static PreparedList ITEM_PREPARED[sizeof ITEM_ENTRIES / sizeof ITEM_ENTRIES[0]];
static PreparedList ERROR_PREPARED[sizeof ERROR_ENTRIES / sizeof ERROR_ENTRIES[0]];
static bool schemasPrepared = false;

static void PrepareList(const char* entry, PreparedList* list) {
    const char* typeList = std::strchr(entry, '=') + 1;
    list->keyLength = static_cast<int>(typeList - 1 - entry);
    TypeWalk walk;
    list->count = 0;
    for (int i = 0; i < kMaxSteps; i++) {
        list->steps[i] = NextStep(typeList, &walk);
        if (!list->steps[i].atComma) {
            list->count = i + 1;
            return;
        }
    }
}

static const PreparedList* PreparedEntry(const KeySchema* schema, int index) {
    if (!schemasPrepared) {
        const KeySchema* schemas[] = {&MainSchema, &ItemSchema, &ErrorSchema};
        PreparedList* prepared[] = {MAIN_PREPARED, ITEM_PREPARED, ERROR_PREPARED};
        for (int s = 0; s < 3; s++) {
            for (int i = 0; i < schemas[s]->count; i++) {
                PrepareList(schemas[s]->entries[i], &prepared[s][i]);
            }
        }
        schemasPrepared = true;
    }
    if (schema == &MainSchema) return &MAIN_PREPARED[index];
    if (schema == &ItemSchema) return &ITEM_PREPARED[index];
    if (schema == &ErrorSchema) return &ERROR_PREPARED[index];
    return nullptr;
}

// For the built-in schemas the key lengths are known, and only an entry of the key's length can
// be equal to it.
int FindSchemaIndex(const KeySchema* schema, const char* key, int keyLength) {
    const PreparedList* lists = PreparedEntry(schema, 0);
    if (!lists) return WalkSchemaIndex(schema, key, keyLength);
    for (int i = 0; i < schema->count; i++) {
        if (lists[i].keyLength == keyLength &&
            std::memcmp(schema->entries[i], key, static_cast<size_t>(keyLength)) == 0) {
            return i;
        }
    }
    return -1;
}

const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength) {
    int index = FindSchemaIndex(schema, key, keyLength);
    return index < 0 ? nullptr : std::strchr(schema->entries[index], '=') + 1;
}

int CheckSchemaValue(const KeySchema* schema, int index, const char* valueText, int length) {
    const PreparedList* list = PreparedEntry(schema, index);
    if (!list || list->count == 0) {
        return CheckValueSpan(valueText, length, std::strchr(schema->entries[index], '=') + 1);
    }
    int cursor, end;
    if (!TrimValue(valueText, length, &cursor, &end)) return 0;
    for (int i = 0;; i++) {
        int code = CheckStep(valueText, end, list->steps[i], &cursor);
        if (code >= 0) return code;
    }
}
