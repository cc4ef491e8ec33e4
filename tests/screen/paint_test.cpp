// The composed screen: texts in their colours inside their boxes and nowhere else, the drawing
// order, the explanation rectangle restored from the picture, and paints that repeat exactly.
#include "menu/tree.h"
#include "state/screen_state.h"
#include "screen/paint.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool HasColourNear(const std::vector<uint32_t>& pixels, int width, const RECT& r, uint32_t colour) {
    return AnyPixel(pixels, width, r, colour);
}

// Every pixel outside the boxes has the picture's colour.
int PixelsChangedOutside(const std::vector<uint32_t>& pixels, int width, int height,
                         std::initializer_list<RECT> boxes, uint32_t picture) {
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inside = false;
            for (const RECT& b : boxes)
                if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) inside = true;
            if (!inside && (pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != picture) ++changed;
        }
    }
    return changed;
}

TEST(PaintScreen, TextsAreDrawnInTheirColoursInsideTheirBoxes) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    std::vector<uint32_t> pixels = launcher.pixels();
    const int w = launcher.clientWidth();
    ASSERT_EQ(w, 400);
    ASSERT_EQ(launcher.clientHeight(), 200);
    for (const RECT& box : {kFirstItemBox, kSecondItemBox, kSubItemBox, kExitBox}) {
        EXPECT_TRUE(HasColourNear(pixels, w, box, kItemColour));
    }
    const RECT product = {200, 10, 200 + 7 * 9, 30};  // bold: step trunc(7 x 1.4) = 9
    EXPECT_TRUE(HasColourNear(pixels, w, product, 0x00FF00));
    EXPECT_TRUE(HasColourNear(pixels, w, kExplainRect, 0xFFFFFF));  // "Pick an item"
    EXPECT_EQ(PixelsChangedOutside(pixels, w, 200,
                                   {kFirstItemBox, kSecondItemBox, kSubItemBox, kExitBox, product, kExplainRect},
                                   kTopColour),
              0);
    char title[64] = "";
    GetWindowTextA(launcher.window, title, sizeof title);
    EXPECT_STREQ(title, "Test Menu");
}

TEST(PaintScreen, RepeatedPaintsLeaveTheScreenExactlyAsItWas) {
    Launcher launcher;
    WriteFixture(launcher);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    std::vector<uint32_t> first = launcher.pixels();
    for (int i = 0; i < 20; ++i) launcher.repaint();
    EXPECT_EQ(launcher.pixels(), first);
}

TEST(PaintScreen, LaterElementsAreDrawnOverEarlierOnes) {
    // Every element at the same place with the same text: the last drawn colour wins wherever the
    // letters cover a pixel fully. Order: StaticText, StaticText1, VendorName, ProductName, Exit,
    // items; the static texts are drawn with their own fonts, so all use one face and size.
    const char* order[] = {"StaticText", "StaticText1", "VendorName", "ProductName", "Exit"};
    const char* colours[] = {"0000FF", "00FFFF", "FF00FF", "FFFF00", "00FF00"};
    const uint32_t rgb[] = {0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x00FF00};
    for (int top = 1; top <= 5; ++top) {
        SCOPED_TRACE(top);
        std::string main;
        for (int i = 0; i < top && i < 5; ++i)
            main += std::string(order[i]) + "=10,10,MMMM,DejaVu Sans,1,40,,"+ colours[i] + "\r\n";
        std::string definition = Crlf({
            "[Main]",
            "Background=top.bmp",
            "ExitExp=0,0,x,Arial,0,,,FFFFFF",
            "ExplainRect=0,0,0,0",
        }) + main +
        (top < 4 ? "ProductName=5000,0,P,Arial,0,,,FFFFFF\r\n" : "") +
        (top < 5 ? "Exit=5000,0,E,Arial,0,,,FFFFFF\r\n" : "") +
        Crlf({
            "Items=A",
            "[A]",
            top == 5 ? "ItemName=10,10,MMMM,DejaVu Sans,1,40,,FFFFFF" : "ItemName=5000,0,A,Arial,0,,,FFFFFF",
            "ExecFile32=a.exe",
            "[ERROR]",
        });
        Launcher launcher;
        WriteFixture(launcher, definition);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        std::vector<uint32_t> pixels = launcher.pixels();
        const RECT box = {10, 10, 10 + 4 * 9, 50};
        uint32_t winner = top == 5 ? 0xFFFFFF : rgb[top - 1];
        EXPECT_TRUE(AnyPixel(pixels, 400, box, winner));
        for (int i = 0; i < top - 1 && i < 5; ++i) {
            SCOPED_TRACE(order[i]);
            if (rgb[i] != winner) {
                EXPECT_FALSE(AnyPixel(pixels, 400, box, rgb[i]));
            }
        }
    }
}

TEST(PaintScreen, TextWiderThanItsBoxIsCutAtTheBox) {
    // A big face in a box measured for the default width: the letters wrap and what falls outside
    // the box is not drawn.
    Launcher launcher;
    WriteFixture(launcher, FixtureDefinition("StaticText=100,120,WWWWWWWWWW WWWWWWWWWW,Arial,0,20,,FFFFFF\r\n"));
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    std::vector<uint32_t> pixels = launcher.pixels();
    const RECT box = {100, 120, 100 + 21 * 7, 140};
    EXPECT_TRUE(AnyPixel(pixels, 400, box, 0xFFFFFF));
    EXPECT_FALSE(AnyPixel(pixels, 400, RECT{100, 140, 150, 150}, 0xFFFFFF));  // the second line
    EXPECT_FALSE(AnyPixel(pixels, 400, RECT{box.right, 120, box.right + 2, 140}, 0xFFFFFF));
}

TEST(PaintScreen, ItemWithAnEmptyNameIsNeitherDrawnNorHit) {
    // A trailing comma in Items makes one more item, read from no section: its ItemName is empty.
    Launcher launcher;
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("Items=One,Two,Sub"), 17, "Items=One,Two,Sub,");
    WriteFixture(launcher, definition);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    ASSERT_EQ(screenState.root->childCount, 4);
    EXPECT_STREQ(screenState.root->children[3]->itemName, "");
    std::vector<uint32_t> pixels = launcher.pixels();
    for (const RECT& box : {kFirstItemBox, kSecondItemBox, kSubItemBox}) {
        EXPECT_TRUE(AnyPixel(pixels, 400, box, kItemColour));
    }
}

TEST(PaintScreen, AThirdItemWithoutTextLeavesAGap) {
    // An ItemName whose text field is empty still has a value: it is measured but draws nothing.
    Launcher launcher;
    std::string definition = FixtureDefinition();
    const std::string second = "ItemName=20,70,Second,Arial,0,16,,FFFFFF";
    definition.replace(definition.find(second), second.size(), "ItemName=20,70,,Arial,0,16,,FFFFFF");
    WriteFixture(launcher, definition);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    std::vector<uint32_t> pixels = launcher.pixels();
    EXPECT_FALSE(AnyPixel(pixels, 400, RECT{20, 70, 80, 86}, kItemColour));
    EXPECT_TRUE(AnyPixel(pixels, 400, kFirstItemBox, kItemColour));
    EXPECT_TRUE(AnyPixel(pixels, 400, kSubItemBox, kItemColour));
}

TEST(PaintScreen, SubMenuShowsTheTopMenusExplanation) {
    Launcher launcher;
    std::string definition = FixtureDefinition();
    const std::string sub = "ItemName=20,90,Sub menu,Arial,0,16,,FFFFFF";
    definition.replace(definition.find(sub), sub.size(), sub + "\r\nExplain=0,0,Inside the sub,Arial,0,,,0000FF");
    WriteFixture(launcher, definition);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    POINT p = Inside(kSubItemBox);
    launcher.click(p.x, p.y);
    ASSERT_EQ(screenState.current, screenState.root->children[2]);
    launcher.repaint();
    std::vector<uint32_t> pixels = launcher.pixels();
    EXPECT_TRUE(AnyPixel(pixels, 400, kExplainRect, 0xFFFFFF));   // "Pick an item", white
    EXPECT_FALSE(AnyPixel(pixels, 400, kExplainRect, 0xFF0000));  // the item's own, red
}

TEST(PaintScreen, HighlightColourWithoutDigitsIsTheSelectionBlue) {
    ResetScreenState();
    screenState.hoverColour[0] = '\0';
    EXPECT_EQ(HighlightColour(), static_cast<COLORREF>(RGB(0, 120, 215)));
    lstrcpynA(screenState.hoverColour, "00FF00", sizeof screenState.hoverColour);
    EXPECT_EQ(HighlightColour(), static_cast<COLORREF>(RGB(0, 255, 0)));
    ResetScreenState();
}

}  // namespace
