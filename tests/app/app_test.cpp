// Start-up and the main window: finding the definition file, every way start-up ends, what the
// window reads when it is created, the palette messages, the About box and the close path.
#include "app/startup.h"
#include "state/screen_state.h"
#include "app/wndproc.h"
#include "linux/testing.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Sets the locale the layer reads the user's language from, for one test.
class Language {
public:
    explicit Language(const char* lang) {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        if (lang) setenv("LANG", lang, 1);
        else unsetenv("LANG");
    }
    ~Language() { unsetenv("LANG"); }
};

struct LocateRow {
    const char* name;
    const char* lang;
    std::string locator;  // empty: no locator file
    const char* expected;
};

TEST(LocateDefinition, PicksTheUsersLanguageThenEnu) {
    const std::string header = "[LocalIniFileRef]\r\n";
    const LocateRow rows[] = {
        {"no language set", nullptr, header + "enu=.\\enu.ini\r\ndeu=.\\deu.ini\r\n", ".\\enu.ini"},
        {"German", "de_DE.UTF-8", header + "enu=.\\enu.ini\r\ndeu=.\\deu.ini\r\n", ".\\deu.ini"},
        {"French without an entry", "fr_FR.UTF-8", header + "enu=.\\enu.ini\r\ndeu=.\\deu.ini\r\n", ".\\enu.ini"},
        {"entry with an empty value", "de_DE", header + "deu=\r\nenu=.\\enu.ini\r\n", ".\\enu.ini"},
        {"keys in other case", "de_DE", header + "DEU=.\\deu.ini\r\n", ".\\deu.ini"},
        {"no locator file", "de_DE", "", ""},
        {"neither key", "de_DE", header + "fra=.\\fra.ini\r\n", ""},
        {"value names a missing file", nullptr, header + "enu=.\\gone.ini\r\n", ""},
        {"Windows path in other case", nullptr, header + "enu=.\\Menus\\ENU.INI\r\n", ".\\Menus\\ENU.INI"},
        {"section in other case", nullptr, "[localinifileref]\r\nenu=.\\enu.ini\r\n", ".\\enu.ini"},
    };
    for (const LocateRow& row : rows) {
        SCOPED_TRACE(row.name);
        Language language(row.lang);
        Launcher launcher;
        launcher.write("enu.ini", "x");
        launcher.write("deu.ini", "x");
        launcher.write("menus/enu.ini", "x");
        if (!row.locator.empty()) launcher.write("inst.ini", row.locator);
        LocateDefinition();
        EXPECT_STREQ(screenState.definitionPath, row.expected);
        EXPECT_EQ(TEST_Counts().files, 0);
    }
}

void ExpectOneErrorBox(const Launcher& launcher, const std::string& text, const std::string& caption) {
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    const ScriptedBox& box = launcher.desktop.boxes[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(box.owner, nullptr);
}

TEST(StartUp, NoDefinitionFileEndsWithCantFindIniFile) {
    const struct {
        const char* name;
        const char* locator;
    } rows[] = {
        {"no locator", nullptr},
        {"locator names a missing file", "[LocalIniFileRef]\r\nenu=.\\gone.ini\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Language language(nullptr);
        Launcher launcher;
        if (row.locator) launcher.write("inst.ini", row.locator);
        EXPECT_EQ(launcher.run(), 0);
        ExpectOneErrorBox(launcher, "can't find ini file", "ERROR");
        EXPECT_EQ(TEST_Counts().windows, 0);
    }
}

TEST(StartUp, MissingBackgroundShowsError2AndEnds) {
    Language language(nullptr);
    Launcher launcher;
    WriteFixture(launcher);
    std::remove((launcher.dir.path() + "/top.bmp").c_str());
    launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=.\\enu.ini\r\n");
    EXPECT_EQ(launcher.run(), 0);
    ExpectOneErrorBox(launcher, "Picture missing", "Problem");
    EXPECT_EQ(TEST_Counts().windows, 0);
}

TEST(StartUp, MissingBackgroundWithoutTextsShowsAnEmptyBox) {
    Language language(nullptr);
    Launcher launcher;
    std::string definition = FixtureDefinition();
    definition.erase(definition.find("ErrorTitle=Problem\r\n"), 20);
    definition.erase(definition.find("Error2=Picture missing\r\n"), 24);
    WriteFixture(launcher, definition);
    std::remove((launcher.dir.path() + "/top.bmp").c_str());
    launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=.\\enu.ini\r\n");
    EXPECT_EQ(launcher.run(), 0);
    ExpectOneErrorBox(launcher, "", "");
}

TEST(StartUp, TreeThatCannotBeBuiltShowsIniFileError) {
    Language language(nullptr);
    Launcher launcher;
    // Two headers of one name pass validation, but the first one names itself.
    WriteFixture(launcher, Crlf({"[Main]", "Background=top.bmp", "ProductName=1,1,P,Arial,0,,,FFFFFF",
                                 "Exit=1,1,E,Arial,0,,,FFFFFF", "ExitExp=1,1,X,Arial,0,,,FFFFFF",
                                 "ExplainRect=0,0,0,0", "Items=A", "[A]", "ItemName=1,1,A,Arial,0,,,FFFFFF",
                                 "Items=A", "[A]", "ItemName=1,1,B,Arial,0,,,FFFFFF", "ExecFile32=b.exe",
                                 "[ERROR]"}));
    launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=.\\enu.ini\r\n");
    EXPECT_EQ(launcher.run(), 0);
    ExpectOneErrorBox(launcher, "ini file error", "ERROR");
    EXPECT_EQ(TEST_Counts().windows, 0);
}

// In code page 932 [\x83\x41] and [\x83\x61] are two sections: a sub-menu named by the one under
// the other is no loop, and the menu starts.
TEST(StartUp, DoubleByteSubMenuStartsIn932) {
    Language language("ja_JP.UTF-8");
    for (auto [upper, lower] : {std::pair<std::string, std::string>{"\x83\x41", "\x83\x61"},
                                {"\x83\x61", "\x83\x41"}}) {
        SCOPED_TRACE(upper);
        Launcher launcher;
        WriteFixture(launcher, Crlf({"[Main]", "Background=top.bmp", "ProductName=1,1,P,Arial,0,,,FFFFFF",
                                     "Exit=1,1,E,Arial,0,,,FFFFFF", "ExitExp=1,1,X,Arial,0,,,FFFFFF",
                                     "ExplainRect=0,0,0,0", "Items=" + upper, "[" + upper + "]",
                                     "ItemName=1,1,A,Arial,0,,,FFFFFF", "Items=" + lower, "[" + lower + "]",
                                     "ItemName=1,1,B,Arial,0,,,FFFFFF", "ExecFile32=b.exe", "[ERROR]"}));
        EXPECT_TRUE(launcher.start(".\\enu.ini"));
        EXPECT_TRUE(launcher.desktop.boxes.empty());
        EXPECT_EQ(TEST_Counts().windows, 1);
    }
}

TEST(StartUp, FailedValidationEndsAfterTheReport) {
    Language language(nullptr);
    Launcher launcher;
    WriteFixture(launcher, FixtureDefinition("Bogus=1\r\n"));
    launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=.\\enu.ini\r\n");
    launcher.desktop.boxAnswers = {IDNO};
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].type, static_cast<UINT>(MB_ICONERROR | MB_YESNO));
    EXPECT_TRUE(launcher.desktop.dialogs.empty());
    EXPECT_EQ(TEST_Counts().windows, 0);
}

TEST(MainWindow, CreationReadsTheTextsAndMakesTheSlotFonts) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_STREQ(screenState.windowTitle, "Test Menu");
    EXPECT_STREQ(screenState.hoverColour, "FF0000");
    EXPECT_STREQ(screenState.error4Text, "cannot be started");
    EXPECT_STREQ(screenState.errorTitle, "Problem");
    EXPECT_EQ(screenState.explainRect.right, 390);
    EXPECT_EQ(screenState.textMetrics.tmHeight, 16);
    EXPECT_EQ(screenState.textMetrics.tmAveCharWidth, 7);
    EXPECT_NE(screenState.itemFont, nullptr);
    EXPECT_NE(screenState.explainFont, nullptr);
    EXPECT_NE(screenState.exitFont, nullptr);
    EXPECT_NE(screenState.productFont, nullptr);
    // No StaticText, StaticText1 or VendorName: empty texts, no fonts.
    EXPECT_STREQ(screenState.staticText, "");
    EXPECT_STREQ(screenState.vendorName, "");
    EXPECT_EQ(screenState.staticTextFont, nullptr);
    EXPECT_EQ(screenState.staticText1Font, nullptr);
    EXPECT_EQ(screenState.vendorFont, nullptr);
    EXPECT_NE(screenState.handCursor, nullptr);
}

TEST(MainWindow, NoWindowTitleLeavesTheCaptionEmpty) {
    Launcher launcher;
    std::string definition = FixtureDefinition();
    definition.erase(definition.find("WindowTitle=Test Menu\r\n"), 23);
    WriteFixture(launcher, definition);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    char title[32] = "x";
    GetWindowTextA(launcher.window, title, sizeof title);
    EXPECT_STREQ(title, "");
}

TEST(MainWindow, CloseRunsTheReleaseOnceAndTheLoopEndsWithZero) {
    Launcher launcher;
    TEST_COUNTS start = TEST_Counts();
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    SendMessageA(launcher.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(launcher.window));
    EXPECT_EQ(screenState.root, nullptr);
    MSG msg = {};
    int messages = 0;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && ++messages < 1000) DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    TEST_COUNTS end = TEST_Counts();
    EXPECT_EQ(end.windows, start.windows);
    EXPECT_EQ(end.deviceContexts, start.deviceContexts);
    EXPECT_EQ(end.gdiObjects, start.gdiObjects);
    EXPECT_EQ(end.memoryBlocks, start.memoryBlocks);
    EXPECT_EQ(end.files, 0);
}

TEST(MainWindow, PaletteMessages) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    MSG msg;
    // A 24-bit picture has no palette.
    EXPECT_EQ(SendMessageA(launcher.window, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_FALSE(PeekMessageA(&msg, launcher.window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // The window's own palette change: nothing; another window's: a repaint without erasing.
    EXPECT_EQ(SendMessageA(launcher.window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(launcher.window), 0), 0);
    EXPECT_FALSE(PeekMessageA(&msg, launcher.window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(SendMessageA(launcher.window, WM_PALETTECHANGED, 0, 0), 0);
    EXPECT_TRUE(PeekMessageA(&msg, launcher.window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    launcher.pump();
}

TEST(MainWindow, QueryNewPaletteWithAPaletteRealizesAndRepaints) {
    Launcher launcher;
    WriteFixture(launcher);
    BmpSpec spec;
    spec.width = 400;
    spec.height = 200;
    spec.bitCount = 8;
    launcher.writeBmp("top.bmp", spec);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    ASSERT_NE(screenState.palette, nullptr);
    EXPECT_EQ(SendMessageA(launcher.window, WM_QUERYNEWPALETTE, 0, 0), 1);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, launcher.window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    launcher.pump();
}

TEST(MainWindow, AboutBoxOpensFromTheSystemMenuAndClosesWithEsc) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    TEST_COUNTS before = TEST_Counts();
    TEST_PushKey(nullptr, VK_ESCAPE, true);
    TEST_PushKey(nullptr, VK_ESCAPE, false);
    EXPECT_EQ(SendMessageA(launcher.window, WM_SYSCOMMAND, 1, 0), 0);
    EXPECT_EQ(TEST_Counts().windows, before.windows);
    EXPECT_TRUE(IsWindowEnabled(launcher.window));
    EXPECT_EQ(GetActiveWindow(), launcher.window);
}

TEST(About, EndsOnOkAndCancelOnly) {
    EXPECT_EQ(About(nullptr, WM_INITDIALOG, 0, 0), 1);
    EXPECT_EQ(About(nullptr, WM_COMMAND, 3, 0), 0);
    EXPECT_EQ(About(nullptr, WM_PAINT, 0, 0), 0);
}

}  // namespace
