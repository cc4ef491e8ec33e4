// The validator's walk of a type list along a value. A type list is comma-separated tokens (V n:
// decimal digits, S n: text, H n: hexadecimal digits, n the maximum length in bytes), optionally
// ended by ",...", which applies the token before it to one further field and leaves every later
// field unexamined. The value's blanks around it do not count and a value of blanks passes; each
// field is cut with FieldAt (escaped in S fields); a field of fewer than 2 bytes or of blanks is
// not tested, another is tested without the blanks around it.
#pragma once

#include <string_view>

// The codes of the walk's results (the validator's error codes).
constexpr int kWalkBadNumber = 105;     // a V field is too long or holds a non-digit
constexpr int kWalkTextTooLong = 106;   // an S field is too long
constexpr int kWalkBadHex = 107;        // an H field is too long or holds a non-hex digit
constexpr int kWalkTooManyFields = 108;
constexpr int kWalkTooFewFields = 109;

// One token: its letter and its maximum length.
struct FieldType {
    char letter = '\0';
    long limit = 0;
};

struct TypeWalkResult {
    int code = 0;     // 0 when the value follows the list, else the first fault met, 105 to 109
    int field = -1;   // the field that failed a test (105 to 107), counted from 0; else -1
    FieldType type;   // the type of that field
    size_t begin = 0, end = 0;  // that field in the value, without the blanks around it
    // Known only when code is not 0:
    int fields = 0;   // the value's fields as cut, those beyond the list included
    int listed = 0;   // the fields the list names, "..." not counted
    bool repeat = false;  // the list ends in "..."
};

// Walks value along typeList.
TypeWalkResult WalkTypeList(std::string_view value, const char* typeList);

// The test of one trimmed field against one type: 0 for an empty field, one that passes or a
// type of another letter, else 105, 106 or 107.
int TestField(std::string_view field, FieldType type);
// The type a token such as "V4" or "S256" names.
FieldType ParseFieldType(std::string_view token);
