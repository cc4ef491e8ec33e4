// The key schemas of the three kinds of section and the checks of a value against a type list.
// A type list is comma-separated tokens (V n: decimal digits, S n: text, H n: hexadecimal digits,
// n the maximum length in bytes), optionally ended by ",...", which applies the token before it to
// one further field and leaves every later field unexamined.
#pragma once

// Error codes of the value checks (their texts are in error_log.h).
constexpr int kErrorBadNumber = 105;     // a V field too long or not all digits
constexpr int kErrorTextTooLong = 106;   // an S field too long
constexpr int kErrorBadHex = 107;        // an H field too long or not hexadecimal
constexpr int kErrorTooManyFields = 108;  // one field more than the type list provides
constexpr int kErrorTooFewFields = 109;  // the value ends while the type list expects a field

// An ordered, read-only table of entries "KEY=type-list", keys upper-case and ascending.
struct KeySchema {
    const char* const* entries;
    int count;
};

extern const KeySchema MainSchema;   // the lines of [MAIN]
extern const KeySchema ItemSchema;   // item sections, and lines before any header
extern const KeySchema ErrorSchema;  // [ERROR]: only the keys are used

// The type list of key (keyLength bytes, compared case-sensitively) in schema, or null when the
// schema has no such key.
const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength);
// The same lookup giving the entry's index in schema, -1 when the schema has no such key.
int FindSchemaIndex(const KeySchema* schema, const char* key, int keyLength);

// Checks valueText, the untrimmed text after a key line's first "=", against typeList. Returns 0
// when the value follows the list (an empty or all-blank value always does), else the first error
// met, 105 to 109. Fields of fewer than 2 bytes and fields of blanks are not tested.
int CheckValue(const char* valueText, const char* typeList);
// The same for a value of length bytes that need not end with a NUL.
int CheckValueSpan(const char* valueText, int length, const char* typeList);
// CheckValueSpan against the type list of entry index of schema, with the list's walk taken once
// for the three built-in schemas rather than again for every value. The same results.
int CheckSchemaValue(const KeySchema* schema, int index, const char* valueText, int length);

// Checks one trimmed field against one token such as "V4" or "S256". Returns 0 for an empty field
// and for a field that passes (or a token of another letter), else 105, 106 or 107.
int CheckField(const char* field, const char* typeToken);
