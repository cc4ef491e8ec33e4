// What the Linux layer fits: a message box's text to the screen, and a window's outer rectangle to
// its client area.
#include "linux/init.h"
#include "linux/internal.h"
#include "winapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBoxFit, TextIsWrappedAtBlanksAndCutToTheRows) {
    const struct {
        const char* name;
        std::string text;
        int columns, rows;
        std::string fitted;
    } rows[] = {
        {"short lines stay", "one\r\ntwo\nthree", 10, 5, "one\ntwo\nthree"},
        {"a line of exactly the width stays", "0123456789", 10, 5, "0123456789"},
        {"wrapped at the last blank that fits", "the quick brown fox", 10, 5, "the quick\nbrown fox"},
        {"a blank just past the width breaks there", "0123456789 ab", 10, 5, "0123456789\nab"},
        {"blanks at a break are dropped", "aaaa     bbbb", 6, 5, "aaaa\nbbbb"},
        {"a word longer than a line is cut", "abcdefghijklmno xy", 6, 5, "abcdef\nghijkl\nmno xy"},
        {"leading blanks are kept, not broken at", "      You can save", 10, 5, "      You\ncan save"},
        {"characters count, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 5, 5,
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9"},
        {"cut to the rows, the last one telling", "1\n2\n3\n4\n5", 10, 3, "1\n2\n..."},
        {"the end is kept for a quarter of the rows", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", 10, 8,
         "1\n2\n3\n4\n5\n...\n11\n12"},
        {"wrapped lines count as rows", "aa bb cc dd", 2, 3, "aa\nbb\n..."},
        {"as many lines as rows stay", "1\n2\n3", 10, 3, "1\n2\n3"},
        {"empty lines are kept", "a\r\n\r\nb", 10, 5, "a\n\nb"},
        {"a last line break opens no line", "a\r\n", 10, 1, "a"},
        {"empty", "", 10, 3, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MSGBOX_Fit(row.text, row.columns, row.rows), row.fitted);
    }
}

// The validator's report of hundreds of errors: a few screens of lines, then the summary with its
// tab-expanded blanks and its question.
TEST(MessageBoxFit, AReportOfHundredsOfLinesFitsTheRows) {
    std::string text;
    for (int i = 1; i <= 800; i++)
        text += "ERROR: line " + std::to_string(i) + "   The KeyWord FOO in [ITEM] section isn't defined\r\n";
    text += "800 error(s) found in file .\\enu.ini .\n" + std::string(72, ' ') +
            " You can save error messages in a log file.";
    std::string fitted = MSGBOX_Fit(text, 96, 28);
    int lines = 1;
    size_t longest = 0, start = 0;
    for (size_t at = 0; at <= fitted.size(); at++) {
        if (at == fitted.size() || fitted[at] == '\n') {
            longest = std::max(longest, at - start);
            start = at + 1;
            if (at < fitted.size()) lines++;
        }
    }
    EXPECT_EQ(lines, 28);
    EXPECT_LE(longest, 96u);
    EXPECT_EQ(fitted.substr(0, 13), "ERROR: line 1");
    // The summary and its question stay at the end, after the last entries.
    EXPECT_NE(fitted.find("\n...\nERROR: line 797 "), std::string::npos);
    EXPECT_NE(fitted.find("\nERROR: line 800 "), std::string::npos);
    const std::string end = "800 error(s) found in file .\\enu.ini .\n" + std::string(72, ' ') +
                            " You can save error\nmessages in a log file.";
    EXPECT_EQ(fitted.substr(fitted.size() - end.size()), end);
}

// The outer rectangle for a client area, and the style Win32 completes: a top-level window that is
// not a popup gets a caption, 20 pixels above its client area here; popups and children none.
TEST(WindowFrame, AdjustWindowRectExGivesTheOuterRectangleOfTheClientArea) {
    ASSERT_TRUE(PLATFORM_Init());
    WNDCLASSA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.lpszClassName = "FrameClass";
    ASSERT_NE(RegisterClassA(&cls), 0);
    const struct {
        DWORD style;
        int caption;
    } rows[] = {{WS_SYSMENU | WS_MINIMIZEBOX, 20}, {WS_OVERLAPPEDWINDOW, 20}, {WS_POPUP, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        HWND window = CreateWindowExA(0, "FrameClass", "", row.style, 10, 10, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
        EXPECT_EQ(style & row.style, row.style);
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, row.caption != 0);
        EXPECT_EQ(style & WS_VISIBLE, 0u);
        RECT outer = {0, 0, 640, 480};
        ASSERT_TRUE(AdjustWindowRectEx(&outer, style, FALSE, 0));
        MoveWindow(window, 0, 0, outer.right - outer.left, outer.bottom - outer.top, FALSE);
        RECT client = {};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 480);
        EXPECT_EQ(outer.bottom - outer.top, 480 + row.caption);
        DestroyWindow(window);
    }
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, 0, FALSE, 0));
    UnregisterClassA("FrameClass", nullptr);
    PLATFORM_Shutdown();
}

}  // namespace
