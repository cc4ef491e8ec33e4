// The key schemas of the three kinds of section, made from the key table (format/key_table.h), the
// checks of a value against a type list (the walk of format/type_walk.h), and the required keys of
// a section.
#pragma once

#include "validate/error_log.h"

// An ordered, read-only table of entries "KEY=type-list", keys upper-case and ascending.
struct KeySchema {
    const char* const* entries;
    int count;
};

extern const KeySchema MainSchema;   // the lines of [MAIN]
extern const KeySchema ItemSchema;   // item sections, and lines before any header
extern const KeySchema ErrorSchema;  // [ERROR]: only the keys are used

// The index of key (keyLength bytes, compared case-sensitively) in schema, -1 when the schema has
// no such key.
int FindSchemaIndex(const KeySchema* schema, const char* key, int keyLength);
// The type list of that entry, or null when the schema has no such key.
const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength);

// Checks valueText, the untrimmed text after a key line's first "=", against typeList. Returns 0
// when the value follows the list (an empty or all-blank value always does), else the first error
// met, 105 to 109. Fields of fewer than 2 bytes and fields of blanks are not tested.
int CheckValue(const char* valueText, const char* typeList);
// The same for a value of length bytes that need not end with a NUL.
int CheckValueSpan(const char* valueText, int length, const char* typeList);
// CheckValueSpan against the type list of entry index of schema.
int CheckSchemaValue(const KeySchema* schema, int index, const char* valueText, int length);

// Checks one trimmed field against one token such as "V4" or "S256". Returns 0 for an empty field
// and for a field that passes (or a token of another letter), else 105, 106 or 107.
int CheckField(const char* field, const char* typeToken);

// Checks one required key of the section sectionName in the definition file file: a key missing
// or empty there (for ExecFile32, when Items is missing or empty too) gets a 114 entry, counted,
// on lineNumber, whose detail names keyName and sectionText (the header as the validator holds it).
void CheckRequiredKey(const char* file, const char* sectionText, const char* sectionName,
                      const char* keyName, int lineNumber);
// Checks every required key of a section, in the key table's order: for the header "[MAIN]"
// (sectionText, any case) ProductName, Exit, ExitExp, ExplainRect, Background and Items; for any
// other ItemName and ExecFile32. Values are read through the profile service, so names match without regard to case.
void CheckSectionKeys(const char* file, const char* sectionText, const char* sectionName,
                      int lineNumber);
