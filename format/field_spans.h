// Where the fields of a value lie. Two cuts are defined on purpose, and both rest on one field
// rule (FieldAt):
// - the launcher's split of a text element (x,y,text,font,style,height,width,colour): only the
//   text field knows the escape, a backslash directly before a comma;
// - the validator's cut along a type list (type_walk.h): every S field knows it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

struct FieldSpan {
    size_t begin = 0, end = 0;  // value[begin, end)
    size_t size() const { return end - begin; }
    std::string_view of(std::string_view value) const { return value.substr(begin, size()); }
};

// The field that starts at from: up to the next comma or the end of the value. With escaped set,
// a comma directly after a backslash of the field (not the field's first byte) belongs to it.
FieldSpan FieldAt(std::string_view value, size_t from, bool escaped);
// Where the field after span starts, or value.size() + 1 when span reached the end.
size_t AfterField(std::string_view value, FieldSpan span);

// The eight fields of a text element as the launcher splits them; fields the value does not reach
// are empty, at its end. Text beyond the eighth field is not part of any.
constexpr int kTextFieldX = 0, kTextFieldY = 1, kTextFieldText = 2, kTextFieldFont = 3,
              kTextFieldStyle = 4, kTextFieldHeight = 5, kTextFieldWidth = 6,
              kTextFieldColour = 7;
std::array<FieldSpan, 8> TextElementSpans(std::string_view value);

// The text of an escaped field as the launcher takes it: each backslash directly before a comma
// dropped.
std::string UnescapedText(std::string_view field);
