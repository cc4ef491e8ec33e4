// The drawing scale of the Linux layer: where the factor comes from, how logical coordinates map
// to device pixels, and windows, bitmaps, pictures, text and mouse input at a factor, in process
// on SDL's dummy driver (a 1024 by 768 screen).
#include "linux/init.h"
#include "linux/internal.h"
#include "linux/testing.h"
#include "winapi.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// ---------------------------------------------------------------------------------------------
// The factor and the mapping

int g_xftAsked = 0;
const char* g_xftValue = "";
std::string XftDpi(void) {
    g_xftAsked++;
    return g_xftValue;
}

TEST(ScaleFactor, ComesFromTheFirstSourceThatGivesOne) {
    struct Row {
        const char* inimenu;
        const char* gdk;
        const char* xft;
        int quarters;
        bool xftAsked;
    } rows[] = {
        {nullptr, nullptr, "", 4, true},        // nothing says: 1
        {"2", "3", "144", 8, false},            // INIMENU_SCALE first
        {"", "3", "144", 12, false},            // an empty variable is an unset one
        {nullptr, nullptr, "144", 6, true},     // Xft.dpi over 96
        {nullptr, nullptr, "120", 5, true},
        {nullptr, nullptr, "192.0", 8, true},
        {"1.3", nullptr, "", 5, false},         // to the nearest quarter
        {"1.125", nullptr, "", 5, false},
        {" 1.75 ", nullptr, "", 7, false},
        {"0.5", nullptr, "", 4, false},         // at least 1
        {"100", nullptr, "", 32, false},        // at most 8
        {"abc", "2", "", 8, false},             // not a factor: the next source
        {"1,5", nullptr, "96", 4, true},
        {"-2", "+2", "192", 8, true},
        {"2e1", nullptr, "hello", 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.inimenu ? row.inimenu : "(unset)") + " / " +
                     (row.gdk ? row.gdk : "(unset)") + " / " + row.xft);
        g_xftAsked = 0;
        g_xftValue = row.xft;
        EXPECT_EQ(SCALE_Choose(row.inimenu, row.gdk, XftDpi), row.quarters);
        EXPECT_EQ(g_xftAsked > 0, row.xftAsked);
    }
    EXPECT_EQ(SCALE_Choose(nullptr, nullptr, nullptr), SCALE_ONE) << "no X server to ask";
}

TEST(ScaleFactor, ToolsSetFactorsFromOneToEight) {
    struct Row {
        const char* text;
        bool taken;
        int quarters;  // in use afterwards
    } rows[] = {
        {"2", true, 8}, {"1.5", true, 6}, {"0.5", false, 6}, {"9", false, 6}, {"abc", false, 6},
        {"", false, 6}, {"8", true, 32},  {"1", true, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(PLATFORM_SetScale(row.text), row.taken);
        EXPECT_EQ(SCALE_Current(), row.quarters);
        EXPECT_FALSE(SCALE_Fitted()) << "a tool's factor is not lowered to fit the screen";
    }
    SCALE_Shutdown();
}

// Each logical pixel covers whole device pixels, side by side without gap or overlap, and each
// device pixel shows the logical pixel that covers it.
TEST(ScaleMapping, EveryDevicePixelShowsTheLogicalPixelThatCoversIt) {
    for (int scale = SCALE_ONE; scale <= SCALE_MAX; scale++) {
        SCOPED_TRACE(scale);
        for (int x = -40; x < 40; x++) {
            int64_t first = SCALE_ToDevice(x, scale), next = SCALE_ToDevice(x + 1, scale);
            EXPECT_GE(next - first, scale / SCALE_ONE);
            EXPECT_LE(next - first, (scale + SCALE_ONE - 1) / SCALE_ONE);
            for (int64_t d = first; d < next; d++) EXPECT_EQ(SCALE_ToLogical(d, scale), x);
        }
        EXPECT_EQ(SCALE_ToDevice(640, scale) * SCALE_ONE / scale, 640) << "no drift across 640";
    }
}

// ---------------------------------------------------------------------------------------------
// Windows, bitmaps, pictures and text at a factor

std::vector<LPARAM> g_moves;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) g_moves.push_back(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class Scaled : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PLATFORM_Init());
        WNDCLASSA cls{};
        cls.lpfnWndProc = RecordingProc;
        cls.lpszClassName = "ScaleTest";
        ASSERT_NE(RegisterClassA(&cls), 0);
        start_ = TEST_Counts();
    }
    void TearDown() override {
        TEST_COUNTS now = TEST_Counts();
        EXPECT_EQ(now.windows, start_.windows) << "windows left behind";
        EXPECT_EQ(now.deviceContexts, start_.deviceContexts);
        EXPECT_EQ(now.gdiObjects, start_.gdiObjects);
        PLATFORM_Shutdown();
        g_moves.clear();
    }
    // A shown popup (no caption) of width by height logical pixels at the factor, painted white.
    HWND Window(const char* factor, int width, int height, int x = 10, int y = 20) {
        EXPECT_TRUE(PLATFORM_SetScale(factor));
        HWND w = CreateWindowExA(0, "ScaleTest", "", WS_POPUP, x, y, width, height, nullptr,
                                 nullptr, nullptr, nullptr);
        ShowWindow(w, SW_SHOWNORMAL);
        TEST_PumpMessages();
        Fill(w, {0, 0, width, height}, kWhite);
        return w;
    }
    static void Fill(HWND window, RECT r, COLORREF colour) {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
    }
    struct Pixels {
        std::vector<uint32_t> data;
        int width = 0, height = 0;
        COLORREF At(int x, int y) const { return PIXEL_ToColorref(data[size_t(y) * width + x]); }
    };
    static Pixels Read(HWND window) {
        Pixels p;
        TEST_ReadClient(window, &p.data, &p.width, &p.height);
        return p;
    }

    TEST_COUNTS start_{};
};

TEST_F(Scaled, WindowsHoldDevicePixelsWhileTheProgramSeesLogicalOnes) {
    struct Row {
        const char* factor;
        int quarters;
    } rows[] = {{"2", 8}, {"1.5", 6}, {"3", 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.factor);
        HWND w = Window(row.factor, 100, 50);
        auto device = [&](int v) { return int(SCALE_ToDevice(v, row.quarters)); };
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 100);
        EXPECT_EQ(client.bottom, 50);
        Pixels p = Read(w);
        EXPECT_EQ(p.width, device(100));
        EXPECT_EQ(p.height, device(50));
        SDL_Window* sdl = WIN_FromHandle(w)->sdl;
        int sw = 0, sh = 0, sx = 0, sy = 0;
        SDL_GetWindowSize(sdl, &sw, &sh);
        SDL_GetWindowPosition(sdl, &sx, &sy);
        EXPECT_EQ(sw, device(100));
        EXPECT_EQ(sh, device(50));
        EXPECT_EQ(sx, device(10));
        EXPECT_EQ(sy, device(20));

        HDC dc = GetDC(w);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), int(SCALE_ToLogical(1024, row.quarters)));
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), int(SCALE_ToLogical(768, row.quarters)));
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96) << "metrics stay logical";
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 30, 20);
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 30);
        EXPECT_EQ(info.bmHeight, 20);
        DeleteObject(bitmap);
        ReleaseDC(w, dc);

        // A logical rectangle fills exactly the device pixels it covers.
        Fill(w, {10, 10, 20, 15}, kRed);
        p = Read(w);
        for (int y = device(9); y < device(16); y++)
            for (int x = device(9); x < device(21); x++) {
                bool inside = x >= device(10) && x < device(20) && y >= device(10) &&
                              y < device(15);
                ASSERT_EQ(p.At(x, y), inside ? kRed : kWhite) << x << "," << y;
            }
        dc = GetDC(w);
        EXPECT_EQ(GetPixel(dc, 19, 14), kRed);
        EXPECT_EQ(GetPixel(dc, 20, 14), kWhite);
        ReleaseDC(w, dc);
        DestroyWindow(w);
    }
}

// The desktop's positions are device pixels; the window procedure gets the logical pixel shown
// there, also outside the window while it holds the capture.
TEST_F(Scaled, MouseInputReachesTheProgramDividedBack) {
    struct Row {
        const char* factor;
        int deviceX, deviceY;
        bool captured;
        int x, y;
    } rows[] = {
        {"2", 0, 0, false, 0, 0},     {"2", 41, 20, false, 20, 10},
        {"2", 199, 99, false, 99, 49}, {"1.5", 2, 4, false, 1, 3},
        {"1.5", 149, 74, false, 99, 49}, {"2", -1, -3, true, -1, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.factor) + " " + std::to_string(row.deviceX) + "," +
                     std::to_string(row.deviceY));
        HWND w = Window(row.factor, 100, 50);
        if (row.captured) SetCapture(w);
        g_moves.clear();
        TEST_PushMouseMove(w, row.deviceX, row.deviceY);
        TEST_PumpMessages();
        ASSERT_EQ(g_moves.size(), 1u);
        EXPECT_EQ(SHORT(LOWORD(g_moves[0])), row.x);
        EXPECT_EQ(SHORT(HIWORD(g_moves[0])), row.y);
        ReleaseCapture();
        DestroyWindow(w);
    }
}

// A 4 by 4 32-bit bottom-up DIB whose pixel at (x, y) from the top is Colour(x, y).
struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};
COLORREF GridColour(int x, int y) { return RGB(40 * x + 10, 40 * y + 10, 200 - 30 * x); }
Dib MakeDib(int width, int height, COLORREF (*colour)(int, int)) {
    Dib dib;
    dib.header = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    for (int row = height - 1; row >= 0; row--)
        for (int x = 0; x < width; x++) {
            COLORREF c = colour(x, row);
            dib.bits.insert(dib.bits.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
        }
    return dib;
}

void Stretch(HDC dc, const Dib& dib, int x, int y, int w, int h, int sx, int sy) {
    StretchDIBits(dc, x, y, w, h, sx, dib.header.biHeight - sy - h, w, h, dib.bits.data(),
                  dib.Info(), DIB_RGB_COLORS, SRCCOPY);
}

// At whole factors each picture pixel becomes a block of device pixels of its colour, whether
// the picture is copied with StretchDIBits or made a bitmap with CreateDIBitmap.
TEST_F(Scaled, PicturesAreEnlargedByRepeatingPixelsAtWholeFactors) {
    Dib grid = MakeDib(4, 4, GridColour);
    for (int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        HWND w = Window(std::to_string(factor).c_str(), 10, 5);
        HDC dc = GetDC(w);
        Stretch(dc, grid, 0, 0, 4, 4, 0, 0);
        HBITMAP bitmap = CreateDIBitmap(dc, &grid.header, CBM_INIT, grid.bits.data(), grid.Info(),
                                        DIB_RGB_COLORS);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(dc, 5, 0, 4, 4, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
        ReleaseDC(w, dc);
        Pixels p = Read(w);
        for (int y = 0; y < 4 * factor; y++)
            for (int x = 0; x < 4 * factor; x++) {
                ASSERT_EQ(p.At(x, y), GridColour(x / factor, y / factor)) << x << "," << y;
                ASSERT_EQ(p.At(5 * factor + x, y), GridColour(x / factor, y / factor));
            }
        DestroyWindow(w);
    }
}

COLORREF Halves(int x, int) { return x < 4 ? kBlack : kWhite; }
COLORREF Busy(int x, int y) { return RGB((x * 53 + y * 17) & 0xFF, (x * 29) ^ (y * 71), x * y); }

// At 1.5 the picture is blended between neighbours: flat parts keep their colour, an edge passes
// through colours between its sides, and a part of the picture copied on its own (the
// explanation area restored) shows exactly what the whole copy shows there.
TEST_F(Scaled, PicturesAreEnlargedSmoothlyBetweenWholeFactors) {
    HWND w = Window("1.5", 20, 10);
    HDC dc = GetDC(w);
    Dib halves = MakeDib(8, 2, Halves);
    Stretch(dc, halves, 0, 0, 8, 2, 0, 0);
    Pixels p = Read(w);
    EXPECT_EQ(p.At(0, 1), kBlack);
    EXPECT_EQ(p.At(11, 1), kWhite);
    int between = 0, last = -1;
    for (int x = 0; x < 12; x++) {
        int level = GetRValue(p.At(x, 1));
        EXPECT_GE(level, last) << "x " << x;
        last = level;
        between += level > 0 && level < 255;
    }
    EXPECT_GE(between, 1) << "an edge passes through colours between its sides";

    Dib busy = MakeDib(8, 6, Busy);
    Stretch(dc, busy, 10, 0, 8, 6, 0, 0);
    Pixels whole = Read(w);
    Fill(w, {10, 0, 20, 10}, kBlack);
    Stretch(dc, busy, 13, 2, 3, 2, 3, 2);
    Pixels part = Read(w);
    for (int y = 0; y < part.height; y++)
        for (int x = int(SCALE_ToDevice(10, 6)); x < part.width; x++) {
            bool restored = x >= SCALE_ToDevice(13, 6) && x < SCALE_ToDevice(16, 6) &&
                            y >= SCALE_ToDevice(2, 6) && y < SCALE_ToDevice(4, 6);
            ASSERT_EQ(part.At(x, y), restored ? whole.At(x, y) : kBlack) << x << "," << y;
        }
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

// A bitmap keeps the scale it was made at; a copy between scales maps each device pixel to the
// one under its centre.
TEST_F(Scaled, BlockTransfersBetweenScalesStretch) {
    ASSERT_TRUE(PLATFORM_SetScale("1"));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP single = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, single);
    Dib grid = MakeDib(4, 4, GridColour);
    Stretch(memory, grid, 0, 0, 4, 4, 0, 0);
    HWND w = Window("2", 10, 10);
    HDC dc = GetDC(w);
    BitBlt(dc, 1, 1, 4, 4, memory, 0, 0, SRCCOPY);
    Pixels p = Read(w);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) ASSERT_EQ(p.At(2 + x, 2 + y), GridColour(x / 2, y / 2));
    Fill(w, {0, 0, 10, 10}, kWhite);
    BitBlt(memory, 0, 0, 4, 4, dc, 1, 1, SRCCOPY);  // white back from the window
    EXPECT_EQ(GetPixel(memory, 3, 3), kWhite);
    ReleaseDC(w, dc);
    SelectObject(memory, previous);
    DeleteObject(single);
    DeleteDC(memory);
    DestroyWindow(w);
}

// The ink of text, line by line: the bounding box of the non-white pixels in each band of
// `lineHeight` device rows from row `first`; empty bands are left out.
std::vector<RECT> LineInk(const std::vector<uint32_t>& pixels, int width, int height, int first,
                          int lineHeight) {
    std::vector<RECT> lines;
    for (int top = first; top < height; top += lineHeight) {
        RECT ink = {width, height, -1, -1};
        for (int y = top; y < std::min(height, top + lineHeight); y++)
            for (int x = 0; x < width; x++)
                if (PIXEL_ToColorref(pixels[size_t(y) * width + x]) != kWhite)
                    ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                           std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
        if (ink.right >= 0) lines.push_back(ink);
    }
    return lines;
}

// Text keeps its logical layout (the same lines, each where twice its 1x place is, the same
// clipping) and is rasterised afresh at the size: at 2x its pixels do not come in the even 2 by 2
// blocks of an enlarged 1x picture.
TEST_F(Scaled, TextKeepsItsLayoutAndIsRasterisedAfresh) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&lf);
    struct Shot {
        int height;
        RECT measured;
        std::vector<RECT> lines;
        Pixels pixels;
    } shots[2];
    for (int i = 0; i < 2; i++) {
        HWND w = Window(i ? "2" : "1", 130, 60, 0, 0);
        HDC dc = GetDC(w);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        RECT box = {5, 4, 125, 44};  // two and a half lines: the third is clipped
        shots[i].measured = box;
        DrawTextA(dc, text, -1, &shots[i].measured, DT_WORDBREAK | DT_CALCRECT);
        shots[i].height = DrawTextA(dc, text, -1, &box, DT_WORDBREAK);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
        shots[i].pixels = Read(w);
        int scale = i ? 8 : 4;
        shots[i].lines = LineInk(shots[i].pixels.data, shots[i].pixels.width,
                                 shots[i].pixels.height, int(SCALE_ToDevice(4, scale)),
                                 int(SCALE_ToDevice(16, scale)));
        DestroyWindow(w);
    }
    DeleteObject(font);
    EXPECT_EQ(shots[1].height, shots[0].height);
    EXPECT_EQ(shots[1].measured.right, shots[0].measured.right);
    EXPECT_EQ(shots[1].measured.bottom, shots[0].measured.bottom);
    ASSERT_EQ(shots[0].lines.size(), 3u) << "two whole lines and the top of the third";
    ASSERT_EQ(shots[1].lines.size(), shots[0].lines.size());
    for (size_t i = 0; i < shots[0].lines.size(); i++) {
        SCOPED_TRACE(i);
        const RECT &one = shots[0].lines[i], &two = shots[1].lines[i];
        EXPECT_NEAR(two.left, 2 * one.left, 2);
        EXPECT_NEAR(two.right, 2 * one.right, 3);
        EXPECT_NEAR(two.top, 2 * one.top, 2);
        EXPECT_LE(two.bottom, 2 * 44) << "clipped at the rectangle's bottom";
        if (i < 2) {
            EXPECT_NEAR(two.bottom, 2 * one.bottom, 2);
        }
    }
    const Pixels& p = shots[1].pixels;
    int uneven = 0;
    for (int y = 0; y + 1 < p.height; y += 2)
        for (int x = 0; x + 1 < p.width; x += 2)
            uneven += p.At(x, y) != p.At(x + 1, y) || p.At(x, y) != p.At(x, y + 1) ||
                      p.At(x, y) != p.At(x + 1, y + 1);
    EXPECT_GT(uneven, 100) << "2x text made of 2 by 2 blocks: the 1x text enlarged";
}

// ---------------------------------------------------------------------------------------------
// The fit to the screen

// A window that would not fit the 1024 by 768 screen at the environment's factor lowers it a
// quarter at a time and keeps its centre on the screen; a tool's factor stays.
TEST_F(Scaled, AWindowThatWouldNotFitLowersTheFactorAndKeepsItsCentre) {
    SCALE_Set(8, true);
    HDC screen = GetDC(nullptr);
    int x = (GetDeviceCaps(screen, HORZRES) - 640) / 2, y = (GetDeviceCaps(screen, VERTRES) - 500) / 2;
    ReleaseDC(nullptr, screen);
    HWND w = CreateWindowExA(0, "ScaleTest", "", WS_SYSMENU | WS_MINIMIZEBOX, x, y, 640, 500,
                             nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SCALE_Current(), 6) << "1280 by 1000 does not fit, 960 by 750 does";
    Pixels p = Read(w);
    EXPECT_EQ(p.width, 960);
    EXPECT_EQ(p.height, 720);
    int sx = 0, sy = 0;
    SDL_GetWindowPosition(WIN_FromHandle(w)->sdl, &sx, &sy);
    EXPECT_NEAR(sx, (1024 - 960) / 2, 1);
    EXPECT_NEAR(sy, (768 - 750) / 2 + 30, 1) << "the client area stands below the caption";
    screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 683);
    ReleaseDC(nullptr, screen);

    // A larger picture's size: lowered again, the window's pixels made anew at the new factor.
    ValidateRect(w, nullptr);
    MoveWindow(w, 0, 0, 800, 620, FALSE);
    EXPECT_EQ(SCALE_Current(), 4);
    p = Read(w);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    EXPECT_TRUE(WIN_FromHandle(w)->updateAny) << "repainted whatever the call asked";
    DestroyWindow(w);

    ASSERT_TRUE(PLATFORM_SetScale("2"));
    w = CreateWindowExA(0, "ScaleTest", "", WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 640, 500, nullptr,
                        nullptr, nullptr, nullptr);
    EXPECT_EQ(SCALE_Current(), 8);
    EXPECT_EQ(Read(w).width, 1280);
    DestroyWindow(w);
}

// The environment a GTK helper gets: at 1 nothing changes; above, GDK_SCALE is the whole part
// and GDK_DPI_SCALE the rest; and the helper sees them in place of the process's own.
TEST_F(Scaled, HelperProgramsAreToldTheFactor) {
    EXPECT_TRUE(SCALE_HelperVariables(4).empty());
    EXPECT_EQ(SCALE_HelperVariables(8), (std::vector<std::string>{"GDK_SCALE=2", "GDK_DPI_SCALE=1"}));
    EXPECT_EQ(SCALE_HelperVariables(6),
              (std::vector<std::string>{"GDK_SCALE=1", "GDK_DPI_SCALE=1.5"}));
    EXPECT_EQ(SCALE_HelperVariables(11),
              (std::vector<std::string>{"GDK_SCALE=2", "GDK_DPI_SCALE=1.375"}));
    setenv("GDK_SCALE", "5", 1);
    std::string output;
    int status = 0;
    ASSERT_EQ(SHELL_RunAndWait({"sh", "-c", "printf '%s %s' \"$GDK_SCALE\" \"$HOME\""}, &output,
                               &status, SCALE_HelperVariables(8)),
              0);
    unsetenv("GDK_SCALE");
    EXPECT_EQ(output, std::string("2 ") + (std::getenv("HOME") ? std::getenv("HOME") : ""));
}

}  // namespace
