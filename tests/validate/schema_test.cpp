// The value checks against type lists, and the schema lookup.
#include "validate/schema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kTextElement[] = "V4,V4,S256,S256,V2,V2,V2,H6";

struct ValueCase {
    std::string value;
    const char* typeList;
    int expected;
};

TEST(CheckValue, WorkedExamplesAndEdges) {
    const std::string name257(257, 'N');
    const std::string name256(256, 'N');
    const ValueCase cases[] = {
        // Text elements (the validator sees upper-cased text).
        {"20,40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 0},
        {"20,40,SETUP", kTextElement, 109},
        {"20,40,SETUP,ARIAL,1,16,8,0000FF,9", kTextElement, 108},
        {"12345,40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 105},
        {"-5,40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 105},
        {"20,40,A\\,B,ARIAL,1,16,8,0000FF", kTextElement, 0},
        {"20,40,SETUP,ARIAL,1,16,8,00GG00", kTextElement, 107},
        {"20,40,SETUP,ARIAL,X,16,8,0000FF", kTextElement, 0},   // one byte: not tested
        {"20,40,SETUP,ARIAL, X,16,8,0000FF", kTextElement, 105},  // two bytes, trimmed to X
        {"20,40,SETUP,ARIAL,,,,0000FF", kTextElement, 0},
        {"20, 40 ,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 0},
        {"  20,40,SETUP,ARIAL,1,16,8,0000FF  ", kTextElement, 0},  // the value is trimmed
        {"1234,40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 0},  // exactly n digits
        {"20,40,SETUP,ARIAL,1,16,8,0000FF0", kTextElement, 107},
        {",40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 0},  // empty first field
        {"20,40,A\\,B\\,C\\,D,ARIAL,1,16,8,0000FF", kTextElement, 0},
        {"20\\,1,40,SETUP,ARIAL,1,16,8,0000FF", kTextElement, 105},  // no escape in V fields
        {"20,40,SETUP,ARIAL,1,16,8,00\\,FF", kTextElement, 108},      // nor in H fields
        {"20,40,SETUP,ARIAL,12,345,8,0000FF", kTextElement, 105},
        // Rectangles.
        {"10,20,300,400", "V4,V4,V4,V4", 0},
        {"10,20,300", "V4,V4,V4,V4", 109},
        {"10,20,300,400,500", "V4,V4,V4,V4", 108},
        {"10,20,300,", "V4,V4,V4,V4", 0},  // an empty last field passes
        // Colours.
        {"FF00FF", "H6", 0},
        {"FF00FF0", "H6", 107},
        {"G", "H6", 0},
        {"GG", "H6", 107},
        {"ff00ff", "H6", 0},
        // Single text fields.
        {"MY, TITLE", "S512", 108},
        {"MY\\, TITLE", "S512", 0},
        {"C:\\SETUP\\", "S512", 0},  // a final backslash is part of the text
        {"A,", "S512", 108},
        {std::string(512, 'T'), "S512", 0},
        {std::string(513, 'T'), "S512", 106},
        // Values of blanks only pass whatever the list.
        {"", kTextElement, 0},
        {"     ", kTextElement, 0},
        {"   ", "V4,V4,V4,V4", 0},
        // Items: the first two names are tested, any later one is not.
        {"TOOLS,DOCS,HELP", "S256,...", 0},
        {"TOOLS", "S256,...", 0},
        {name257 + ",DOCS", "S256,...", 106},
        {"TOOLS," + name257, "S256,...", 106},
        {"TOOLS,DOCS," + name257, "S256,...", 0},
        {name256 + "," + name256, "S256,...", 0},
        {",,,,", "S256,...", 0},
        {"A\\," + name256, "S256,...", 106},  // the escaped comma joins the first name
    };
    const KeySchema* schemas[] = {&MainSchema, &ItemSchema, &ErrorSchema};
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 60) + " against " + c.typeList);
        EXPECT_EQ(CheckValue(c.value.c_str(), c.typeList), c.expected);
        // The validator checks against the schemas' lists prepared once: the same results.
        for (const KeySchema* schema : schemas) {
            for (int i = 0; i < schema->count; i++) {
                if (std::strcmp(std::strchr(schema->entries[i], '=') + 1, c.typeList) != 0) continue;
                int length = static_cast<int>(c.value.size());
                EXPECT_EQ(CheckSchemaValue(schema, i, c.value.data(), length), c.expected)
                    << schema->entries[i];
            }
        }
    }
}

TEST(CheckValue, SpanStopsAtItsLength) {
    const char text[] = "10,20,300,400,500";
    EXPECT_EQ(CheckValueSpan(text, 13, "V4,V4,V4,V4"), 0);
    EXPECT_EQ(CheckValueSpan(text, 9, "V4,V4,V4,V4"), 109);
}

struct FieldCase {
    const char* field;
    const char* token;
    int expected;
};

TEST(CheckField, LettersAndLimits) {
    const FieldCase cases[] = {
        {"", "V4", 0},       {"1234", "V4", 0},  {"12345", "V4", 105}, {"12A", "V4", 105},
        {"1 2", "V4", 105},  {"+1", "V2", 105},  {"ABCD", "S4", 0},    {"ABCDE", "S4", 106},
        {"A B", "S3", 0},    {"0AF", "H6", 0},   {"0af", "H6", 0},     {"0AG", "H6", 107},
        {"1234567", "H6", 107}, {"ANYTHING", "X2", 0}, {"12", "V0", 105},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " as " + c.token);
        EXPECT_EQ(CheckField(c.field, c.token), c.expected);
    }
}

// Every schema is in ascending key order, as the table is kept (the lookup reads every entry and
// does not rely on it), each entry is KEY=list.
TEST(KeySchema, OrderedAndWellFormed) {
    const KeySchema* schemas[] = {&MainSchema, &ItemSchema, &ErrorSchema};
    const int counts[] = {12, 9, 6};
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        ASSERT_EQ(schemas[s]->count, counts[s]);
        for (int i = 0; i < schemas[s]->count; i++) {
            std::string entry = schemas[s]->entries[i];
            ASSERT_NE(entry.find('='), std::string::npos) << entry;
            if (i > 0) {
                std::string previous = schemas[s]->entries[i - 1];
                EXPECT_LT(previous.substr(0, previous.find('=')), entry.substr(0, entry.find('=')));
            }
        }
    }
}

struct LookupCase {
    const KeySchema* schema;
    const char* key;
    const char* typeList;  // null: not found
};

TEST(KeySchema, Lookup) {
    const LookupCase cases[] = {
        {&MainSchema, "BACKGROUND", "S512"},
        {&ItemSchema, "BACKGROUND", "S256"},
        {&MainSchema, "STATICTEXT", kTextElement},
        {&MainSchema, "STATICTEXT1", kTextElement},
        {&MainSchema, "WINDOWTITLE", "S512"},
        {&MainSchema, "ITEMS", "S256,..."},
        {&ItemSchema, "ITEMS", "S256,..."},
        {&MainSchema, "ITEMNAME", nullptr},
        {&ItemSchema, "ITEMNAME", kTextElement},
        {&ItemSchema, "EXPLAINRECT", nullptr},
        {&ErrorSchema, "ERROR1", "S512"},
        {&ErrorSchema, "OPEN", "S512"},
        {&ErrorSchema, "FOO", nullptr},
        {&MainSchema, "items", nullptr},  // the line is upper-cased before the lookup
        {&MainSchema, "", nullptr},
        {&MainSchema, "EXI", nullptr},
        {&MainSchema, "EXITEXPX", nullptr},
        {&MainSchema, "\tITEMS", nullptr},
        {&MainSchema, "\xC4XIT", nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.key);
        const char* found = FindSchemaEntry(c.schema, c.key, static_cast<int>(std::strlen(c.key)));
        if (c.typeList) {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found, c.typeList);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

}  // namespace
