// Hit testing and hover feedback through the real window procedure.
#include "state/screen_state.h"
#include "nav/hover.h"
#include "support/launcher.h"
#include "linux/testing.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

namespace {

class HoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixture(launcher);
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        initial = launcher.pixels();
    }
    Launcher launcher;
    std::vector<uint32_t> initial;
};

TEST_F(HoverTest, HitTestUsesStrictBoxesExitFirstThenLowestItem) {
    HDC dc = GetDC(launcher.window);
    const struct {
        int x, y;
        HitCode code;
    } rows[] = {
        {21, 51, 0},   {89, 65, 0},                      // just inside the first item
        {20, 55, -1},  {90, 55, -1},  {50, 50, -1},  {50, 66, -1},  // its four edges
        {30, 75, 1},   {30, 95, 2},   {11, 171, kHitExit},
        {210, 20, -1}, {160, 120, -1},                  // the product name and the explanation are never hit
        {65535, 65535, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        EXPECT_EQ(HitTest(launcher.window, dc, row.x, row.y), row.code);
    }
    ReleaseDC(launcher.window, dc);
}

TEST(HitTest, OverlapGoesToExitThenToTheLowerIndex) {
    Launcher launcher;
    std::string definition = FixtureDefinition();
    // The second item lies over the first, the Exit element over both.
    definition.replace(definition.find("ItemName=20,70,Second"), 21, "ItemName=20,50,Second");
    definition.replace(definition.find("Exit=10,170,Exit"), 16, "Exit=15,45,Exit");
    WriteFixture(launcher, definition);
    ASSERT_TRUE(launcher.start(".\\enu.ini"));
    HDC dc = GetDC(launcher.window);
    EXPECT_EQ(HitTest(launcher.window, dc, 30, 55), kHitExit);   // in all three
    EXPECT_EQ(HitTest(launcher.window, dc, 50, 55), 0);          // in both items only
    EXPECT_EQ(HitTest(launcher.window, dc, 80, 55), 0);          // in the first only
    ReleaseDC(launcher.window, dc);
}

TEST_F(HoverTest, PointingHighlightsAndShowsTheExplanationWithTheHand) {
    POINT p = Inside(kFirstItemBox);
    launcher.move(p.x, p.y);
    EXPECT_EQ(screenState.hovered, 0);
    std::vector<uint32_t> now = launcher.pixels();
    EXPECT_TRUE(AnyPixel(now, 400, kFirstItemBox, kTopHighlight));
    EXPECT_FALSE(AnyPixel(now, 400, kFirstItemBox, kItemColour));
    EXPECT_TRUE(AnyPixel(now, 400, kExplainRect, 0xFFFF00));  // "Starts the first", 00FFFF
    EXPECT_EQ(GetCursor(), screenState.handCursor);
    EXPECT_EQ(GetCapture(), launcher.window);
    // Elsewhere nothing changed.
    EXPECT_EQ(DifferentPixels(now, initial, 400, kSecondItemBox), 0);
    EXPECT_EQ(DifferentPixels(now, initial, 400, kExitBox), 0);
}

TEST_F(HoverTest, MovingOffPutsTheBoxAndTheExplanationBackExactly) {
    POINT p = Inside(kFirstItemBox);
    launcher.move(p.x, p.y);
    HCURSOR before = screenState.savedCursor;
    launcher.move(300, 150);
    EXPECT_EQ(screenState.hovered, kHitNothing);
    EXPECT_EQ(launcher.pixels(), initial);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(HoverTest, MovingStraightToAnotherItemPutsTheFirstBack) {
    POINT first = Inside(kFirstItemBox);
    POINT sub = Inside(kSubItemBox);
    launcher.move(first.x, first.y);
    launcher.move(sub.x, sub.y);
    EXPECT_EQ(screenState.hovered, 2);
    std::vector<uint32_t> now = launcher.pixels();
    EXPECT_EQ(DifferentPixels(now, initial, 400, kFirstItemBox), 0);
    EXPECT_TRUE(AnyPixel(now, 400, kSubItemBox, kTopHighlight));
    EXPECT_EQ(GetCapture(), launcher.window);
    EXPECT_EQ(GetCursor(), screenState.handCursor);
}

// Where boxes overlap, the screen after moving from one element to another is the screen of
// pointing at the second from nowhere: the old element goes back first, the new highlight and the
// explanation are drawn over it. Here the second item overlaps the first, and the explanation
// rectangle overlaps both.
TEST(HoverOverlap, MovingOnEndsAsPointingStraightAtTheNewElement) {
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("ItemName=20,70,Second"), 21, "ItemName=20,58,Second");
    definition.replace(definition.find("ExplainRect=150,100,390,180"), 27, "ExplainRect=30,64,390,180");
    const POINT firstOnly = {80, 53}, secondOnly = {40, 71};
    auto screenAfter = [&](std::initializer_list<POINT> moves) {
        Launcher launcher;
        WriteFixture(launcher, definition);
        EXPECT_TRUE(launcher.start(".\\enu.ini"));
        for (POINT p : moves) launcher.move(p.x, p.y);
        EXPECT_EQ(screenState.hovered, 1);
        return launcher.pixels();
    };
    std::vector<uint32_t> straight = screenAfter({{300, 190}, secondOnly});
    std::vector<uint32_t> movedOn = screenAfter({{300, 190}, firstOnly, secondOnly});
    EXPECT_EQ(DifferentPixels(movedOn, straight, 400, RECT{0, 0, 400, 200}), 0);
    // The second item's letters outside the explanation show the highlight.
    EXPECT_TRUE(AnyPixel(movedOn, 400, RECT{20, 58, 30, 74}, kTopHighlight));
}

TEST_F(HoverTest, MovingWithinOneElementOrEmptySpaceDrawsNothing) {
    launcher.move(300, 150);
    std::vector<uint32_t> empty = launcher.pixels();
    launcher.move(310, 160);
    EXPECT_EQ(launcher.pixels(), empty);
    launcher.move(25, 55);
    std::vector<uint32_t> hovered = launcher.pixels();
    launcher.move(60, 60);
    EXPECT_EQ(launcher.pixels(), hovered);
}

TEST_F(HoverTest, FirstMovementActsEvenOverNothing) {
    ASSERT_EQ(screenState.hovered, kHitRefresh);
    launcher.move(300, 150);
    EXPECT_EQ(screenState.hovered, kHitNothing);
    EXPECT_EQ(launcher.pixels(), initial);  // the top menu's explanation, drawn again
}

TEST_F(HoverTest, NothingHappensWhileAnotherProgramIsActive) {
    TEST_SetActiveWindow(nullptr);
    POINT p = Inside(kFirstItemBox);
    launcher.move(p.x, p.y);
    launcher.click(p.x, p.y);
    EXPECT_EQ(screenState.hovered, kHitRefresh);
    EXPECT_EQ(launcher.pixels(), initial);
    EXPECT_TRUE(launcher.desktop.launches.empty());
    TEST_SetActiveWindow(launcher.window);
}

TEST_F(HoverTest, AFullPaintShowsEverythingNormalAndKeepsHovered) {
    POINT p = Inside(kFirstItemBox);
    launcher.move(p.x, p.y);
    launcher.repaint();
    EXPECT_EQ(launcher.pixels(), initial);
    EXPECT_EQ(screenState.hovered, 0);
    // Within the same element nothing is drawn until the pointer moves to another.
    launcher.move(p.x + 1, p.y);
    EXPECT_EQ(launcher.pixels(), initial);
}

TEST_F(HoverTest, CapturedMovesOutsideTheWindowHitNothing) {
    POINT p = Inside(kFirstItemBox);
    launcher.move(p.x, p.y);
    // Left of and above the window while captured: the 16-bit halves read as large numbers.
    SendMessageA(launcher.window, WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7));
    EXPECT_EQ(screenState.hovered, kHitNothing);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

// Through the real input path: every movement over the window first sets the class cursor, so the
// "no cursor" that the first movement puts back lasts only until the pointer moves on.
TEST_F(HoverTest, ThePointerKeepsACursorFromTheFirstMovementOn) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    TEST_PushMouseMove(launcher.window, 300, 150);
    launcher.pump();
    EXPECT_EQ(screenState.hovered, kHitNothing);
    TEST_PushMouseMove(launcher.window, 301, 151);
    launcher.pump();
    EXPECT_EQ(TEST_ShownCursor(), arrow);
    POINT p = Inside(kFirstItemBox);
    TEST_PushMouseMove(launcher.window, p.x, p.y);
    launcher.pump();
    EXPECT_EQ(screenState.hovered, 0);
    EXPECT_EQ(TEST_ShownCursor(), screenState.handCursor);
    TEST_PushMouseMove(launcher.window, 300, 150);
    launcher.pump();
    EXPECT_EQ(screenState.hovered, kHitNothing);
    EXPECT_EQ(TEST_ShownCursor(), arrow);  // the cursor the hand replaced
}

}  // namespace
