// Loading a definition into normalised line slots, and classifying single lines.
#include "validate/lines.h"

#include "support/temp_dir.h"
#include "validate/error_log.h"

#include "support/layer_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Slots = std::vector<std::optional<std::string>>;

Slots LoadedSlots() {
    Slots slots;
    for (int j = 0; j < definitionLines.lineCount; j++) {
        const char* line = definitionLines.lines[j];
        slots.push_back(line ? std::optional<std::string>(line) : std::nullopt);
    }
    return slots;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    Slots slots;
    int mainCount;
};

class LinesTest : public ::testing::Test {
protected:
    void TearDown() override {
        ReleaseDefinitionLines();
        ReleaseErrorLog();
        TEST_ResetAllocationFaults();
    }
};

TEST_F(LinesTest, SplitAndNormalise) {
    const std::string a1022(1022, 'a'), A1022(1022, 'A');
    const std::string a1023(1023, 'a'), A1023(1023, 'A');
    const std::string a1024 = a1023 + "b";
    const std::string x5000 = std::string(1023, 'x') + "1" + std::string(1023, 'y') + "2" +
                              std::string(1023, 'z') + "3" + std::string(928, 'w');
    const SplitCase cases[] = {
        {"empty file", "", {std::nullopt}, 0},
        {"one byte", "x", {"X"}, 0},
        {"empty CR LF line", "\r\n", {std::nullopt, std::nullopt}, 0},
        {"first byte LF", "\n[Main]\r\n", {std::nullopt, "[MAIN]", std::nullopt}, 1},
        {"LF only ends lines like CR LF", "[Main]\nItems=a\n", {"[MAIN]", "ITEMS=A", std::nullopt}, 1},
        {"lone LF line is blank", "a\r\n\n\r\nb", {"A", std::nullopt, std::nullopt, "B"}, 0},
        {"CR not before LF stays", "a\rb\r\n", {"A\rB", std::nullopt}, 0},
        {"blanks trimmed, case folded", "  [main]  \r\n", {"[MAIN]", std::nullopt}, 1},
        {"blanks inside brackets", "[ MAIN ]", {"[ MAIN ]"}, 0},
        {"tab is not a blank", "\tItems=A \r\n", {"\tITEMS=A", std::nullopt}, 0},
        {"high bytes unchanged", "k=\xe4\xf6\r\n", {"K=\xe4\xf6", std::nullopt}, 0},
        {"blanks only", "    \r\n", {std::nullopt, std::nullopt}, 0},
        {"two MAIN headers", "[Main]\r\n[MAIN]\r\n", {"[MAIN]", "[MAIN]", std::nullopt}, 2},
        {"zero byte blanks the rest", std::string("a\r\nb\0c\r\nd\r\n", 11),
         {"A", "B", std::nullopt, std::nullopt}, 0},
        {"1022 characters and LF", a1022 + "\nb", {A1022, "B"}, 0},
        {"1023 characters and LF", a1023 + "\nb", {A1023, "B"}, 0},
        {"1023 characters and CR LF take an extra slot", a1023 + "\r\nb", {A1023, std::nullopt}, 0},
        {"1024 characters: the 1024th is lost", a1024 + "\r\nc\r\nd",
         {A1023, std::nullopt, "C"}, 0},
        {"letters folded eight bytes at a time", "the quick brown fox `{@[ \xe1\xfa\xe0\xff z",
         {"THE QUICK BROWN FOX `{@[ \xe1\xfa\xe0\xff Z"}, 0},
        {"a run of line feeds", std::string(10, '\n'), Slots(11, std::nullopt), 0},
        {"0x8A is no line feed", std::string(9, '\x8a'), {std::string(9, '\x8a')}, 0},
        {"5000 characters", x5000 + "\r\n[Main]\r\n",
         {std::string(1023, 'X'), std::string(1023, 'Y'), std::string(1023, 'Z')}, 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadDefinitionText(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), LoadOk);
        EXPECT_EQ(LoadedSlots(), c.slots);
        EXPECT_EQ(definitionLines.mainCount, c.mainCount);
        for (int j = 0; j < definitionLines.lineCount; j++) {
            EXPECT_EQ(definitionLines.kinds[j], Unclassified);
        }
    }
}

TEST_F(LinesTest, MainLineIsTheLastMainHeader) {
    const std::string text = "x\r\n[Main]\r\ny\r\n [MAIN] \r\n";
    ASSERT_EQ(LoadDefinitionText(text.data(), static_cast<DWORD>(text.size())), LoadOk);
    EXPECT_EQ(definitionLines.mainCount, 2);
    EXPECT_EQ(definitionLines.mainLine, 3);
}

TEST_F(LinesTest, LoadingResetsTheErrorCount) {
    errorCount = 5;
    ASSERT_EQ(LoadDefinitionText("a", 1), LoadOk);
    EXPECT_EQ(errorCount, 0);
}

TEST_F(LinesTest, FileFailures) {
    TempDir dir;
    EXPECT_EQ(LoadDefinitionLines(""), LoadNoPath);
    EXPECT_EQ(LoadDefinitionLines(dir.file("missing.ini").c_str()), LoadOpenFailed);
    EXPECT_EQ(LoadDefinitionLines(dir.path().c_str()), LoadOpenFailed);  // a folder
    std::string path = dir.write("enu.ini", "[Main]\r\nItems=A\r\n");
    ASSERT_EQ(LoadDefinitionLines(path.c_str()), LoadOk);
    EXPECT_EQ(LoadedSlots(), (Slots{"[MAIN]", "ITEMS=A", std::nullopt}));
    ReleaseDefinitionLines();
    EXPECT_EQ(TEST_Counts().files, 0);
}

TEST_F(LinesTest, OutOfMemoryReleasesEverything) {
    INIMENU_NEEDS_ALLOCATION_FAULTS();
    TempDir dir;
    // 100 LF bytes: the text block takes 101 bytes, the table of line pointers 808.
    std::string path = dir.write("enu.ini", std::string(100, '\n'));
    const size_t limits[] = {50, 500};  // the block fails, then the pointer table
    for (size_t limit : limits) {
        SCOPED_TRACE(limit);
        int before = TEST_Counts().memoryBlocks;
        TEST_SetAllocationLimit(limit);
        EXPECT_EQ(LoadDefinitionLines(path.c_str()), LoadNoMemory);
        TEST_ResetAllocationFaults();
        EXPECT_EQ(TEST_Counts().memoryBlocks, before);
        EXPECT_EQ(TEST_Counts().files, 0);
        EXPECT_EQ(definitionLines.lines, nullptr);
    }
    ASSERT_EQ(LoadDefinitionLines(path.c_str()), LoadOk);
    EXPECT_EQ(definitionLines.lineCount, 101);
}

// ---------------------------------------------------------------------------------------------
// ClassifyLine

struct ClassifyCase {
    const char* section;  // currentSection before the line
    bool inMain;
    bool inError;
    const char* text;     // as the validator's copy holds it (upper-cased); null for a blank slot
    LineKind kind;
    const char* entry;    // the log afterwards
    const char* sectionAfter;
    bool inErrorAfter;
};

class ClassifyTest : public LinesTest {
protected:
    void SetUp() override {
        // Every header named below has its required keys, so headers add no 114 entries.
        path_ = dir_.write("enu.ini",
                           "[ITEM1]\r\nItemName=1\r\nExecFile32=a.exe\r\n"
                           "[ITEM2]\r\nItemName=2\r\nItems=ITEM1\r\n");
        validatorState.file = path_.c_str();
    }
    void TearDown() override {
        validatorState.file = nullptr;
        LinesTest::TearDown();
    }
    TempDir dir_;
    std::string path_;
};

TEST_F(ClassifyTest, Lines) {
    const ClassifyCase cases[] = {
        {"[MAIN]", true, false, nullptr, Blank, "", "[MAIN]", false},
        {"[MAIN]", true, false, "   ", Blank, "", "[MAIN]", false},
        {"[MAIN]", true, false, "; COMMENT", Blank, "", "[MAIN]", false},
        {"[MAIN]", true, false, "  ;X=1", Blank, "", "[MAIN]", false},
        {"[MAIN]", true, false, "[ITEM1", BadLine, "ERROR: line 7 missing ']'", "[MAIN]", false},
        {"[ERROR]", false, true, "[ITEM1", BadLine, "ERROR: line 7 missing ']'", "[ERROR]", true},
        {"[MAIN]", true, false, "[ERROR]", ErrorHeader, "", "[ERROR]", true},
        {"[MAIN]", true, true, "[ITEM1]", SectionHeader, "", "[ITEM1]", false},
        {"[MAIN]", true, false, "[ITEM2]", SectionHeader, "", "[ITEM2]", false},
        {"[MAIN]", true, false, "# NOTE", BadLine,
         "ERROR: line 7 The # NOTE KeyWord in [MAIN] section missing '=' ", "[MAIN]", false},
        {"UNDEFINED", false, false, "=5", BadLine,
         "ERROR: line 7   The KeyWord  in UNDEFINED section isn't defined", "UNDEFINED", false},
        {"[MAIN]", true, false, "\tITEMS=A", BadLine,
         "ERROR: line 7   The KeyWord \tITEMS in [MAIN] section isn't defined", "[MAIN]", false},
        {"[MAIN]", true, false, "ITEMNAME=0,0,A,B,0,0,0,0", BadLine,
         "ERROR: line 7   The KeyWord ITEMNAME in [MAIN] section isn't defined", "[MAIN]", false},
        {"[ITEM1]", false, false, "ITEMNAME=0,0,A,B,0,0,0,0", KeyLine, "", "[ITEM1]", false},
        {"[ITEM1]", false, false, "EXPLAINRECT=1,2,3,4", BadLine,
         "ERROR: line 7   The KeyWord EXPLAINRECT in [ITEM1] section isn't defined", "[ITEM1]",
         false},
        {"[MAIN]", true, false, "ITEMS=", KeyLine, "", "[MAIN]", false},
        {"[MAIN]", true, false, "EXPLAINRECT=", KeyLine, "", "[MAIN]", false},
        {"[MAIN]", true, false, "ITEMS=A,B", ItemsLine, "", "[MAIN]", false},
        {"[ITEM1]", false, false, "ITEMS = A", ItemsLine, "", "[ITEM1]", false},
        {"[MAIN]", true, false, "EXPLAINRECT = 1,2,3", BadLine,
         "ERROR: line 7   The format of EXPLAINRECT item in [MAIN] section isn't correct",
         "[MAIN]", false},
        {"[MAIN]", true, false, "WINDOWTITLE=A=B", KeyLine, "", "[MAIN]", false},
        {"[MAIN]", true, false, "WINDOWTITLE=A,B", BadLine,
         "ERROR: line 7   The format of WINDOWTITLE item in [MAIN] section isn't correct",
         "[MAIN]", false},
        {"[ERROR]", true, true, "ERROR2=ANY, TEXT, AT ALL", KeyLine, "", "[ERROR]", true},
        {"[ERROR]", true, true, "FOO=1", BadLine,
         "ERROR: line 7   The KeyWord FOO in [ERROR] section isn't defined", "[ERROR]", true},
        {"[ERROR]", true, true, "ITEMS=A", BadLine,
         "ERROR: line 7   The KeyWord ITEMS in [ERROR] section isn't defined", "[ERROR]", true},
        {"[100%S]", false, false, "%S%N", BadLine,
         "ERROR: line 7 The %S%N KeyWord in [100%S] section missing '=' ", "[100%S]", false},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        ReleaseErrorLog();
        std::strcpy(validatorState.currentSection, c.section);
        validatorState.inMain = c.inMain;
        validatorState.inError = c.inError;
        EXPECT_EQ(ClassifyLine(c.text, 7), c.kind);
        EXPECT_STREQ(ErrorLogText(), c.entry);
        EXPECT_STREQ(validatorState.currentSection, c.sectionAfter);
        EXPECT_EQ(!!validatorState.inError, c.inErrorAfter);
        EXPECT_EQ(!!validatorState.inMain, c.inMain);  // only the passes change inMain
    }
}

TEST_F(ClassifyTest, HeaderChecksItsRequiredKeys) {
    std::strcpy(validatorState.currentSection, "[MAIN]");
    errorCount = 0;
    EXPECT_EQ(ClassifyLine("[ITEM3]", 4), SectionHeader);
    EXPECT_STREQ(ErrorLogText(),
                 "ERROR: line 4 missing ItemName in [ITEM3] section\r\n"
                 "ERROR: line 4 missing ExecFile32 in [ITEM3] section");
    EXPECT_EQ(errorCount, 2);  // CheckSectionKeys counts; the header itself is no error
}

// A header longer than 255 characters is cut in currentSection and so in the messages.
TEST_F(ClassifyTest, LongHeaderIsCut) {
    const std::string name(300, 'N');
    const std::string header = "[" + name + "]";
    dir_.write("enu.ini", header + "\r\nItemName=1\r\nExecFile32=a\r\n");
    errorCount = 0;
    EXPECT_EQ(ClassifyLine(header.c_str(), 1), SectionHeader);
    EXPECT_EQ(std::string(validatorState.currentSection), header.substr(0, 255));
    EXPECT_EQ(errorCount, 0);  // the keys are read from the section the header names
    EXPECT_EQ(ClassifyLine(("FOO" + name + "=1").c_str(), 2), BadLine);
    EXPECT_EQ(std::string(ErrorLogText()), "ERROR: line 2   The KeyWord FOO" + name + " in " +
                                               header.substr(0, 255) + " section isn't defined");
}

}  // namespace
