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

const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength) {
    for (int i = 0; i < schema->count; i++) {
        const char* entry = schema->entries[i];
        if (keyLength > 0 && entry[0] != key[0]) {  // the common case, decided by the first byte
            if (static_cast<unsigned char>(entry[0]) > static_cast<unsigned char>(key[0])) break;
            continue;
        }
        int order = CompareEntryKey(entry, key, keyLength);
        if (order == 0) return std::strchr(entry, '=') + 1;
        if (order > 0) break;  // the entries are in ascending order
    }
    return nullptr;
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
// directly after a backslash of the field belongs to the text.
static int FieldEnd(const char* value, int begin, int end, bool text) {
    int p = begin;
    for (;;) {
        const void* comma = std::memchr(value + p, ',', static_cast<size_t>(end - p));
        if (!comma) return end;
        p = static_cast<int>(static_cast<const char*>(comma) - value);
        if (!(text && p > begin && value[p - 1] == '\\')) return p;
        p++;
    }
}

int CheckValue(const char* valueText, const char* typeList) {
    return CheckValueSpan(valueText, static_cast<int>(std::strlen(valueText)), typeList);
}

int CheckValueSpan(const char* valueText, int length, const char* typeList) {
    int begin = 0, end = length;
    while (begin < end && valueText[begin] == ' ') begin++;
    if (begin == end) return 0;
    while (valueText[end - 1] == ' ') end--;

    int cursor = begin;
    int typeStart = 0;
    FieldType type{'\0', 0};
    bool repeat = false;
    for (int p = 0;; p++) {
        char c = typeList[p];
        if (c == '.' && typeList[p + 1] == '.' && typeList[p + 2] == '.') {
            // The token before the comma in front of the dots.
            type = ParseToken(typeList + typeStart, p - 1 - typeStart);
            repeat = true;
        }
        if (c == 'V' || c == 'S' || c == 'H') typeStart = p;
        if (c != ',' && c != '\0') continue;

        if (!repeat) type = ParseToken(typeList + typeStart, p - typeStart);
        int fieldBegin = cursor;
        int fieldEnd = FieldEnd(valueText, fieldBegin, end, type.letter == 'S');
        if (fieldEnd < end) {  // the field ended at a comma
            if (c == ',') {
                cursor = fieldEnd + 1;
            } else if (!repeat) {
                return kErrorTooManyFields;
            }  // else: the rest of the value is not examined
        } else {
            cursor = end;
            if (c == ',' && typeList[p + 1] != '.') return kErrorTooFewFields;
        }
        int code = TestField(valueText + fieldBegin, fieldEnd - fieldBegin, type);
        if (code) return code;
        if (c == '\0') return 0;
    }
}
