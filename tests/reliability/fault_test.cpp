// Faults of the medium while the menu is shown: a background deleted or cut short, the definition
// file gone after start-up, and a log saved onto a full disk. Each behaves as the program defines
// and leaves the launcher working.
#include "menu/tree.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"
#include "validate/validation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void ClickOn(Launcher& launcher, const RECT& box) {
    POINT p = Inside(box);
    launcher.move(p.x, p.y);
    launcher.click(p.x, p.y);
}

// The fixture's sub-menu drawn on the top menu's picture: the inner item where the first item
// was, the top menu's other items gone.
void ExpectSubMenuOnTopPicture(const Launcher& launcher) {
    std::vector<uint32_t> shown = launcher.pixels();
    EXPECT_EQ(screenState.current, screenState.root->children[2]);
    EXPECT_EQ(screenState.backgroundLoaded, 1);
    EXPECT_EQ(launcher.pixel(300, 190), kTopColour);
    EXPECT_TRUE(AnyPixel(shown, 400, kFirstItemBox, kItemColour));
    EXPECT_FALSE(AnyPixel(shown, 400, kSecondItemBox, kItemColour));
    EXPECT_FALSE(AnyPixel(shown, 400, kSubItemBox, kItemColour));
}

struct PictureFault {
    const char* name;
    const char* file;
    long long keepBytes;  // -1: the file is deleted
};

// The sub-menu's picture goes or is cut short after start-up: entering the sub-menu shows it on the
// top menu's picture, held in memory and never read again while it stays in use, with Error2 once.
TEST(Faults, BackgroundDeletedOrCutShortWhileTheMenuIsShown) {
    const PictureFault rows[] = {
        {"sub picture deleted", "sub.bmp", -1},
        {"sub picture cut inside its header", "sub.bmp", 30},
        {"sub picture cut inside its pixels", "sub.bmp", 14 + 40 + 1000},
        {"sub picture emptied", "sub.bmp", 0},
    };
    for (const PictureFault& row : rows) {
        SCOPED_TRACE(row.name);
        Launcher launcher;
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        TEST_COUNTS before = TEST_Counts();
        std::string path = launcher.dir.file(row.file);
        if (row.keepBytes < 0) fs::remove(path);
        else fs::resize_file(path, static_cast<uintmax_t>(row.keepBytes));
        POINT p = Inside(kSubItemBox);
        launcher.click(p.x, p.y);
        for (int i = 0; i < 3; ++i) launcher.repaint();
        ExpectSubMenuOnTopPicture(launcher);
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_EQ(launcher.desktop.boxes[0].text, "Picture missing");
        // Back on the top menu, its picture is read again and shown.
        ClickOn(launcher, kExitBox);
        EXPECT_EQ(screenState.current, screenState.root);
        EXPECT_EQ(launcher.pixel(300, 190), kTopColour);
        TEST_COUNTS after = TEST_Counts();
        EXPECT_EQ(after.gdiObjects, before.gdiObjects);
        EXPECT_EQ(after.memoryBlocks, before.memoryBlocks);
        EXPECT_EQ(after.files, 0);
    }
}

TEST(Faults, PictureInUseDeletedIsReportedOnlyWhenItMustBeReadAgain) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    fs::remove(launcher.dir.file("top.bmp"));
    launcher.repaint();
    EXPECT_EQ(launcher.pixel(300, 190), kTopColour);  // from the held picture
    ClickOn(launcher, kSubItemBox);
    EXPECT_EQ(launcher.pixel(300, 190), kSubColour);
    EXPECT_TRUE(launcher.desktop.boxes.empty());
    ClickOn(launcher, kExitBox);
    for (int i = 0; i < 3; ++i) launcher.repaint();
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text, "Picture missing");
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(launcher.pixel(300, 190), kSubColour);  // the window stays as it was
    // The menu works on: its commands start.
    ClickOn(launcher, kFirstItemBox);
    ASSERT_EQ(launcher.desktop.launches.size(), 1u);
    EXPECT_EQ(launcher.desktop.launches[0].file, "one.sh");
}

// The tree, the texts and the fonts are in memory; what is read from the file later gives its
// defaults: [Main] Background and ItemColor ("NOFILE" and "NOCOLOR" keep the picture and the
// colour in use) and [ERROR] open (an empty dialog title).
TEST(Faults, DefinitionFileGoneAfterStartUp) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    TEST_COUNTS before = TEST_Counts();
    fs::remove(launcher.dir.file("enu.ini"));

    POINT first = Inside(kFirstItemBox);
    launcher.move(first.x, first.y);
    EXPECT_TRUE(AnyPixel(launcher.pixels(), 400, kFirstItemBox, kTopHighlight));
    ClickOn(launcher, kSubItemBox);
    EXPECT_EQ(launcher.pixel(300, 190), kSubColour);
    ClickOn(launcher, kExitBox);
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(launcher.pixel(300, 190), kSubColour);
    EXPECT_STREQ(screenState.hoverColour, "00FF00");

    launcher.desktop.launchResults = {SE_ERR_FNF};
    ClickOn(launcher, kSecondItemBox);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text, " missing.exe cannot be started");
    EXPECT_EQ(launcher.desktop.boxes[0].caption, "Problem");
    ASSERT_EQ(launcher.desktop.dialogs.size(), 1u);
    EXPECT_EQ(launcher.desktop.dialogs[0].title, std::optional<std::string>(""));
    TEST_COUNTS after = TEST_Counts();
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.memoryBlocks, before.memoryBlocks);
    EXPECT_EQ(after.files, 0);
}

// The file in use before a language switch goes: switching back to it does nothing and says
// nothing, and the other language's menu stays.
TEST(Faults, DefinitionFileGoneBeforeSwitchingBackToIt) {
    auto withLanguageItem = [](const std::string& target) {
        std::string definition = FixtureDefinition();
        definition.replace(definition.find("Items=One,Two,Sub"), 17, "Items=One,Two,Sub,Lang");
        return definition + Crlf({"[Lang]", "ItemName=20,110,Language,Arial,0,16,,FFFFFF",
                                  "ExecFile32=language", "ExecFile16=" + target});
    };
    const RECT languageBox = {20, 110, 20 + 8 * 7, 126};
    Launcher launcher;
    WriteFixture(launcher, withLanguageItem(".\\deu.ini"));
    launcher.write("deu.ini", withLanguageItem(".\\enu.ini"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    ClickOn(launcher, languageBox);
    ASSERT_STREQ(screenState.definitionPath, ".\\deu.ini");
    fs::remove(launcher.dir.file("enu.ini"));
    MenuNode* root = screenState.root;
    TEST_COUNTS before = TEST_Counts();
    ClickOn(launcher, languageBox);
    EXPECT_STREQ(screenState.definitionPath, ".\\deu.ini");
    EXPECT_EQ(screenState.root, root);
    EXPECT_TRUE(launcher.desktop.boxes.empty());
    TEST_COUNTS after = TEST_Counts();
    EXPECT_EQ(after.memoryBlocks, before.memoryBlocks);
    EXPECT_EQ(after.files, 0);
}

// A write that fails is reported like a file that cannot be created, the file is closed, and the
// validation fails as it would have.
TEST(Faults, LogSavedOntoAFullDisk) {
    Launcher launcher;
    WriteFixture(launcher, FixtureDefinition("Bogus=1\r\n"));
    lstrcpynA(screenState.definitionPath, ".\\enu.ini", sizeof screenState.definitionPath);
    launcher.desktop.boxAnswers = {IDYES};
    launcher.desktop.dialogAnswers = {std::string("/dev/full")};
    EXPECT_EQ(ValidateDefinition(screenState.definitionPath), 0);
    ASSERT_EQ(launcher.desktop.dialogs.size(), 1u);
    ASSERT_EQ(launcher.desktop.boxes.size(), 2u);
    EXPECT_EQ(launcher.desktop.boxes[1].text, "Save file /dev/full failed.");
    EXPECT_EQ(launcher.desktop.boxes[1].caption, "ERROR");
    EXPECT_EQ(launcher.desktop.boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(TEST_Counts().files, 0);
    EXPECT_EQ(TEST_Counts().memoryBlocks, 0);
}

}  // namespace
