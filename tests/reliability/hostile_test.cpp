// Hostile media: menus and pictures made to break the launcher. Each ends the way the program
// defines for it (a report, "ini file error", a refused picture, a cut value) and leaves nothing
// behind: no window, no memory block, no open file, nothing started that the menu does not name.
#include "app/startup.h"
#include "state/screen_state.h"
#include "linux/desktop.h"
#include "linux/testing.h"
#include "menu/tree.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"
#include "validate/validation.h"
#include "validate/error_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kLocator[] = "[LocalIniFileRef]\r\nenu=.\\enu.ini\r\n";

// An item section: a visible name at (20, y), of the given height, and a command, or the Items of
// a sub-menu.
std::string Section(const std::string& name, const std::string& items = "", int y = 50,
                    int height = 16) {
    std::string text = "[" + name + "]\r\nItemName=20," + std::to_string(y) + "," + name +
                       ",Arial,0," + std::to_string(height) + ",,FFFFFF\r\n";
    text += items.empty() ? "ExecFile32=run.exe\r\n" : "Items=" + items + "\r\n";
    return text;
}

// [Main] with every required key and the given Items, the sections, and [ERROR].
std::string Menu(const std::string& items, const std::string& sections) {
    return Crlf({"[Main]", "Background=top.bmp", "ProductName=200,10,Product,Arial,1,20,,00FF00",
                 "Exit=10,170,Exit,Arial,0,16,,FFFFFF", "ExitExp=0,0,Leave,Arial,0,,,FFFFFF",
                 "ExplainRect=150,100,390,180", "Items=" + items}) +
           sections +
           Crlf({"[ERROR]", "ErrorTitle=Problem", "Error2=Picture missing",
                 "Error4=cannot be started"});
}

std::string Names(const std::string& stem, int count) {
    std::string names;
    for (int i = 0; i < count; ++i) names += (i ? "," : "") + stem + std::to_string(i);
    return names;
}

// A chain of sections L1 .. Llevels, each the only item of the one before.
std::string Chain(int levels) {
    std::string sections;
    for (int i = 1; i <= levels; ++i)
        sections += Section("L" + std::to_string(i), i < levels ? "L" + std::to_string(i + 1) : "");
    return Menu("L1", sections);
}

// Twenty mentions of one section on every level: with twenty headers of each name the file passes
// validation, but every mention is a node of its own, so the tree would hold 20^levels nodes.
std::string Multiplying(int levels) {
    std::string sections;
    for (int level = 0; level < levels; ++level) {
        std::string name = "M" + std::to_string(level);
        std::string next = "M" + std::to_string(level + 1);
        std::string items;
        for (int i = 0; i < 20 && level + 1 < levels; ++i) items += (i ? "," : "") + next;
        sections += Section(name, items);
        for (int i = 1; i < 20; ++i) sections += "[" + name + "]\r\n";
    }
    std::string top;
    for (int i = 0; i < 20; ++i) top += (i ? "," : "") + std::string("M0");
    return Menu(top, sections);
}

// How often what stands in text.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

void WriteMedium(const Launcher& launcher, const std::string& definition) {
    WriteFixture(launcher, definition);
    launcher.write("inst.ini", kLocator);
}

struct TreeRow {
    const char* name;
    std::string definition;
};

// The file passes validation (every header is named once), yet no tree can be built from it.
TEST(HostileMenus, TreesThatCannotBeBuiltEndStartUpWithIniFileError) {
    const TreeRow rows[] = {
        {"an item names itself", Menu("A", Section("A", "A") + "[A]\r\n")},
        {"an item names its grandparent",
         Menu("A", Section("A", "B") + Section("B", "A") + "[A]\r\n")},
        {"a menu 1,000 levels deep", Chain(1000)},
        {"a tree that multiplies twentyfold on each of six levels", Multiplying(6)},
    };
    for (const TreeRow& row : rows) {
        SCOPED_TRACE(row.name);
        TEST_COUNTS before = TEST_Counts();
        Launcher launcher;
        WriteMedium(launcher, row.definition);
        EXPECT_EQ(launcher.run(), 0);
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_EQ(launcher.desktop.boxes[0].text, "ini file error");
        EXPECT_EQ(launcher.desktop.boxes[0].caption, "ERROR");
        TEST_COUNTS after = TEST_Counts();
        EXPECT_EQ(after.windows, before.windows);
        EXPECT_EQ(after.memoryBlocks, before.memoryBlocks);  // the partial tree is released
        EXPECT_EQ(after.files, 0);
    }
}

TEST(HostileMenus, TreesWithinTheLimitsAreBuiltWhole) {
    Launcher launcher;
    WriteFixture(launcher, Chain(kMaxMenuDepth));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    int depth = 0;
    for (const MenuNode* n = screenState.root; n->childCount; n = n->children[0]) ++depth;
    EXPECT_EQ(depth, kMaxMenuDepth);
    FreeMenuNode(screenState.root);
    launcher.write("enu.ini", Multiplying(3));  // 8,420 nodes
    EXPECT_EQ(LoadMenuTree(), 1);
    EXPECT_EQ(screenState.root->childCount, 20);
    EXPECT_EQ(screenState.root->children[19]->children[19]->childCount, 20);
}

// 10,000 sections, every one named once: a top menu of 20, 400 below them, 8,000 below those and
// 1,580 on the fourth level. The file passes and the whole menu is built.
TEST(HostileMenus, TenThousandReferencedSectionsStart) {
    std::string sections, top;
    std::vector<std::string> level = {""};
    int made = 0;
    for (int depth = 0; depth < 4 && made < 10000; ++depth) {
        std::vector<std::string> next;
        for (const std::string& parent : level) {
            std::string items;
            for (int i = 0; i < 20 && made < 10000; ++i, ++made) {
                std::string name = parent + "S" + std::to_string(i);
                items += (i ? "," : "") + name;
                next.push_back(name);
            }
            if (parent.empty()) {
                top = items;
            } else if (!items.empty()) {
                sections += "[" + parent + "]\r\nItemName=20,50,x,Arial,0,16,,FFFFFF\r\n";
                sections += "Items=" + items + "\r\n";
            } else {
                sections += Section(parent);
            }
        }
        level = next;
    }
    for (const std::string& leaf : level) sections += Section(leaf);
    Launcher launcher;
    WriteFixture(launcher, Menu(top, sections));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    EXPECT_TRUE(launcher.desktop.boxes.empty());
    EXPECT_EQ(TEST_Counts().memoryBlocks - 1, 10001);  // the held picture's block and the nodes
}

TEST(HostileMenus, TenThousandUnreferencedSectionsAreReportedEach) {
    std::string sections;
    for (int i = 0; i < 10000; ++i) sections += "[Extra" + std::to_string(i) + "]\r\n";
    Launcher launcher;
    WriteMedium(launcher, Menu("A", Section("A") + sections));
    launcher.desktop.boxAnswers = {IDYES};
    launcher.desktop.dialogAnswers = {launcher.dir.file("errors.log")};
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    // Each extra header lacks ItemName and ExecFile32 (two 114 errors) and is named by no Items
    // value (a 111 error).
    EXPECT_NE(launcher.desktop.boxes[0].text.find("30000 error(s) found in file .\\enu.ini ."),
              std::string::npos);
    std::string saved = ReadWholeFile(launcher.dir.file("errors.log"));
    EXPECT_EQ(Count(saved, "ERROR: line "), 30000u);
    EXPECT_NE(saved.find("Undefined item: [EXTRA9999]"), std::string::npos);
    EXPECT_EQ(TEST_Counts().windows, 0);
}

// A node holds 20 children: further names are ignored, and none of them is drawn or hit.
TEST(HostileMenus, MoreThanTwentyItemNamesKeepTheFirstTwenty) {
    std::string sections;
    for (int i = 0; i < 21; ++i) sections += Section("I" + std::to_string(i), "", 5 + 9 * i, 8);
    Launcher launcher;
    WriteFixture(launcher, Menu(Names("I", 21), sections));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    ASSERT_EQ(screenState.root->childCount, kMaxChildren);
    EXPECT_STREQ(screenState.root->children[19]->section, "I19");
    RECT twentyFirst = {20, 5 + 9 * 20, 20 + 3 * 7, 5 + 9 * 20 + 8};
    EXPECT_FALSE(AnyPixel(launcher.pixels(), 400, twentyFirst, kItemColour));
    POINT p = Inside(twentyFirst);
    launcher.click(p.x, p.y);
    EXPECT_TRUE(launcher.desktop.launches.empty());
}

// 1,000 names make an Items line of nearly 5,000 characters: the validator's slots cut it, and
// the rest of the line is reported. Read without validation, the value is cut to 255 characters
// by the profile read and the node keeps its first 20 names.
TEST(HostileMenus, AThousandItemNamesFailValidationAndStayCutInTheTree) {
    std::string sections;
    for (int i = 0; i < 1000; ++i) sections += Section("I" + std::to_string(i));
    Launcher launcher;
    WriteMedium(launcher, Menu(Names("I", 1000), sections));
    launcher.desktop.boxAnswers = {IDNO};
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONERROR));
    EXPECT_EQ(TEST_Counts().windows, 0);

    TEST_COUNTS before = TEST_Counts();
    lstrcpynA(screenState.definitionPath, ".\\enu.ini", sizeof screenState.definitionPath);
    ASSERT_EQ(LoadMenuTree(), 1);
    EXPECT_EQ(screenState.root->childCount, kMaxChildren);
    EXPECT_EQ(std::string(screenState.root->items).size(), 255u);
    FreeMenuNode(screenState.root);
    screenState.root = nullptr;
    EXPECT_EQ(TEST_Counts().memoryBlocks, before.memoryBlocks);
}

// 15 MB, near the most a definition file may hold: a valid menu followed by comment lines starts
// as any menu does.
TEST(HostileMenus, FifteenMegabytesOfCommentsStart) {
    std::string text = Menu("A", Section("A"));
    std::string line = ";" + std::string(1000, 'c') + "\r\n";
    while (text.size() < (15u << 20)) text += line;
    Launcher launcher;
    WriteFixture(launcher, text);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    EXPECT_TRUE(launcher.desktop.boxes.empty());
    POINT p = Inside({20, 50, 27, 66});
    launcher.click(p.x, p.y);
    EXPECT_EQ(launcher.desktop.launches.size(), 1u);
}

// 15 MB of faulty lines: 150,000 errors. The box lists the first of them, up to 32 KB, then "..."
// and the summary with the whole count; a box of that many lines could be neither laid out nor
// read. The saved log holds the first 100,000 entries, the most a log holds.
TEST(HostileMenus, FifteenMegabytesOfFaultsAreCountedAndTheFirstSaved) {
    std::string text = Menu("A", Section("A"));
    std::string bad = std::string(100, 'x') + "\r\n";  // a key line without "=": error 103
    size_t faults = 0;
    for (; text.size() < (15u << 20); ++faults) text += bad;
    Launcher launcher;
    WriteMedium(launcher, text);
    launcher.desktop.boxAnswers = {IDYES};
    launcher.desktop.dialogAnswers = {launcher.dir.file("errors.log")};
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    const std::string& box = launcher.desktop.boxes[0].text;
    std::string summary = std::to_string(faults) + " error(s) found in file .\\enu.ini .";
    EXPECT_NE(box.find("\r\n...\r\n" + summary), std::string::npos);
    EXPECT_LT(box.size(), 33000u);
    EXPECT_EQ(box.compare(0, 15, "ERROR: line 15 "), 0);
    std::string saved = ReadWholeFile(launcher.dir.file("errors.log"));
    ASSERT_GT(faults, static_cast<size_t>(kMaxLogEntries));
    EXPECT_EQ(Count(saved, "ERROR: line "), static_cast<size_t>(kMaxLogEntries));
    size_t shown = box.find("\r\n...");
    EXPECT_EQ(saved.substr(0, shown), box.substr(0, shown));
    EXPECT_EQ(TEST_Counts().windows, 0);
    EXPECT_EQ(TEST_Counts().memoryBlocks, 0);
}

// A log that fits is shown whole, without the mark.
TEST(HostileMenus, ReportsOfFewErrorsAreShownWhole) {
    Launcher launcher;
    WriteMedium(launcher, Menu("A", Section("A")) + "broken\r\n");
    launcher.desktop.boxAnswers = {IDNO};
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text.find("..."), std::string::npos);
    EXPECT_EQ(launcher.desktop.boxes[0].text.find("ERROR: line 15 The BROKEN KeyWord"), 0u);
}

// ---------------------------------------------------------------------------------------------
// Pictures

BmpSpec Picture(int bitCount, int width, int height) {
    BmpSpec spec;
    spec.bitCount = bitCount;
    spec.width = width;
    spec.height = height;
    return spec;
}

// Sets the width and height of a picture's information header, whatever the file holds.
std::string Claiming(std::string bmp, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        bmp[14 + 4 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
        bmp[14 + 8 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
    }
    return bmp;
}

struct ClaimRow {
    const char* name;
    std::string bytes;
};

// A sub-menu's picture that claims to be huge: refused (more than 8,388,608 pixels), with Error2
// once; the window keeps its size, nothing of the file is kept.
TEST(HostilePictures, HugeClaimsAreRefusedAndTheWindowStays) {
    const ClaimRow rows[] = {
        {"24 bits, 65535 x 65535", Claiming(MakeBmp(Picture(24, 8, 8)), 65535, 65535)},
        {"1 bit, 65535 x 65535 (512 MB)",
         Claiming(MakeBmp(Picture(1, 8, 8)), 65535, 65535)},
        {"24 bits, 65535 x -65535 (top-down)",
         Claiming(MakeBmp(Picture(24, 8, 8)), 65535, 0xFFFF0001u)},
        {"width 2^31 - 1", Claiming(MakeBmp(Picture(24, 8, 8)), 0x7FFFFFFF, 8)},
        {"negative width", Claiming(MakeBmp(Picture(24, 8, 8)), 0x80000000u, 8)},
    };
    for (const ClaimRow& row : rows) {
        SCOPED_TRACE(row.name);
        Launcher launcher;
        WriteFixture(launcher);
        launcher.write("sub.bmp", row.bytes);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        TEST_COUNTS before = TEST_Counts();
        RECT placed = {};
        GetWindowRect(launcher.window, &placed);
        POINT p = Inside(kSubItemBox);
        launcher.click(p.x, p.y);
        launcher.repaint();
        // The sub-menu is shown on the picture in use, the refusal told once.
        EXPECT_EQ(screenState.backgroundLoaded, 1);
        EXPECT_EQ(screenState.current, screenState.root->children[2]);
        RECT now = {};
        GetWindowRect(launcher.window, &now);
        EXPECT_TRUE(now.left == placed.left && now.top == placed.top && now.right == placed.right &&
                    now.bottom == placed.bottom);
        EXPECT_FALSE(AnyPixel(launcher.pixels(), 400, kSubItemBox, kItemColour));
        EXPECT_EQ(launcher.desktop.boxes.size(), 1u);
        TEST_COUNTS after = TEST_Counts();
        EXPECT_EQ(after.memoryBlocks, before.memoryBlocks);
        EXPECT_EQ(after.gdiObjects, before.gdiObjects);
        EXPECT_EQ(after.files, 0);
    }
}

struct ColourRow {
    const char* name;
    BmpSpec spec;
    uint32_t claimed;  // biClrUsed as written
};

// A colour count beyond what the file holds: at most 256 entries are read, a short table leaves
// the rest black, and the pixels are read from where the file header says they start. The picture
// shows as it is.
TEST(HostilePictures, MoreColoursThanTheFileHolds) {
    std::vector<ColourRow> rows;
    BmpSpec four = Picture(8, 16, 8);
    four.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    four.pixel = [](int x, int y) { return static_cast<uint32_t>((x + y) % 4); };
    rows.push_back({"8 bits, 4 entries held, 65535 claimed", four, 65535});
    rows.push_back({"4 bits, 16 entries held, 300 claimed", Picture(4, 16, 8), 300});
    rows.push_back({"24 bits, no table, 1000 claimed", Picture(24, 16, 8), 1000});
    for (ColourRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.spec.clrUsed = row.claimed;
        Launcher launcher;
        WriteFixture(launcher);
        launcher.writeBmp("sub.bmp", row.spec);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        launcher.click(Inside(kSubItemBox).x, Inside(kSubItemBox).y);
        ASSERT_EQ(screenState.backgroundLoaded, 1);
        ASSERT_EQ(launcher.clientWidth(), row.spec.width);
        int wrong = 0;
        for (int y = 0; y < row.spec.height; ++y)
            for (int x = 0; x < row.spec.width; ++x)
                if (launcher.pixel(x, y) != BmpColourAt(row.spec, x, y)) ++wrong;
        EXPECT_EQ(wrong, 0);
        WORD entries = 0;
        ASSERT_NE(screenState.palette, nullptr);
        EXPECT_EQ(GetObjectA(screenState.palette, sizeof entries, &entries),
                  static_cast<int>(sizeof entries));
        EXPECT_EQ(entries, 256);
        EXPECT_TRUE(launcher.desktop.boxes.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Paths and commands

// A relative path of exactly length characters: .\<folder>\<name>.ini.
std::string LongPath(size_t length) {
    std::string folder(120, 'd');
    return ".\\" + folder + "\\" + std::string(length - 2 - folder.size() - 1 - 4, 'e') + ".ini";
}

std::string Native(const std::string& windowsPath) {
    std::string path = windowsPath.substr(2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The locator's value fills the 256-byte path: 255 characters are used whole, by the validation,
// its report and the log's default name; a longer value is cut and names no file.
TEST(HostileMenus, LocatorValueOf255Characters) {
    std::string path = LongPath(255);
    ASSERT_EQ(path.size(), 255u);
    {
        Launcher launcher;
        WriteFixture(launcher);
        launcher.write(Native(path), FixtureDefinition());
        launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=" + path + "\r\n");
        LocateDefinition();
        EXPECT_EQ(std::string(screenState.definitionPath), path);
        EXPECT_EQ(ValidateDefinition(screenState.definitionPath), 1);
        EXPECT_EQ(LoadMenuTree(), 1);
        EXPECT_EQ(screenState.root->childCount, 3);
        FreeMenuNode(screenState.root);
        screenState.root = nullptr;
    }
    {
        Launcher launcher;
        WriteFixture(launcher);
        launcher.write(Native(path), FixtureDefinition("Bogus=1\r\n"));
        launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=" + path + "\r\n");
        launcher.desktop.boxAnswers = {IDYES};
        EXPECT_EQ(launcher.run(), 0);
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_NE(launcher.desktop.boxes[0].text.find("1 error(s) found in file " + path + " ."),
                  std::string::npos);
        ASSERT_EQ(launcher.desktop.dialogs.size(), 1u);
        EXPECT_EQ(launcher.desktop.dialogs[0].initialFile, path.substr(1, path.size() - 1 - 4));
    }
    Launcher launcher;
    std::string longer = LongPath(300);
    launcher.write(Native(longer), FixtureDefinition());
    launcher.write("inst.ini", "[LocalIniFileRef]\r\nenu=" + longer + "\r\n");
    EXPECT_EQ(launcher.run(), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text, "can't find ini file");
}

// A log chosen in a folder that cannot be written (for root, whom permissions do not stop, a
// folder of the kernel's): "Save file %s failed.", and the validation fails as it would have.
TEST(HostileMenus, LogSavedIntoAFolderThatIsNotWritable) {
    Launcher launcher;
    WriteFixture(launcher, FixtureDefinition("Bogus=1\r\n"));
    std::string folder = geteuid() == 0 ? "/sys" : launcher.dir.file("locked");
    if (geteuid() != 0) {
        fs::create_directory(folder);
        chmod(folder.c_str(), 0555);
    }
    std::string target = folder + "/errors.log";
    lstrcpynA(screenState.definitionPath, ".\\enu.ini", sizeof screenState.definitionPath);
    launcher.desktop.boxAnswers = {IDYES};
    launcher.desktop.dialogAnswers = {target};
    EXPECT_EQ(ValidateDefinition(screenState.definitionPath), 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 2u);
    EXPECT_EQ(launcher.desktop.boxes[1].text, "Save file " + target + " failed.");
    EXPECT_EQ(launcher.desktop.boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(TEST_Counts().files, 0);
    if (geteuid() != 0) chmod(folder.c_str(), 0755);
}

// Runs the launcher with the real desktop's launching (posix_spawn and xdg-open) and the scripted
// boxes and dialogs.
class RealLaunches {
public:
    explicit RealLaunches(const Launcher&) {
        mixed_ = *DESKTOP_Get();
        mixed_.shellExecute = DESKTOP_Real()->shellExecute;
        DESKTOP_Set(&mixed_);
    }

private:
    DESKTOP mixed_;
};

// Waits until every program the test has started has ended.
void WaitForChildren() {
    while (waitpid(-1, nullptr, 0) > 0) {}
}

void WriteScript(const Launcher& launcher, const std::string& name, const std::string& body) {
    std::string path = launcher.write(name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// A command is a file name, never a shell command line: a program whose name holds shell
// metacharacters is started directly, without arguments, and nothing else runs.
TEST(HostileCommands, ProgramsNamedWithShellMetacharactersStartAlone) {
    const char* names[] = {"run;touch pwned.sh", "run$(touch pwned).sh",  "run`touch pwned`.sh",
                           "run|touch pwned.sh", "run && touch pwned.sh", "run >pwned.sh"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Launcher launcher;
        RealLaunches real(launcher);
        std::string definition = FixtureDefinition();
        definition.replace(definition.find("ExecFile32=one.sh"), 17,
                           std::string("ExecFile32=") + name);
        WriteFixture(launcher, definition);
        WriteScript(launcher, name, "echo \"$#\" > ran\n");
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        launcher.click(Inside(kFirstItemBox).x, Inside(kFirstItemBox).y);
        WaitForChildren();
        EXPECT_EQ(ReadWholeFile(launcher.dir.file("ran")), "0\n");
        EXPECT_FALSE(fs::exists(launcher.dir.file("pwned")));
        EXPECT_TRUE(launcher.desktop.boxes.empty());
    }
}

// A command that names no file fails; the program picked in the recovery dialog gets the command's
// full path as its one argument, quotes and all, and nothing else runs.
TEST(HostileCommands, FailedCommandsWithShellMetacharactersReachThePickedProgramAsOneArgument) {
    const char* commands[] = {"$(touch pwned)",  "x; touch pwned",   "`touch pwned`",
                              "x | touch pwned", "x && touch pwned", "a\"b; touch pwned",
                              "x > pwned"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        Launcher launcher;
        RealLaunches real(launcher);
        std::string definition = FixtureDefinition();
        definition.replace(definition.find("ExecFile32=missing.exe"), 22,
                           std::string("ExecFile32=") + command);
        WriteFixture(launcher, definition);
        WriteScript(launcher, "record.sh",
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args\n");
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        launcher.desktop.dialogAnswers = {launcher.dir.file("record.sh")};
        launcher.click(Inside(kSecondItemBox).x, Inside(kSecondItemBox).y);
        WaitForChildren();
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_EQ(launcher.desktop.boxes[0].text,
                  std::string(" ") + command + " cannot be started");
        EXPECT_EQ(ReadWholeFile(launcher.dir.file("args")),
                  fs::current_path().string() + "/" + command + "\n");
        EXPECT_FALSE(fs::exists(launcher.dir.file("pwned")));
    }
}

// ---------------------------------------------------------------------------------------------
// Special files

// A FIFO where the medium names a file. Opening one for reading waits for a writer that never
// comes; this watchdog plays that writer after a while, so that a test of a launcher that waits
// ends and fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& path) : path_(path) {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) return;
            int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only with a reader
            if (fd >= 0) {
                unblocked = true;
                close(fd);
            }
        });
    }
    ~FifoWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    std::atomic<bool> unblocked{false};

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// A FIFO is no file: where the locator, a picture or a language item names one, the launcher
// goes on as for a file that cannot be opened, and never waits for a writer.
TEST(HostileMedia, FifosWhereFilesShouldBe) {
    {
        SCOPED_TRACE("the locator names a FIFO");
        Launcher launcher;
        ASSERT_EQ(mkfifo(launcher.dir.file("enu.ini").c_str(), 0644), 0);
        launcher.write("inst.ini", kLocator);
        FifoWatchdog watchdog(launcher.dir.file("enu.ini"));
        EXPECT_EQ(launcher.run(), 0);
        EXPECT_FALSE(watchdog.unblocked);
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_EQ(launcher.desktop.boxes[0].text, "can't find ini file");
    }
    {
        SCOPED_TRACE("a sub-menu's picture is a FIFO");
        Launcher launcher;
        WriteFixture(launcher);
        fs::remove(launcher.dir.file("sub.bmp"));
        ASSERT_EQ(mkfifo(launcher.dir.file("sub.bmp").c_str(), 0644), 0);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        FifoWatchdog watchdog(launcher.dir.file("sub.bmp"));
        launcher.click(Inside(kSubItemBox).x, Inside(kSubItemBox).y);
        EXPECT_FALSE(watchdog.unblocked);
        ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
        EXPECT_EQ(launcher.desktop.boxes[0].text, "Picture missing");
    }
    SCOPED_TRACE("a language item names a FIFO");
    Launcher launcher;
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("ExecFile32=one.sh"), 17,
                       "ExecFile32=language\r\nExecFile16=.\\deu.ini");
    WriteFixture(launcher, definition);
    ASSERT_EQ(mkfifo(launcher.dir.file("deu.ini").c_str(), 0644), 0);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    FifoWatchdog watchdog(launcher.dir.file("deu.ini"));
    MenuNode* root = screenState.root;
    launcher.click(Inside(kFirstItemBox).x, Inside(kFirstItemBox).y);
    EXPECT_FALSE(watchdog.unblocked);
    EXPECT_EQ(screenState.root, root);
    EXPECT_STREQ(screenState.definitionPath, ".\\enu.ini");
    EXPECT_TRUE(launcher.desktop.boxes.empty());
}

}  // namespace
