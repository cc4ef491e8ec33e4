// Text element values: the field split, the box arithmetic, fonts from values, the explanation
// rectangle and colour texts.
#include "state/screen_state.h"
#include "screen/text_element.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SplitRow {
    const char* value;
    const char* x;
    const char* y;
    const char* text;
    const char* font;
    const char* style;
    const char* colour;
};

TEST(SplitTextElement, FieldsEscapesAndLimits) {
    const std::string longText(120, 'a');
    const std::string longValue = "1,2," + longText + ",Arial,1,,,FF";
    const std::string keptText(100, 'a');
    const SplitRow rows[] = {
        {"20,40,Setup,Arial,1,16,8,0000FF", "20", "40", "Setup", "Arial", "1", "0000FF"},
        {"", "", "", "", "", "", ""},
        {"5,6", "5", "6", "", "", "", ""},
        {"1,2,A\\,B,Arial", "1", "2", "A,B", "Arial", "", ""},
        {"1,2,Hello\\,,Arial,2", "1", "2", "Hello,", "Arial", "2", ""},
        {"1,2,a\\b,Arial", "1", "2", "a\\b", "Arial", "", ""},
        // Only the text field knows the escape.
        {"1,2,t,Ari\\,al,3", "1", "2", "t", "Ari\\", "al", ""},
        // Blanks are part of the fields.
        {" 1 , 2 , x , f ", " 1 ", " 2 ", " x ", " f ", "", ""},
        // A field past its limit keeps its first characters and the next field stays in place.
        {"123456789,2,t", "12345", "2", "t", "", "", ""},
        {longValue.c_str(), "1", "2", keptText.c_str(), "Arial", "1", "FF"},
    };
    for (const SplitRow& row : rows) {
        SCOPED_TRACE(row.value);
        TextFields f;
        SplitTextElement(row.value, &f);
        EXPECT_STREQ(f.x, row.x);
        EXPECT_STREQ(f.y, row.y);
        EXPECT_STREQ(f.text, row.text);
        EXPECT_STREQ(f.font, row.font);
        EXPECT_STREQ(f.style, row.style);
        EXPECT_STREQ(f.colour, row.colour);
    }
}

TEST(SplitTextElement, EscapedCommaPastTheTextLimitDoesNotEndTheField) {
    std::string value = "0,0," + std::string(100, 'b') + "x\\,y,Face";
    TextFields f;
    SplitTextElement(value.c_str(), &f);
    EXPECT_EQ(std::string(f.text), std::string(100, 'b'));
    EXPECT_STREQ(f.font, "Face");
}

TEST(DecimalField, UsualConversion) {
    const struct {
        const char* text;
        int value;
    } rows[] = {{"", 0}, {"12", 12}, {"  7x", 7}, {"-5", -5}, {"+3", 3}, {"x1", 0},
                {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DecimalField(row.text), row.value);
    }
}

class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScreenState();
        screenState.textMetrics.tmHeight = 16;
        screenState.textMetrics.tmAveCharWidth = 7;
    }
    void TearDown() override { ResetScreenState(); }
};

struct BoxRow {
    const char* value;
    RECT rect;
    const char* text;
};

TEST_F(MeasureTest, BoxesFromFieldsAndDefaultMetrics) {
    const BoxRow rows[] = {
        // step = trunc(8 x 1.4f) = 11, five characters
        {"20,40,Setup,Arial,1,16,8,0000FF", {20, 40, 75, 56}, "Setup"},
        // default width 7 in bold: step 9; default height 16 + 4
        {"10,10,Hello,,1,,,0", {10, 10, 55, 30}, "Hello"},
        {"10,10,Hello,,2,,,0", {10, 10, 45, 30}, "Hello"},
        // the single-precision factor: 5 in bold gives 6, 10 gives 13
        {"0,0,ab,,1,,5,", {0, 0, 12, 20}, "ab"},
        {"0,0,ab,,1,,10,", {0, 0, 26, 20}, "ab"},
        {"0,0,ab,,15,,10,", {0, 0, 26, 20}, "ab"},
        {"0,0,ab,,0,0,0,", {0, 0, 14, 20}, "ab"},
        // a backslash-n is a blank and a carriage return: same length, one line high
        {"0,0,One\\nTwo,,0,,,", {0, 0, 56, 20}, "One \rTwo"},
        {"3,4,A\\,B,,0,,,", {3, 4, 24, 24}, "A,B"},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.value);
        TextSpec spec = {};
        MeasureTextSpec(nullptr, row.value, &spec);
        EXPECT_EQ(spec.rect.left, row.rect.left);
        EXPECT_EQ(spec.rect.top, row.rect.top);
        EXPECT_EQ(spec.rect.right, row.rect.right);
        EXPECT_EQ(spec.rect.bottom, row.rect.bottom);
        EXPECT_STREQ(spec.displayText, row.text);
    }
}

TEST_F(MeasureTest, EmptyValueLeavesTheBoxAlone) {
    TextSpec spec = {{1, 2, 3, 4}, "x", "FF"};
    MeasureTextSpec(nullptr, "", &spec);
    EXPECT_STREQ(spec.displayText, "");
    EXPECT_EQ(spec.rect.right, 3);
    EXPECT_STREQ(spec.colourText, "FF");
}

TEST_F(MeasureTest, AbsurdNumbersStayOrdered) {
    TextSpec spec = {};
    MeasureTextSpec(nullptr, "99999,99999,abcdefghij,,1,9999999999,9999999999,", &spec);
    EXPECT_LE(spec.rect.left, spec.rect.right);
    EXPECT_LE(spec.rect.top, spec.rect.bottom);
}

TEST(ConvertColour, HexadecimalAsBbggrr) {
    const struct {
        const char* text;
        int ok;
        COLORREF colour;
    } rows[] = {
        {"0000FF", 1, 0x0000FF}, {"FF0000", 1, 0xFF0000}, {"00ff00", 1, 0x00FF00},
        {"FF", 1, 0xFF},         {" 0x10", 1, 0x10},      {"12zz", 1, 0x12},
        {"", 0, 0},              {"NOCOLOR", 0, 0},       {"zz", 0, 0},
        {"1FFFFFFFF", 1, 0xFFFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        COLORREF colour = 0x123456;
        EXPECT_EQ(ConvertColour(row.text, &colour), row.ok);
        EXPECT_EQ(colour, row.ok ? row.colour : 0x123456u);
    }
}

TEST(ReadExplainRect, FourFieldsOrZero) {
    TempDir dir;
    const struct {
        const char* line;
        RECT rect;
    } rows[] = {
        {"ExplainRect=10,300,400,380\r\n", {10, 300, 400, 380}},
        {"", {0, 0, 0, 0}},
        {"ExplainRect=1,2\r\n", {1, 2, 0, 0}},
        {"ExplainRect=1234567,2,3,4\r\n", {12345, 2, 3, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        std::string path = dir.write("rect.ini", std::string("[Main]\r\n") + row.line);
        ResetScreenState();
        lstrcpynA(screenState.definitionPath, path.c_str(), sizeof screenState.definitionPath);
        ReadExplainRect();
        EXPECT_EQ(screenState.explainRect.left, row.rect.left);
        EXPECT_EQ(screenState.explainRect.top, row.rect.top);
        EXPECT_EQ(screenState.explainRect.right, row.rect.right);
        EXPECT_EQ(screenState.explainRect.bottom, row.rect.bottom);
    }
    ResetScreenState();
}

TEST(CreateSpecFont, LogFontFromTheValue) {
    const struct {
        const char* value;
        LONG height, width, weight;
        BYTE italic, underline, strikeOut;
        const char* face;
    } rows[] = {
        {"20,40,Setup,Arial,1,16,8,0000FF", 16, 8, FW_BOLD, 0, 0, 0, "Arial"},
        {"0,0,t,Times New Roman,14,,,", 0, 0, FW_DONTCARE, 1, 1, 1, "Times New Roman"},
        {"0,0,t,ThisFaceNameIsLongerThanThirtyOneCharacters,0,,,", 0, 0, FW_DONTCARE, 0, 0, 0,
         "ThisFaceNameIsLongerThanThirtyO"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        HFONT font = CreateSpecFont(row.value);
        ASSERT_NE(font, nullptr);
        LOGFONTA logFont = {};
        ASSERT_EQ(GetObjectA(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        EXPECT_EQ(logFont.lfHeight, row.height);
        EXPECT_EQ(logFont.lfWidth, row.width);
        EXPECT_EQ(logFont.lfWeight, row.weight);
        EXPECT_EQ(logFont.lfItalic, row.italic);
        EXPECT_EQ(logFont.lfUnderline, row.underline);
        EXPECT_EQ(logFont.lfStrikeOut, row.strikeOut);
        EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
        EXPECT_STREQ(logFont.lfFaceName, row.face);
        DeleteObject(font);
    }
    EXPECT_EQ(CreateSpecFont(""), nullptr);
}

}  // namespace
