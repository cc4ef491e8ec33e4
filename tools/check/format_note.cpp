#include "check/format_note.h"

#include "validate/error_log.h"
#include "validate/schema.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A value split into the fields its type list asks for, cut as the checks cut them.
struct Fields {
    std::vector<std::string> tokens;  // the type list's tokens, without a final "..."
    bool repeat = false;              // the list ends in "..."
    std::vector<std::string> cut;     // each field as cut, in order
    int total = 0;                    // every field of the value, also those beyond the list
};

const char* const kTextElementFields[] = {"x",     "y",      "text",  "font",
                                          "style", "height", "width", "colour"};
const char* const kRectangleFields[] = {"left", "top", "right", "bottom"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// The end of the field that starts at begin: the next comma, but in a text field a comma right
// after a backslash of the field belongs to the text.
size_t FieldEnd(const std::string& value, size_t begin, bool text) {
    for (size_t p = begin; p < value.size(); p++) {
        if (value[p] == ',' && !(text && p > begin && value[p - 1] == '\\')) return p;
    }
    return value.size();
}

Fields SplitFields(const std::string& rawValue, const char* typeList) {
    Fields f;
    for (const char* p = typeList; *p;) {
        const char* comma = std::strchr(p, ',');
        std::string token(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
        if (token == "...")
            f.repeat = true;
        else
            f.tokens.push_back(token);
        if (!comma) break;
        p = comma + 1;
    }
    std::string value = Trim(rawValue);
    size_t cursor = 0;
    for (size_t k = 0; cursor <= value.size(); k++) {
        const std::string& type = f.tokens[k < f.tokens.size() ? k : f.tokens.size() - 1];
        bool listed = k < f.tokens.size() || (f.repeat && k == f.tokens.size());
        size_t end = FieldEnd(value, cursor, listed && type[0] == 'S');
        f.cut.push_back(value.substr(cursor, end - cursor));
        cursor = end + 1;
    }
    f.total = static_cast<int>(f.cut.size());
    return f;
}

// The checks' result for the fields, step by step as they take them: the first field that fails,
// or too many or too few fields. failed is the index of the failing field (-1 for a count error).
int Verdict(const Fields& f, int* failed) {
    *failed = -1;
    size_t steps = f.tokens.size() + (f.repeat ? 1 : 0);
    for (size_t k = 0; k < steps; k++) {
        bool atComma = k + 1 < steps, dotsNext = f.repeat && k + 2 == steps;
        bool endedAtComma = k + 1 < f.cut.size();
        if (endedAtComma && !atComma && !f.repeat) return kErrorTooManyFields;
        if (!endedAtComma && atComma && !dotsNext) return kErrorTooFewFields;
        std::string field = k < f.cut.size() ? f.cut[k] : "";
        std::string trimmed = field.size() < 2 ? "" : Trim(field);
        const std::string& type = f.tokens[std::min(k, f.tokens.size() - 1)];
        int code = trimmed.empty() ? 0 : CheckField(trimmed.c_str(), type.c_str());
        if (code) {
            *failed = static_cast<int>(k);
            return code;
        }
    }
    return 0;
}

// "field 3 (text)", "field 2 (name)" or "the value", after the key's type list.
std::string FieldLabel(const std::string& key, const Fields& f, int k) {
    if (f.tokens.size() == 1 && !f.repeat) return "the value";
    std::string label = "field " + std::to_string(k + 1);
    if (f.tokens.size() == 8) return label + " (" + kTextElementFields[k] + ")";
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

std::string CountNote(const std::string& key, const Fields& f, int code) {
    int expected = static_cast<int>(f.tokens.size());
    std::string note = std::to_string(f.total) + (f.total == 1 ? " field" : " fields") + " where " +
                       std::to_string(expected) + (expected == 1 ? " is" : " are") + " expected";
    if (code == kErrorTooFewFields) {
        if (expected == 8)
            return note + ": a text element is x,y,text,font,style,height,width,colour";
        if (key == "EXPLAINRECT") return note + ": the rectangle is left,top,right,bottom";
        return note;
    }
    if (expected == 8) return note + ": an unescaped comma in the text? Write it \\,";
    if (expected == 1 && f.tokens[0][0] == 'S')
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
    for (const KeySchema* schema : {&MainSchema, &ItemSchema}) {
        const char* typeList =
            FindSchemaEntry(schema, upper.c_str(), static_cast<int>(upper.size()));
        if (!typeList || CheckValue(value.c_str(), typeList) != code) continue;
        Fields fields = SplitFields(value, typeList);
        int failed;
        if (Verdict(fields, &failed) != code) continue;  // the split must agree with the checks
        if (failed < 0) return CountNote(upper, fields, code);
        // A text element with a field too many fails at the field that the comma moved, but the
        // comma is the fault.
        if (fields.tokens.size() == 8 && fields.total > 8)
            return CountNote(upper, fields, kErrorTooManyFields);
        std::string field = Trim(fields.cut[failed]);
        const std::string& token =
            fields.tokens[std::min<size_t>(failed, fields.tokens.size() - 1)];
        long limit = std::strtol(token.c_str() + 1, nullptr, 10);
        std::string label = FieldLabel(upper, fields, failed);
        if (code == kErrorTextTooLong)
            return label + " has " + std::to_string(field.size()) + " bytes where at most " +
                   std::to_string(limit) + " are allowed";
        return label + " " + Quoted(field) + NumberReason(field, limit, code == kErrorBadHex);
    }
    return "";
}
