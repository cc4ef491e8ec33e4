// The launcher's validation with its reports, through the scripted desktop: the boxes, the save
// dialog and the saved log file.
#include "state/screen_state.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"
#include "validate/validation.h"
#include "validate/error_log.h"
#include "validate/failure_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kTenLinesNoMain =
    "[ERROR]\r\nErrorTitle=x\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n; end\r\n";

// Three counted errors: a key without "=", an unknown key and a missing [ERROR] section.
const std::string kThreeErrors =
    "[Main]\r\nProductName=1,1,P,A,0,0,0,0\r\nExit=1,1,E,A,0,0,0,0\r\nExitExp=1,1,X,A,0,0,0,0\r\n"
    "ExplainRect=1,2,3,4\r\nBackground=m.bmp\r\nItems=A\r\nbroken\r\nFoo=1\r\n"
    "[A]\r\nItemName=1,1,A,A,0,0,0,0\r\nExecFile32=a.exe\r\n";
const std::string kThreeErrorsLog =
    "ERROR: line 8 The BROKEN KeyWord in [MAIN] section missing '=' \r\n"
    "ERROR: line 9   The KeyWord FOO in [MAIN] section isn't defined\r\n"
    "ERROR: line 13 [ERROR] title must be include";

class ReportTest : public ::testing::Test {
protected:
    std::string Use(const std::string& name, const std::string& text) {
        std::string path = dir_.write(name, text);
        ResetScreenState();
        std::strcpy(screenState.definitionPath, path.c_str());
        return path;
    }
    void ExpectErrorBox(const ScriptedBox& box, const std::string& text, UINT buttons) {
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.type, buttons | MB_ICONERROR);
        EXPECT_EQ(box.owner, nullptr);
    }
    TempDir dir_;
    ScriptedDesktop desktop_;
};

TEST_F(ReportTest, MissingPathAndUnopenableFile) {
    ResetScreenState();
    EXPECT_EQ(ValidateDefinition(""), 0);
    std::string missing = dir_.file("gone 100%s.ini");
    EXPECT_EQ(ValidateDefinition(missing.c_str()), 0);
    ASSERT_EQ(desktop_.boxes.size(), 2u);
    ExpectErrorBox(desktop_.boxes[0], "can't find ini file", MB_OK);
    ExpectErrorBox(desktop_.boxes[1], "Open file " + missing + " failed.", MB_OK);
    EXPECT_TRUE(desktop_.dialogs.empty());
}

TEST_F(ReportTest, PassingFileShowsNothing) {
    std::string path = Use("enu.ini", "Items=A\r\n[ERROR]\r\n[Main]\r\nProductName=1,1,P,A,0,0,0,0\r\n"
                                      "Exit=1,1,E,A,0,0,0,0\r\nExitExp=1,1,X,A,0,0,0,0\r\n"
                                      "ExplainRect=1,2,3,4\r\nBackground=m.bmp\r\nItems=B\r\n"
                                      "[A]\r\nItemName=1,1,a,A,0,0,0,0\r\nExecFile32=a\r\n"
                                      "[B]\r\nItemName=1,1,b,A,0,0,0,0\r\nExecFile32=b\r\n");
    // Its only entry (113, before the first header) is not counted and never shown.
    EXPECT_EQ(ValidateDefinition(path.c_str()), 1);
    EXPECT_TRUE(desktop_.boxes.empty());
    EXPECT_TRUE(desktop_.dialogs.empty());
    EXPECT_STREQ(ErrorLogText(), "");
}

TEST_F(ReportTest, FatalReportThenSaveDialog) {
    std::string path = Use("enu.ini", kTenLinesNoMain);
    std::string saved = dir_.file("saved.log");
    desktop_.dialogAnswers.push_back(saved);
    EXPECT_EQ(ValidateDefinition(path.c_str()), 0);
    ASSERT_EQ(desktop_.boxes.size(), 1u);
    ExpectErrorBox(desktop_.boxes[0],
                   "fatal error found in file " + path + " .\n" + std::string(10, '\t') +
                       "Install will stop!!! You can save error messages",
                   MB_OK);
    ASSERT_EQ(desktop_.dialogs.size(), 1u);
    const ScriptedDialog& d = desktop_.dialogs[0];
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.owner, nullptr);
    EXPECT_EQ(d.title, std::optional<std::string>("Save log file"));
    EXPECT_EQ(d.defExt, std::optional<std::string>("log"));
    EXPECT_EQ(d.filter.substr(0, 6), std::string("*.log\0", 6));
    EXPECT_EQ(d.maxFile, 260u);
    EXPECT_FALSE(d.initialDir.has_value());
    EXPECT_EQ(d.flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(d.flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(d.flags & OFN_NOCHANGEDIR);
    EXPECT_EQ(ReadWholeFile(saved), "ERROR: line 11 can't find [main] section");
}

TEST_F(ReportTest, CancelledSaveDialogWritesNothing) {
    std::string path = Use("enu.ini", kTenLinesNoMain);
    desktop_.dialogAnswers.push_back(std::nullopt);
    EXPECT_EQ(ValidateDefinition(path.c_str()), 0);
    EXPECT_EQ(desktop_.dialogs.size(), 1u);
}

TEST_F(ReportTest, ErrorReportListsTheLogAndTheSummary) {
    std::string path = Use("enu.ini", kThreeErrors);
    desktop_.boxAnswers.push_back(IDNO);
    EXPECT_EQ(ValidateDefinition(path.c_str()), 0);
    ASSERT_EQ(desktop_.boxes.size(), 1u);
    ExpectErrorBox(desktop_.boxes[0],
                   kThreeErrorsLog + "\r\n3 error(s) found in file " + path + " .\n" +
                       std::string(9, '\t') + " You can save error messages in a log file.",
                   MB_YESNO);
    EXPECT_TRUE(desktop_.dialogs.empty());  // No writes nothing
}

TEST_F(ReportTest, YesSavesTheLogReplacingAFile) {
    std::string path = Use("enu.ini", kThreeErrors);
    std::string saved = dir_.write("old.log", std::string(5000, 'o'));
    desktop_.boxAnswers.push_back(IDYES);
    desktop_.dialogAnswers.push_back(saved);
    EXPECT_EQ(ValidateDefinition(path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(saved), kThreeErrorsLog);  // truncated, no CR LF at the end
}

TEST_F(ReportTest, UncreatableLogFileIsReported) {
    std::string path = Use("enu.ini", kThreeErrors);
    std::string saved = dir_.file("no such folder/err.log");
    desktop_.boxAnswers.push_back(IDYES);
    desktop_.dialogAnswers.push_back(saved);
    EXPECT_EQ(ValidateDefinition(path.c_str()), 0);
    ASSERT_EQ(desktop_.boxes.size(), 2u);
    ExpectErrorBox(desktop_.boxes[1], "Save file " + saved + " failed.", MB_OK);
}

TEST(DefaultLogName, FromTheDefinitionPath) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"D:\\menus\\enu.ini", "\\menus\\enu"},
        {".\\enu.ini", "\\enu"},
        {"enu.ini", "enu"},
        {"a.ini", "a"},
        {".ini", "errors"},
        {"ini", "errors"},
        {"C:\\.ini", "\\"},  // five characters remain, so one is left
        {"C:\\a.ini", "\\a"},
        {"menus/enu.ini", "menus/enu"},
        {"100%s.ini", "100%s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char name[260];
        DefaultLogName(c.path, name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST_F(ReportTest, SaveDialogStartsWithTheDefaultName) {
    ResetScreenState();
    std::strcpy(screenState.definitionPath, ".\\lang\\deu.ini");
    AppendError(112, 1, nullptr);
    SaveErrorLog();
    ReleaseErrorLog();
    ASSERT_EQ(desktop_.dialogs.size(), 1u);
    EXPECT_EQ(desktop_.dialogs[0].initialFile, "\\lang\\deu");
}

}  // namespace
