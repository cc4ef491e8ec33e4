// The soak: the launcher in-process on the headless driver, driven through the same SDL event path
// as real input: 10,000 random moves, presses and releases over every menu of two languages, 200
// language switches, 100 About boxes and 100 failing launches. The Linux layer's live windows,
// device contexts, GDI objects, memory blocks and files come back to their start values after
// each part and after the window is closed; in the sanitizer build LeakSanitizer checks the rest
// when the program ends.
#include "menu/tree.h"
#include "state/screen_state.h"
#include "linux/testing.h"
#include "resources/resource.h"
#include "screen/text_element.h"
#include "support/launcher.h"
#include "support/menu_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const RECT kLanguageBox = {20, 110, 20 + 8 * 7, 126};  // "Language"
constexpr uint32_t kGermanColour = 0x103010;

// The fixture with a fourth item that switches to the other file. The German file is the same
// menu on an 8-bit picture with a palette, so that switching replaces palettes too.
std::string WithLanguageItem(const std::string& background, const std::string& target) {
    std::string definition = FixtureDefinition();
    definition.replace(definition.find("Items=One,Two,Sub"), 17, "Items=One,Two,Sub,Lang");
    definition.replace(definition.find("Background=top.bmp"), 18, "Background=" + background);
    return definition + Crlf({"[Lang]", "ItemName=20,110,Language,Arial,0,16,,FFFFFF",
                              "ExecFile32=language", "ExecFile16=" + target});
}

bool SameCounts(const TEST_COUNTS& a, const TEST_COUNTS& b) {
    return a.windows == b.windows && a.deviceContexts == b.deviceContexts &&
           a.gdiObjects == b.gdiObjects && a.memoryBlocks == b.memoryBlocks && a.files == b.files;
}

std::string Describe(const TEST_COUNTS& c) {
    return "windows " + std::to_string(c.windows) + ", DCs " + std::to_string(c.deviceContexts) +
           ", GDI objects " + std::to_string(c.gdiObjects) + ", memory blocks " +
           std::to_string(c.memoryBlocks) + ", files " + std::to_string(c.files);
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        startCounts = TEST_Counts();
        WriteFixture(launcher, WithLanguageItem("top.bmp", ".\\deu.ini"));
        BmpSpec german;
        german.width = 400;
        german.height = 200;
        german.bitCount = 8;
        german.palette.assign(256, kGermanColour);
        german.pixel = [](int, int) { return 7u; };
        launcher.writeBmp("deu.bmp", german);
        launcher.write("deu.ini", WithLanguageItem("deu.bmp", ".\\enu.ini"));
        ASSERT_TRUE(launcher.start(".\\enu.ini"));
        // Every menu and both languages once, so that what lives as long as the window (the
        // palette of the 8-bit picture among it) exists before the counts are taken.
        Click(kSubItemBox);
        Click(kExitBox);
        Click(kLanguageBox);
        Click(kSubItemBox);
        Click(kExitBox);
        Click(kLanguageBox);
        BackToTheTop();
        baseline = TEST_Counts();
    }

    // Input as the desktop delivers it, dispatched at once.
    void Move(int x, int y) {
        TEST_PushMouseMove(launcher.window, x, y);
        TEST_PumpMessages();
    }
    void Button(bool down, int x, int y) {
        TEST_PushMouseButton(launcher.window, 1, down, x, y);
        TEST_PumpMessages();
    }
    void Click(const RECT& box) {
        POINT p = Inside(box);
        Move(p.x, p.y);
        Button(true, p.x, p.y);
        Button(false, p.x, p.y);
    }

    // The top menu of the English file, nothing highlighted.
    void BackToTheTop() {
        while (screenState.current && screenState.current != screenState.root) Click(kExitBox);
        if (lstrcmpiA(screenState.definitionPath, ".\\enu.ini") != 0) Click(kLanguageBox);
        Move(1, 1);
    }

    void ExpectBaseline(const char* part) {
        SCOPED_TRACE(part);
        BackToTheTop();
        ASSERT_EQ(screenState.current, screenState.root);
        EXPECT_STREQ(screenState.definitionPath, ".\\enu.ini");
        TEST_COUNTS now = TEST_Counts();
        EXPECT_TRUE(SameCounts(now, baseline))
            << Describe(now) << " against " << Describe(baseline);
        EXPECT_EQ(launcher.pixel(300, 190), kTopColour);
    }

    // The boxes of the elements of the current menu, where random points aim most of the time.
    std::vector<RECT> ElementBoxes() {
        std::vector<RECT> boxes;
        const MenuNode* current = screenState.current;
        if (!current) return boxes;
        TextSpec spec;
        if (current->exit[0]) {
            MeasureTextSpec(nullptr, current->exit, &spec);
            boxes.push_back(spec.rect);
        }
        for (int i = 0; i < current->childCount; ++i) {
            if (!current->children[i] || !current->children[i]->itemName[0]) continue;
            MeasureTextSpec(nullptr, current->children[i]->itemName, &spec);
            boxes.push_back(spec.rect);
        }
        return boxes;
    }

    // True when releasing at (x, y) would end the program: the top menu's Exit element.
    bool EndsTheProgram(int x, int y) {
        if (screenState.current != screenState.root) return false;
        TextSpec spec;
        MeasureTextSpec(nullptr, screenState.root->exit, &spec);
        const RECT& r = spec.rect;
        return r.left < x && x < r.right && r.top < y && y < r.bottom;
    }

    TEST_COUNTS startCounts{};
    TEST_COUNTS baseline{};
    Launcher launcher;
};

TEST_F(SoakTest, EveryPartReturnsTheLayersObjectsToTheirStartValues) {
    // Commands alternately start and fail; the recovery dialog is alternately cancelled and
    // answered with a program, which is then started with the command as its argument.
    for (int i = 0; i < 4000; ++i) {
        launcher.desktop.launchResults.push_back(i % 3 == 0 ? SE_ERR_FNF : 33);
        launcher.desktop.dialogAnswers.push_back(i % 2 ? std::optional<std::string>("/opt/viewer")
                                                       : std::nullopt);
    }

    std::set<std::string> visited;  // file and section of every menu shown
    std::mt19937 random(20261220);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int event = 0; event < 10000; ++event) {
        std::vector<RECT> boxes = ElementBoxes();
        int x, y;
        if (!boxes.empty() && below(10) < 7) {
            const RECT& r = boxes[below(static_cast<int>(boxes.size()))];
            x = r.left + below(r.right - r.left + 3) - 1;  // edges and just outside too
            y = r.top + below(r.bottom - r.top + 3) - 1;
        } else {
            x = below(440) - 20;  // the whole client and a margin around it
            y = below(240) - 20;
        }
        int kind = below(20);
        if (kind < 12) {
            Move(x, y);
        } else if (kind < 15) {
            Button(true, x, y);
        } else if (kind < 19) {
            if (EndsTheProgram(x, y)) x += 1000;
            Button(false, x, y);
        } else {
            // Now and then what the desktop sends besides input: a repaint, or the palette
            // messages of another program's palette and of the window's return to the front.
            const UINT messages[] = {WM_PAINT, WM_PALETTECHANGED, WM_QUERYNEWPALETTE};
            UINT message = messages[below(3)];
            if (message == WM_PAINT) launcher.repaint();
            else SendMessageA(launcher.window, message, 0, 0);
            TEST_PumpMessages();
        }
        ASSERT_NE(screenState.current, nullptr) << "event " << event;
        visited.insert(std::string(screenState.definitionPath) + " " +
                       screenState.current->section);
    }
    // Both files, each with its top menu and its sub-menu, and commands started and failed.
    EXPECT_EQ(visited.size(), 4u);
    EXPECT_GT(launcher.desktop.launches.size(), 100u);
    EXPECT_GT(launcher.desktop.dialogs.size(), 20u);
    ExpectBaseline("10,000 random moves, presses and releases");

    for (int i = 0; i < 200; ++i) Click(kLanguageBox);
    EXPECT_STREQ(screenState.definitionPath, ".\\enu.ini");
    ExpectBaseline("200 language switches");

    for (int i = 0; i < 100; ++i) {
        TEST_PushKey(nullptr, VK_ESCAPE, true);
        TEST_PushKey(nullptr, VK_ESCAPE, false);
        SendMessageA(launcher.window, WM_SYSCOMMAND, IDM_ABOUT, 0);
        ASSERT_EQ(TEST_Counts().windows, baseline.windows) << "About box " << i;
    }
    EXPECT_TRUE(IsWindowEnabled(launcher.window));
    ExpectBaseline("100 About boxes");

    size_t boxes = launcher.desktop.boxes.size();
    launcher.desktop.launchResults.assign(200, SE_ERR_FNF);
    for (int i = 0; i < 100; ++i) Click(kSecondItemBox);
    EXPECT_EQ(launcher.desktop.boxes.size(), boxes + 100);
    ExpectBaseline("100 failing launches");

    // Closing releases everything the window held.
    POINT exit = Inside(kExitBox);
    Move(exit.x, exit.y);
    Button(true, exit.x, exit.y);
    Button(false, exit.x, exit.y);
    EXPECT_EQ(screenState.root, nullptr);
    DestroyWindow(launcher.window);
    TEST_PumpMessages();
    TEST_COUNTS end = TEST_Counts();
    EXPECT_TRUE(SameCounts(end, startCounts))
        << Describe(end) << " against " << Describe(startCounts);
}

}  // namespace
