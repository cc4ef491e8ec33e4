#include "check/format_note.h"

#include "format/key_table.h"
#include "format/type_walk.h"
#include "validate/error_log.h"

namespace {

const char* const kTextElementFields[] = {"x",     "y",      "text",  "font",
                                          "style", "height", "width", "colour"};
const char* const kRectangleFields[] = {"left", "top", "right", "bottom"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// "field 3 (text)", "field 2 (name)" or "the value", after the key's type list.
std::string FieldLabel(const std::string& key, const TypeWalkResult& f, int k) {
    if (f.listed == 1 && !f.repeat) return "the value";
    std::string label = "field " + std::to_string(k + 1);
    if (f.listed == 8) return label + " (" + kTextElementFields[k] + ")";
    if (key == "EXPLAINRECT") return label + " (" + kRectangleFields[k] + ")";
    if (f.repeat) return label + " (a section name)";
    return label;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why a number field fails: too long, or the first character that is not allowed.
std::string NumberReason(const std::string& field, long limit, bool hex) {
    if (hex && (field.compare(0, 2, "0x") == 0 || field.compare(0, 2, "0X") == 0))
        return " starts with 0x: write the hexadecimal digits alone";
    if (hex && field[0] == '#') return " starts with #: write the digits alone, as BBGGRR";
    const char* kind = hex ? "hexadecimal digits" : "digits";
    if (static_cast<long>(field.size()) > limit)
        return " has " + std::to_string(field.size()) + " characters where at most " +
               std::to_string(limit) + " " + kind + " are allowed";
    size_t bad = 0;
    while (bad < field.size() && (hex ? IsHex(field[bad]) : IsDigit(field[bad]))) bad++;
    char c = field[bad];
    if (c == '-' || c == '+') return " has a sign: a number is written with digits alone";
    if (c == ' ') return " has a blank inside";
    if (!hex && (c == 'O' || c == 'o')) return " holds the letter O where a digit is expected";
    return " holds " + Quoted(std::string(1, c)) + ", which is not one of the " + kind +
           (hex ? " 0-9 and A-F" : " 0-9");
}

std::string CountNote(const std::string& key, const TypeWalkResult& f, int code, char letter) {
    int expected = f.listed;
    std::string note = std::to_string(f.fields) + (f.fields == 1 ? " field" : " fields") + " where " +
                       std::to_string(expected) + (expected == 1 ? " is" : " are") + " expected";
    if (code == kErrorTooFewFields) {
        if (expected == 8)
            return note + ": a text element is x,y,text,font,style,height,width,colour";
        if (key == "EXPLAINRECT") return note + ": the rectangle is left,top,right,bottom";
        return note;
    }
    if (expected == 8) return note + ": an unescaped comma in the text? Write it \\,";
    if (expected == 1 && letter == 'S')
        return note +
               ": a comma ends the value here (\\, passes the checks, but the launcher keeps "
               "the backslash)";
    return note;
}

}  // namespace

std::string FormatNote(const std::string& key, const std::string& value, int code) {
    std::string upper = Trim(key);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const DefinitionKey* row = FindDefinitionKey(upper);
    if (!row) return "";
    // The key's type in [Main] or in items, whichever gives the checks' code.
    for (const char* typeList : {row->mainType, row->itemType}) {
        if (!typeList) continue;
        TypeWalkResult walk = WalkTypeList(value, typeList);
        if (walk.code != code) continue;
        char letter = typeList[0];
        if (walk.field < 0) return CountNote(upper, walk, code, letter);
        // A text element with a field too many fails at the field that the comma moved, but the
        // comma is the fault.
        if (walk.listed == 8 && walk.fields > 8)
            return CountNote(upper, walk, kErrorTooManyFields, letter);
        std::string field = value.substr(walk.begin, walk.end - walk.begin);
        std::string label = FieldLabel(upper, walk, walk.field);
        if (code == kErrorTextTooLong)
            return label + " has " + std::to_string(field.size()) + " bytes where at most " +
                   std::to_string(walk.type.limit) + " are allowed";
        return label + " " + Quoted(field) + NumberReason(field, walk.type.limit, code == kErrorBadHex);
    }
    return "";
}
