// Entries of the error log: their composition, the joining CR LF, and memory running out.
#include "validate/error_log.h"

#include "support/layer_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseErrorLog(); }
    void TearDown() override {
        TEST_ResetAllocationFaults();
        ReleaseErrorLog();
    }
};

struct EntryCase {
    int code;
    int line;
    const char* detail;
    const char* entry;
};

TEST_F(ErrorLogTest, EntryPerCode) {
    const EntryCase cases[] = {
        {100, 7, nullptr, "ERROR: line 7 Too many [main] section"},
        {101, 11, nullptr, "ERROR: line 11 can't find [main] section"},
        {102, 3, nullptr, "ERROR: line 3 missing ']'"},
        {103, 4, "The # NOTE KeyWord in [MAIN] section missing '=' ",
         "ERROR: line 4 The # NOTE KeyWord in [MAIN] section missing '=' "},
        {104, 12, "  The KeyWord FOO in [ITEM1] section isn't defined",
         "ERROR: line 12   The KeyWord FOO in [ITEM1] section isn't defined"},
        {109, 2, "  The format of EXIT item in [MAIN] section isn't correct",
         "ERROR: line 2   The format of EXIT item in [MAIN] section isn't correct"},
        {110, 5, "[TOOLS]", "ERROR: line 5 Unused item: [TOOLS]"},
        {111, 9, "[DOCS]", "ERROR: line 9 Undefined item: [DOCS]"},
        {112, 20, nullptr, "ERROR: line 20 [ERROR] title must be include"},
        {113, 1, nullptr, "ERROR: line 1 Missing section define"},
        {114, 6, "missing ItemName in [A] section", "ERROR: line 6 missing ItemName in [A] section"},
        // A detail holding "%" is copied, never used as a format.
        {110, 1, "[100%s%d%n]", "ERROR: line 1 Unused item: [100%s%d%n]"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.entry);
        ReleaseErrorLog();
        AppendError(c.code, c.line, c.detail);
        EXPECT_STREQ(ErrorLogText(), c.entry);
        EXPECT_EQ(errorLog.length, std::string(c.entry).size());
    }
}

TEST_F(ErrorLogTest, EntriesJoinedByCrLfWithNoneAtTheEnd) {
    EXPECT_STREQ(ErrorLogText(), "");
    AppendError(102, 1, nullptr);
    AppendError(112, 2, nullptr);
    AppendError(113, 3, nullptr);
    EXPECT_STREQ(ErrorLogText(),
                 "ERROR: line 1 missing ']'\r\nERROR: line 2 [ERROR] title must be include\r\n"
                 "ERROR: line 3 Missing section define");
    EXPECT_EQ(errorLog.entries, 3);
}

// Each entry is also a record of its code, its line and where its text stands, so that tools
// need not parse the text; only the counted codes add to errorCount.
TEST_F(ErrorLogTest, RecordsAndCounting) {
    errorCount = 0;
    const int codes[] = {100, 102, 113, 110, 101, 114};
    for (int i = 0; i < 6; i++) ReportError(codes[i], 10 + i, i == 3 ? "[X]" : nullptr);
    EXPECT_EQ(errorCount, 3);  // 102, 110 and 114: 100, 101 and 113 are never counted
    ASSERT_EQ(errorLog.entries, 6);
    const std::string text = ErrorLogText();
    std::string joined;
    for (int i = 0; i < 6; i++) {
        const ErrorEntry& e = errorLog.records[i];
        EXPECT_EQ(e.code, codes[i]);
        EXPECT_EQ(e.line, 10 + i);
        if (i) joined += "\r\n";
        joined += text.substr(e.start, e.length);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(text.substr(errorLog.records[3].start, errorLog.records[3].length),
              "ERROR: line 13 Unused item: [X]");
}

TEST_F(ErrorLogTest, GrowsPastManyEntriesAndLongDetails) {
    std::string expected;
    const std::string detail(1500, 'D');
    for (int i = 1; i <= 2000; i++) {
        AppendError(110, i, detail.c_str());
        if (i > 1) expected += "\r\n";
        expected += "ERROR: line " + std::to_string(i) + " Unused item: " + detail;
    }
    EXPECT_EQ(std::string(ErrorLogText()), expected);
}

// When the grown log cannot be had, the new entry is dropped and the earlier ones are kept.
TEST_F(ErrorLogTest, FailedGrowthDropsOnlyTheNewEntry) {
    INIMENU_NEEDS_ALLOCATION_FAULTS();
    AppendError(102, 1, nullptr);
    const std::string first = ErrorLogText();
    TEST_FailNextAllocations(1);
    AppendError(110, 2, std::string(8000, 'X').c_str());
    TEST_ResetAllocationFaults();
    EXPECT_EQ(std::string(ErrorLogText()), first);
    AppendError(112, 3, nullptr);
    EXPECT_EQ(std::string(ErrorLogText()), first + "\r\nERROR: line 3 [ERROR] title must be include");
}

TEST_F(ErrorLogTest, ReleaseEmptiesTheLog) {
    AppendError(102, 1, nullptr);
    ReleaseErrorLog();
    EXPECT_STREQ(ErrorLogText(), "");
    EXPECT_EQ(errorLog.length, 0u);
    EXPECT_EQ(TEST_Counts().memoryBlocks, 0);
}

}  // namespace
