// The background picture: every depth read into the held DIB and shown pixel for pixel, the header
// forms that are refused, lying headers, palettes, window placement, and failures reported once.
#include "menu/tree.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "screen/background.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A definition whose elements all lie outside the picture, so the client shows the bare picture.
std::string BarePictureDefinition(const std::string& background) {
    return Crlf({
        "[Main]",
        "Background=" + background,
        "ProductName=5000,0,P,Arial,0,,,FFFFFF",
        "Exit=5000,0,E,Arial,0,,,FFFFFF",
        "ExitExp=0,0,x,Arial,0,,,FFFFFF",
        "ExplainRect=0,0,0,0",
        "Items=A",
        "[A]",
        "ItemName=5000,0,A,Arial,0,,,FFFFFF",
        "ExecFile32=a.exe",
        "[ERROR]",
        "ErrorTitle=Problem",
        "Error2=Picture missing",
    });
}

struct DepthRow {
    const char* name;
    BmpSpec spec;
};

BmpSpec Spec(int bitCount, int width, int height) {
    BmpSpec spec;
    spec.bitCount = bitCount;
    spec.width = width;
    spec.height = height;
    return spec;
}

std::vector<DepthRow> DepthRows() {
    std::vector<DepthRow> rows;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        rows.push_back({"plain", Spec(bits, 37, 23)});
    }
    DepthRow topDown{"top-down 24", Spec(24, 31, 10)};
    topDown.spec.topDown = true;
    rows.push_back(topDown);
    DepthRow topDown8{"top-down 8", Spec(8, 33, 9)};
    topDown8.spec.topDown = true;
    rows.push_back(topDown8);
    DepthRow sizeZero{"biSizeImage 0", Spec(8, 31, 10)};
    sizeZero.spec.sizeImage = 0;
    rows.push_back(sizeZero);
    DepthRow offZero{"bfOffBits 0", Spec(4, 20, 12)};
    offZero.spec.offBits = 0;
    rows.push_back(offZero);
    DepthRow shortTable{"biClrUsed 16 for 8 bits", Spec(8, 16, 16)};
    shortTable.spec.palette.assign(16, 0);
    for (int i = 0; i < 16; ++i) shortTable.spec.palette[i] = static_cast<uint32_t>(i * 0x0F0A05);
    shortTable.spec.clrUsed = 16;
    shortTable.spec.pixel = [](int x, int y) { return static_cast<uint32_t>((x + y) % 16); };
    rows.push_back(shortTable);
    DepthRow v5{"124-byte header", Spec(24, 30, 20)};
    v5.spec.infoSize = 124;
    rows.push_back(v5);
    DepthRow v4{"108-byte header, 8 bits", Spec(8, 30, 20)};
    v4.spec.infoSize = 108;
    rows.push_back(v4);
    DepthRow lyingSize{"biSizeImage smaller than the rows", Spec(24, 30, 20)};
    lyingSize.spec.sizeImage = 16;
    rows.push_back(lyingSize);
    return rows;
}

TEST(Background, EveryDepthShowsThePicturePixelForPixel) {
    for (const DepthRow& row : DepthRows()) {
        SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(row.spec.bitCount) + " bits");
        Launcher launcher;
        launcher.writeBmp("pic.bmp", row.spec);
        launcher.write("enu.ini", BarePictureDefinition("pic.bmp"));
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        ASSERT_EQ(screenState.backgroundLoaded, 1);
        ASSERT_EQ(launcher.clientWidth(), row.spec.width);
        ASSERT_EQ(launcher.clientHeight(), row.spec.height);
        int wrong = 0;
        for (int y = 0; y < row.spec.height; ++y)
            for (int x = 0; x < row.spec.width; ++x)
                if (launcher.pixel(x, y) != BmpColourAt(row.spec, x, y)) ++wrong;
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(launcher.desktop.boxes.empty());
    }
}

TEST(Background, HeldDibHasColourCountAndImageSizeFilledIn) {
    Launcher launcher;
    BmpSpec spec = Spec(8, 31, 10);
    spec.sizeImage = 0;
    launcher.writeBmp("pic.bmp", spec);
    launcher.write("enu.ini", BarePictureDefinition("pic.bmp"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(screenState.dibBlock));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biClrUsed, 256u);
    EXPECT_EQ(header->biSizeImage, 320u);  // rows of 32 bytes
    EXPECT_EQ(screenState.bitsOffset, 40 + 4 * 256);
    GlobalUnlock(screenState.dibBlock);
    EXPECT_NE(screenState.palette, nullptr);
}

struct RefusedRow {
    const char* name;
    BmpSpec spec;
};

// Pictures the window is made for but that cannot be held: nothing is drawn and nothing is said.
TEST(Background, RefusedPicturesLeaveTheWindowBlankWithoutABox) {
    std::vector<RefusedRow> rows;
    BmpSpec core = Spec(24, 20, 10);
    core.infoSize = 12;
    rows.push_back({"12-byte core header", core});
    BmpSpec shortPixels = Spec(24, 20, 10);
    shortPixels.truncateTo = 14 + 40 + 200;
    rows.push_back({"short pixel data", shortPixels});
    BmpSpec compressed = Spec(8, 20, 10);
    compressed.compression = 1;  // run-length encoded
    rows.push_back({"compressed", compressed});
    BmpSpec depth = Spec(24, 20, 10);
    rows.push_back({"2 bits per pixel", depth});
    BmpSpec huge = Spec(24, 20, 10);
    rows.push_back({"65535 x 65535", huge});
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        Launcher launcher;
        std::string bytes = MakeBmp(rows[i].spec);
        if (i == 3) bytes[14 + 14] = 2;  // biBitCount
        if (i == 4) {
            bytes[14 + 4] = bytes[14 + 5] = bytes[14 + 8] = bytes[14 + 9] = '\xFF';  // width, height
        }
        launcher.write("pic.bmp", bytes);
        launcher.write("enu.ini", BarePictureDefinition("pic.bmp"));
        EXPECT_TRUE(launcher.start(".\\enu.ini"));
        EXPECT_EQ(screenState.backgroundLoaded, 0);
        EXPECT_EQ(screenState.screenBitmap, nullptr);
        EXPECT_TRUE(launcher.desktop.boxes.empty());
        launcher.repaint();
        EXPECT_TRUE(launcher.desktop.boxes.empty());
    }
}

TEST(Background, StartUpEndsSilentlyWithoutBmSignatureOrShortHeader) {
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"BA signature", [] {
             BmpSpec s = Spec(24, 20, 10);
             s.signature[1] = 'A';
             return MakeBmp(s);
         }()},
        {"text file", "This is not a picture at all, just some words.\r\n"},
        {"empty", ""},
        {"headers cut short", MakeBmp(Spec(24, 20, 10)).substr(0, 30)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Launcher launcher;
        launcher.write("pic.bmp", row.bytes);
        launcher.write("enu.ini", BarePictureDefinition("pic.bmp"));
        EXPECT_FALSE(launcher.start(".\\enu.ini"));
        EXPECT_EQ(launcher.window, nullptr);
        EXPECT_TRUE(launcher.desktop.boxes.empty());
        EXPECT_EQ(TEST_Counts().files, 0);
    }
}

TEST(Background, MissingPictureAtStartUpShowsError2WithErrorTitle) {
    Launcher launcher;
    launcher.write("enu.ini", BarePictureDefinition("nothere.bmp"));
    EXPECT_FALSE(launcher.start(".\\enu.ini"));
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    const ScriptedBox& box = launcher.desktop.boxes[0];
    EXPECT_EQ(box.text, "Picture missing");
    EXPECT_EQ(box.caption, "Problem");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(box.owner, nullptr);
}

TEST(Background, ErrorTitleIsCutTo19Characters) {
    Launcher launcher;
    std::string definition = BarePictureDefinition("nothere.bmp");
    definition.replace(definition.find("ErrorTitle=Problem"), 18, "ErrorTitle=" + std::string(30, 'T'));
    launcher.write("enu.ini", definition);
    EXPECT_FALSE(launcher.start(".\\enu.ini"));
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].caption, std::string(19, 'T'));
}

TEST(Background, WindowIsPlacedByTheRule) {
    const struct {
        int width, height;
        RECT outer;
    } rows[] = {
        {640, 480, {192, 134, 832, 634}},
        {400, 200, {312, 274, 712, 494}},
        // Truncating division: (1024 - 1041) / 2 = -8, (768 - 801 - 20) / 2 = -26.
        {1041, 801, {-8, -26, 1033, 795}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        Launcher launcher;
        BmpSpec spec = Spec(24, row.width, row.height);
        spec.pixel = [](int, int) { return 0x112233u; };
        launcher.writeBmp("pic.bmp", spec);
        launcher.write("enu.ini", BarePictureDefinition("pic.bmp"));
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        RECT outer = {};
        GetWindowRect(launcher.window, &outer);
        EXPECT_EQ(outer.left, row.outer.left);
        EXPECT_EQ(outer.top, row.outer.top);
        EXPECT_EQ(outer.right, row.outer.right);
        EXPECT_EQ(outer.bottom, row.outer.bottom);
        EXPECT_EQ(launcher.clientHeight(), row.height);
    }
}

// A sub-menu whose Background is given in extra lines of its section.
std::string SubMenuDefinition(const std::string& subBackground) {
    return Crlf({
        "[Main]",
        "Background=top.bmp",
        "ProductName=5000,0,P,Arial,0,,,FFFFFF",
        "Exit=5000,0,E,Arial,0,,,FFFFFF",
        "ExitExp=0,0,x,Arial,0,,,FFFFFF",
        "ExplainRect=0,0,0,0",
        "Items=Sub",
        "[Sub]",
        "ItemName=2,2,SSSSS,Arial,0,,,FFFFFF",
        "Background=" + subBackground,
        "Exit=5000,0,Back,Arial,0,,,FFFFFF",
        "Items=Inner",
        "[Inner]",
        "ItemName=5000,0,I,Arial,0,,,FFFFFF",
        "ExecFile32=i.exe",
        "[ERROR]",
        "ErrorTitle=Problem",
        "Error2=Picture missing",
    });
}

TEST(Background, APictureOfAnotherSizeMovesAndCentresTheWindow) {
    Launcher launcher;
    BmpSpec top = Spec(24, 400, 200);
    launcher.writeBmp("top.bmp", top);
    BmpSpec wider = Spec(24, 440, 200);
    wider.pixel = [](int, int) { return 0x445566u; };
    launcher.writeBmp("wide.bmp", wider);
    launcher.write("enu.ini", SubMenuDefinition("wide.bmp"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    RECT before = {};
    GetWindowRect(launcher.window, &before);
    launcher.click(10, 10);
    RECT after = {};
    GetWindowRect(launcher.window, &after);
    EXPECT_EQ(before.left, (1024 - 400) / 2);
    EXPECT_EQ(after.left, (1024 - 440) / 2);
    EXPECT_EQ(after.right - after.left, 440);
    EXPECT_EQ(after.bottom - after.top, 220);
    EXPECT_EQ(launcher.clientWidth(), 440);
    EXPECT_EQ(launcher.pixel(420, 100), 0x445566u);
}

TEST(Background, MissingSubMenuPictureIsReportedOnceAndTheScreenStays) {
    Launcher launcher;
    BmpSpec top = Spec(24, 100, 50);
    launcher.writeBmp("top.bmp", top);
    launcher.write("enu.ini", SubMenuDefinition("gone.bmp"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    launcher.press(10, 10);  // highlights the item
    std::vector<uint32_t> before = launcher.pixels();
    launcher.release(10, 10);
    for (int i = 0; i < 5; ++i) launcher.repaint();
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text, "Picture missing");
    EXPECT_EQ(launcher.desktop.boxes[0].owner, launcher.window);
    EXPECT_EQ(launcher.pixels(), before);
    // Back on the top menu its picture is loaded again.
    EXPECT_EQ(screenState.current, screenState.root->children[0]);
    launcher.click(5000 + 1, 1);
    EXPECT_EQ(screenState.current, screenState.root);
    EXPECT_EQ(screenState.backgroundLoaded, 1);
    EXPECT_EQ(launcher.desktop.boxes.size(), 1u);
}

TEST(Background, PaletteOfAnEarlierPictureStaysForA24BitOne) {
    Launcher launcher;
    BmpSpec top = Spec(8, 100, 50);
    launcher.writeBmp("top.bmp", top);
    BmpSpec plain = Spec(24, 100, 50);
    launcher.writeBmp("plain.bmp", plain);
    launcher.write("enu.ini", SubMenuDefinition("plain.bmp"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    HPALETTE palette = screenState.palette;
    ASSERT_NE(palette, nullptr);
    launcher.click(10, 10);
    EXPECT_EQ(screenState.backgroundLoaded, 1);
    EXPECT_EQ(screenState.palette, palette);
    EXPECT_EQ(launcher.pixel(50, 40), BmpColourAt(plain, 50, 40));
}

TEST(Background, SameNameOrNofileKeepsThePictureWithoutReadingIt) {
    Launcher launcher;
    BmpSpec top = Spec(24, 100, 50);
    launcher.writeBmp("top.bmp", top);
    launcher.write("enu.ini", SubMenuDefinition("NOFILE"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    // The file goes away: the held picture serves the sub-menu.
    std::remove("top.bmp");
    launcher.click(10, 10);
    EXPECT_EQ(screenState.current, screenState.root->children[0]);
    EXPECT_EQ(screenState.backgroundLoaded, 1);
    EXPECT_TRUE(launcher.desktop.boxes.empty());
    EXPECT_EQ(launcher.pixel(50, 40), BmpColourAt(top, 50, 40));
}

TEST(Background, NameDifferingOnlyInCaseIsLoadedAgain) {
    Launcher launcher;
    BmpSpec top = Spec(24, 100, 50);
    launcher.writeBmp("top.bmp", top);
    launcher.write("enu.ini", SubMenuDefinition("TOP.BMP"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    std::remove("top.bmp");
    launcher.click(10, 10);
    // "TOP.BMP" is another name: the load is tried, and the file is gone.
    EXPECT_EQ(screenState.backgroundLoaded, 0);
    ASSERT_EQ(launcher.desktop.boxes.size(), 1u);
    EXPECT_EQ(launcher.desktop.boxes[0].text, "Picture missing");
}

}  // namespace
