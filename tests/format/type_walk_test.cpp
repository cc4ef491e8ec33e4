// What the walk of a type list reports beside its code: the field that failed, where it stands in
// the value as given, how many fields the value has and how many the list names. The codes
// themselves are the validator's tests' (tests/validate/schema_test.cpp).
#include "format/type_walk.h"

#include "format/field_spans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kTextElement[] = "V4,V4,S256,S256,V2,V2,V2,H6";

TEST(TypeWalk, SaysWhichFieldFailedAndWhere) {
    struct Case {
        std::string value;
        const char* list;
        int code, field;
        std::string text;  // the failing field as the result places it
        int fields, listed;
        bool repeat;
    };
    const Case cases[] = {
        {"  10, 1 2 ,Go,Arial,0,0,0,FFFFFF", kTextElement, 105, 1, "1 2", 8, 8, false},
        {"10,20,Go,Arial,0,0,0,GG0000", kTextElement, 107, 7, "GG0000", 8, 8, false},
        {"10,20,A\\,B,Arial,0,0,0", kTextElement, 109, -1, "", 7, 8, false},
        {"10,20,A,B,C,Arial,0,0,0,FFFFFF", kTextElement, 105, 5, "Arial", 10, 8, false},
        {"1,2,3,4,5", "V4,V4,V4,V4", 108, -1, "", 5, 4, false},
        {"Tools," + std::string(300, 'N') + ",Help", "S256,...", 106, 1, std::string(300, 'N'), 3,
         1, true},
        {"My, title", "S512", 108, -1, "", 2, 1, false},
        {"10,20,Go,Arial,0,0,0,FFFFFF", kTextElement, 0, -1, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 40));
        TypeWalkResult r = WalkTypeList(c.value, c.list);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(c.value.substr(r.begin, r.end - r.begin), c.text);
        EXPECT_EQ(r.fields, c.fields);
        EXPECT_EQ(r.listed, c.listed);
        EXPECT_EQ(r.repeat, c.repeat);
    }
}

// The two cuts differ on purpose: the launcher's split escapes only the text field, the walk
// every S field.
TEST(TypeWalk, EscapesInEveryTextFieldWhereTheLauncherEscapesOne) {
    const std::string value = "1,2,Go,Ari\\,al,0,0,0,FFFFFF";
    EXPECT_EQ(WalkTypeList(value, kTextElement).code, 0);  // eight fields for the checks
    auto spans = TextElementSpans(value);
    EXPECT_EQ(spans[kTextFieldFont].of(value), "Ari\\");  // nine for the launcher
    EXPECT_EQ(spans[kTextFieldColour].of(value), "0");
    EXPECT_EQ(UnescapedText(TextElementSpans("1,2,A\\,B\\\\,C,F")[kTextFieldText].of(
                  "1,2,A\\,B\\\\,C,F")),
              "A,B\\,C");
}

}  // namespace
