#include "format/type_walk.h"

#include "format/field_spans.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

FieldType ParseFieldType(std::string_view token) {
    FieldType type{token.empty() ? '\0' : token[0], 0};
    for (size_t i = 1; i < token.size() && IsDigit(token[i]); i++) {
        type.limit = type.limit * 10 + (token[i] - '0');
    }
    return type;
}

int TestField(std::string_view field, FieldType type) {
    if (field.empty()) return 0;
    long length = static_cast<long>(field.size());
    switch (type.letter) {
        case 'V':
            if (length > type.limit) return kWalkBadNumber;
            for (char c : field) {
                if (!IsDigit(c)) return kWalkBadNumber;
            }
            return 0;
        case 'S': return length > type.limit ? kWalkTextTooLong : 0;
        case 'H':
            if (length > type.limit) return kWalkBadHex;
            for (char c : field) {
                if (!IsHexDigit(c)) return kWalkBadHex;
            }
            return 0;
        default: return 0;
    }
}

namespace {

// One field the list asks for, and where the list stands when it is due.
struct Step {
    FieldType type;
    bool atComma;   // due at a comma of the list; else at its end, the last step
    bool dotsNext;  // that comma is followed by "."
    bool repeat;    // the "..." has been passed
};

// The list's steps in turn: each call walks on to the next comma or the end of the list.
class StepReader {
public:
    explicit StepReader(const char* list) : list_(list) {}
    Step Next() {
        for (;; p_++) {
            char c = list_[p_];
            if (c == '.' && list_[p_ + 1] == '.' && list_[p_ + 2] == '.') {
                // The token before the comma in front of the dots.
                type_ = ParseFieldType(std::string_view(list_ + start_, p_ - 1 - start_));
                repeat_ = true;
            }
            if (c == 'V' || c == 'S' || c == 'H') start_ = p_;
            if (c != ',' && c != '\0') continue;
            if (!repeat_) type_ = ParseFieldType(std::string_view(list_ + start_, p_ - start_));
            p_++;
            return Step{type_, c == ',', c == ',' && list_[p_] == '.', repeat_};
        }
    }

private:
    const char* list_;
    size_t p_ = 0, start_ = 0;
    FieldType type_;
    bool repeat_ = false;
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The shape of the list and the fields of the value, for a result that is not a pass: the steps'
// fields are cut as the walk cuts them, any further field without the escape.
void Describe(std::string_view value, const char* typeList, TypeWalkResult* result) {
    StepReader reader(typeList);
    bool listEnded = false;
    int steps = 0;
    size_t from = 0;
    for (result->fields = 0; from <= value.size(); result->fields++) {
        bool escaped = false;
        if (!listEnded) {
            Step step = reader.Next();
            steps++;
            escaped = step.type.letter == 'S';
            listEnded = !step.atComma;
            if (step.repeat) result->repeat = true;
        }
        from = AfterField(value, FieldAt(value, from, escaped));
    }
    while (!listEnded) {
        Step step = reader.Next();
        steps++;
        listEnded = !step.atComma;
        if (step.repeat) result->repeat = true;
    }
    result->listed = result->repeat ? steps - 1 : steps;
}

}  // namespace

TypeWalkResult WalkTypeList(std::string_view value, const char* typeList) {
    TypeWalkResult result;
    std::string_view whole = value;
    value = Trimmed(value);
    if (value.empty()) return result;  // a value of blanks only always passes
    StepReader reader(typeList);
    size_t cursor = 0;
    for (int k = 0;; k++) {
        Step step = reader.Next();
        FieldSpan span = FieldAt(value, cursor, step.type.letter == 'S');
        if (span.end < value.size()) {  // the field ended at a comma
            if (step.atComma) {
                cursor = span.end + 1;
            } else if (!step.repeat) {
                result.code = kWalkTooManyFields;
                break;
            }  // else: the rest of the value is not examined
        } else {
            cursor = value.size();
            if (step.atComma && !step.dotsNext) {
                result.code = kWalkTooFewFields;
                break;
            }
        }
        std::string_view field = span.of(value);
        if (field.size() >= 2) {
            std::string_view tested = Trimmed(field);
            result.code = TestField(tested, step.type);
            if (result.code) {
                result.field = k;
                result.type = step.type;
                result.begin = static_cast<size_t>(tested.data() - whole.data());
                result.end = result.begin + tested.size();
                break;
            }
        }
        if (!step.atComma) break;
    }
    if (result.code) Describe(value, typeList, &result);
    return result;
}
