// Device contexts, objects, bitmaps and palettes of the Linux layer, checked by their pixels on
// memory DCs. Every test also checks that it leaves no object or DC behind.
#include "win32_test.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class Gdi : public Win32Test {};

// A memory DC holding a bitmap compatible with the screen, filled with one colour.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width, height;

    Canvas(int w, int h, COLORREF fill = kWhite) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// A device-independent bitmap as a program holds one: header and colour table, and the bits.
struct Dib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    const BITMAPINFOHEADER* Header() const { return &Info()->bmiHeader; }
    BITMAPINFOHEADER* MutableHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
};

// table: the bytes after the header (RGBQUADs, WORD indices or bit masks).
Dib MakeDib(int width, int height, int bitCount, DWORD compression, DWORD colourCount,
            std::vector<uint8_t> table, std::vector<uint8_t> bits) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitCount);
    header.biCompression = compression;
    header.biClrUsed = colourCount;
    Dib dib;
    dib.info.resize(sizeof(header) + std::max<size_t>(table.size(), 4));
    std::memcpy(dib.info.data(), &header, sizeof(header));
    std::copy(table.begin(), table.end(), dib.info.begin() + sizeof(header));
    dib.bits = std::move(bits);
    return dib;
}

std::vector<uint8_t> Quads(std::initializer_list<COLORREF> colours) {
    std::vector<uint8_t> bytes;
    for (COLORREF c : colours)
        bytes.insert(bytes.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    return bytes;
}

// A 4x4 32-bit bottom-up DIB whose pixel at visual (x, y) is RGB(16 * x + 1, 16 * y + 1, 7).
Dib Grid4() {
    std::vector<uint8_t> bits;
    for (int row = 0; row < 4; row++) {  // the first row in memory is the bottom one
        int y = 3 - row;
        for (int x = 0; x < 4; x++)
            bits.insert(bits.end(), {7, uint8_t(16 * y + 1), uint8_t(16 * x + 1), 0});
    }
    return MakeDib(4, 4, 32, BI_RGB, 0, {}, bits);
}
COLORREF GridAt(int x, int y) { return RGB(16 * x + 1, 16 * y + 1, 7); }

// The bitmap's pixels read back through a memory DC, rows top-down.
std::vector<COLORREF> ReadBitmap(HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// Device contexts and objects

TEST_F(Gdi, NewMemoryDcHoldsMonochromeOneByOneBitmapAndStockObjects) {
    Canvas canvas(2, 2);
    HDC dc = CreateCompatibleDC(canvas.dc);
    HBITMAP mine = CreateCompatibleBitmap(canvas.dc, 3, 3);
    HGDIOBJ initial = SelectObject(dc, mine);
    ASSERT_NE(initial, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(initial, sizeof(info), &info), int(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(SelectObject(dc, initial), mine) << "selecting returns the previous bitmap";

    LOGFONTA lf{};
    HFONT font = CreateFontIndirectA(&lf);
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    HPALETTE stock = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    EXPECT_EQ(SelectObject(dc, stock), nullptr) << "palettes are selected with SelectPalette";
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Gdi, BitmapSitsInOneDcAtATime) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old1 = SelectObject(first, bitmap);
    ASSERT_NE(old1, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(SelectObject(first, bitmap), bitmap) << "selecting it again into its own DC";
    SelectObject(first, old1);
    HGDIOBJ old2 = SelectObject(second, bitmap);
    EXPECT_NE(old2, nullptr) << "free again once deselected";
    // Deleting the DC lets go of the bitmap.
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(first);
}

TEST_F(Gdi, DeleteObjectRefusesSelectedObjectsAndIgnoresStockOnes) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    ReleaseDC(nullptr, screen);
    LOGFONTA lf{};
    HFONT font = CreateFontIndirectA(&lf);
    HBRUSH brush = CreateSolidBrush(kBlue);
    LOGPALETTE lp = {0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HPALETTE oldPalette = SelectPalette(dc, palette, FALSE);
    // Windows: "If the specified handle is not valid or is currently selected into a DC, the
    // return value is zero." Wine deletes the object, and the checks after it fail there too.
    bool wine = TEST_UnderWine();
    WINE_DIFFERS("DeleteObject of an object selected into a DC fails")
    for (HGDIOBJ object : {(HGDIOBJ)bitmap, (HGDIOBJ)font, (HGDIOBJ)brush, (HGDIOBJ)palette})
        EXPECT_FALSE(DeleteObject(object)) << "still selected";
    if (wine) {
        SelectObject(dc, oldFont), SelectObject(dc, oldBrush), SelectObject(dc, oldBitmap);
        SelectPalette(dc, oldPalette, FALSE);
        DeleteDC(dc);
        return;
    }
    EXPECT_EQ(SelectObject(dc, oldFont), font) << "the refused font is alive";
    EXPECT_EQ(SelectObject(dc, oldBrush), brush);
    EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
    EXPECT_EQ(SelectPalette(dc, oldPalette, FALSE), palette);
    for (HGDIOBJ object : {(HGDIOBJ)bitmap, (HGDIOBJ)font, (HGDIOBJ)brush, (HGDIOBJ)palette})
        EXPECT_TRUE(DeleteObject(object));
    EXPECT_FALSE(DeleteObject(font)) << "a deleted handle is not valid any more";
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    for (int stock : {WHITE_BRUSH, NULL_BRUSH, SYSTEM_FONT, DEFAULT_GUI_FONT, DEFAULT_PALETTE})
        EXPECT_TRUE(DeleteObject(GetStockObject(stock))) << stock;
    // ... and they stay usable.
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_NE(SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(Gdi, DeviceCapsDescribeATrueColourScreen) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    for (HDC dc : {screen, memory}) {
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
        EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    }
    EXPECT_EQ(GetDeviceCaps(memory, HORZRES), GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID) << "the screen DC has no pixels of ours";
    RECT r = {0, 0, 1, 1};
    LAYER_ONLY("the screen DC has no pixels: nothing is drawn on it")
    EXPECT_EQ(FillRect(screen, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0) << "a memory DC is not released but deleted";
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(Gdi, StateSettersReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0) << "an unknown mode is refused";
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextColor(dc, kRed), kBlack);
    EXPECT_EQ(SetTextColor(dc, kBlue), kRed);
    EXPECT_EQ(SetBkColor(dc, kGreen), kWhite);
    POINT previous = {-1, -1};
    EXPECT_TRUE(SetWindowOrgEx(dc, 5, 6, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    EXPECT_TRUE(SetWindowOrgEx(dc, 0, 0, &previous));
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 6);
    DeleteDC(dc);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0) << "a deleted DC";
    EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
}

TEST_F(Gdi, WindowOriginShiftsEveryDrawingCall) {
    Canvas canvas(6, 6);
    SetWindowOrgEx(canvas.dc, 2, 1, nullptr);
    RECT r = {2, 1, 4, 3};  // logical; device (0, 0) to (2, 2)
    HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(canvas.dc, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), kRed) << "GetPixel takes logical points too";
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), CLR_INVALID) << "device point (-2, -1)";
    Canvas source(2, 2, kBlue);
    BitBlt(canvas.dc, 6, 5, 2, 2, source.dc, 0, 0, SRCCOPY);  // device (4, 4)
    SetWindowOrgEx(canvas.dc, 0, 0, nullptr);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
            COLORREF expected = x < 2 && y < 2 ? kRed : (x >= 4 && y >= 4 ? kBlue : kWhite);
            EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
}

TEST_F(Gdi, FillRectFillsLeftAndTopEdgesOnlyAndClips) {
    Canvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(kGreen);
    RECT r = {-5, 2, 2, 100};
    EXPECT_NE(FillRect(canvas.dc, &r, brush), 0);
    RECT hollow = {0, 0, 4, 4};
    EXPECT_NE(FillRect(canvas.dc, &hollow, (HBRUSH)GetStockObject(NULL_BRUSH)), 0);
    DeleteObject(brush);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(canvas.At(x, y), x < 2 && y >= 2 ? kGreen : kWhite) << x << "," << y;
    EXPECT_EQ(canvas.At(4, 0), CLR_INVALID);
    EXPECT_EQ(canvas.At(-1, 0), CLR_INVALID);
}

// The focus mark: the outline inside the rectangle, every other pixel inverted, each once (also
// at the corners), clipped to the surface; a second call puts every pixel back.
TEST_F(Gdi, DrawFocusRectInvertsAlternatePixelsOfTheOutlineAndUndoesItself) {
    const struct {
        const char* name;
        RECT rect;
    } rows[] = {
        {"inside", {1, 1, 6, 5}},
        {"over the edges", {-2, 2, 9, 9}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas(7, 7, kGreen);
        const RECT& r = row.rect;
        EXPECT_TRUE(DrawFocusRect(canvas.dc, &r));
        for (int y = 0; y < 7; y++) {
            for (int x = 0; x < 7; x++) {
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                bool outline = inside && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
                COLORREF wanted = outline && (x + y) % 2 == 0 ? RGB(255, 0, 255) : kGreen;
                EXPECT_EQ(canvas.At(x, y), wanted) << x << "," << y;
            }
        }
        EXPECT_TRUE(DrawFocusRect(canvas.dc, &r));
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 7; x++) EXPECT_EQ(canvas.At(x, y), kGreen) << x << "," << y;
    }
    Canvas canvas(2, 2);
    RECT empty = {1, 1, 1, 2};
    LAYER_ONLY("an empty or missing rectangle is refused (Wine draws nothing and succeeds)") {
        EXPECT_FALSE(DrawFocusRect(canvas.dc, &empty));
        EXPECT_FALSE(DrawFocusRect(canvas.dc, nullptr));
    }
}

#ifndef _WIN32  // reads the window's pixels and DCs through the layer's test calls
// A window's DC draws into its client pixels; a DC still held when the window goes is released
// with it, and its handle fails from then on.
TEST_F(Gdi, WindowDcDrawsIntoTheClientAndGoesWithTheWindow) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GdiTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "GdiTestWindow", "", WS_POPUP, 0, 0, 60, 40, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(kRed);
    RECT r = {10, 10, 20, 20};
    EXPECT_NE(FillRect(dc, &r, brush), 0);
    EXPECT_EQ(GetPixel(dc, 15, 15), kRed);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(TEST_ClientPixel(window, 15, 15), kRed);
    EXPECT_NE(TEST_ClientPixel(window, 5, 5), kRed);
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "released once";

    HDC held = GetDC(window);
    int withDc = TEST_Counts().deviceContexts;
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TEST_Counts().deviceContexts, withDc - 1);
    EXPECT_EQ(FillRect(held, &r, brush), 0) << "the DC went with its window";
    EXPECT_EQ(ReleaseDC(window, held), 0);
    EXPECT_EQ(GetDC(window), nullptr) << "no DC for a window that is gone";
    DeleteObject(brush);
    UnregisterClassA("GdiTestWindow", nullptr);
}
#endif

// ---------------------------------------------------------------------------------------------
// CreateDIBitmap

struct DibCase {
    const char* name;
    Dib dib;
    UINT usage;
    std::vector<COLORREF> expected;  // 3 x 2, rows top-down
};

std::vector<DibCase> DibCases() {
    std::vector<uint8_t> ramp;  // 256 entries: entry i is RGB(i, 255 - i, i / 2)
    for (int i = 0; i < 256; i++)
        ramp.insert(ramp.end(), {uint8_t(i / 2), uint8_t(255 - i), uint8_t(i), 0});
    auto rampAt = [](int i) { return RGB(i, 255 - i, i / 2); };
    std::vector<uint8_t> masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    return {
        // 1 bit: top row 0 1 1, bottom row 1 0 1; rows padded to 4 bytes, bottom row first.
        {"1bpp",
         MakeDib(3, 2, 1, BI_RGB, 0, Quads({kRed, kBlue}), {0xA0, 0, 0, 0, 0x60, 0, 0, 0}),
         DIB_RGB_COLORS,
         {kRed, kBlue, kBlue, kBlue, kRed, kBlue}},
        // 4 bits with a three-entry table: index 5 lies past it and reads as black.
        {"4bpp short table",
         MakeDib(3, 2, 4, BI_RGB, 3, Quads({kRed, kGreen, kBlue}),
                 {0x01, 0x50, 0, 0, 0x21, 0x00, 0, 0}),
         DIB_RGB_COLORS,
         {kBlue, kGreen, kRed, kRed, kGreen, kBlack}},
        {"8bpp full table",
         MakeDib(3, 2, 8, BI_RGB, 0, ramp, {1, 2, 3, 0, 0, 128, 255, 0}),
         DIB_RGB_COLORS,
         {rampAt(0), rampAt(128), rampAt(255), rampAt(1), rampAt(2), rampAt(3)}},
        {"8bpp top-down",
         MakeDib(3, -2, 8, BI_RGB, 0, ramp, {1, 2, 3, 0, 0, 128, 255, 0}),
         DIB_RGB_COLORS,
         {rampAt(1), rampAt(2), rampAt(3), rampAt(0), rampAt(128), rampAt(255)}},
        // 16 bits 5-5-5: the five bits widen with their top bits repeated (16 -> 0x84).
        {"16bpp 555",
         MakeDib(3, 2, 16, BI_RGB, 0, {},
                 {0x10, 0x42, 0xFF, 0x7F, 0, 0, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}),
         DIB_RGB_COLORS,
         {kRed, kGreen, kBlue, RGB(0x84, 0x84, 0x84), kWhite, kBlack}},
        {"16bpp 565 bitfields",
         MakeDib(3, 2, 16, BI_BITFIELDS, 0, masks565,
                 {0x10, 0x84, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}),
         DIB_RGB_COLORS,
         {kRed, kGreen, kBlue, RGB(0x84, 0x82, 0x84), kWhite, kBlack}},
        // 24 bits: 9 bytes of pixels and 3 of padding per row.
        {"24bpp",
         MakeDib(3, 2, 24, BI_RGB, 0, {},
                 {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}),
         DIB_RGB_COLORS,
         {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 20, 30), RGB(40, 50, 60),
          RGB(70, 80, 90)}},
        {"24bpp top-down",
         MakeDib(3, -2, 24, BI_RGB, 0, {},
                 {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}),
         DIB_RGB_COLORS,
         {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(1, 2, 3), RGB(4, 5, 6),
          RGB(7, 8, 9)}},
        // 32 bits: the fourth byte is ignored.
        {"32bpp",
         MakeDib(3, 2, 32, BI_RGB, 0, {}, {3,  2,  1,  0xAA, 6,  5,  4,  0xAA, 9,  8,  7,  0xAA,
                                           30, 20, 10, 0,    60, 50, 40, 0,    90, 80, 70, 0}),
         DIB_RGB_COLORS,
         {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(1, 2, 3), RGB(4, 5, 6),
          RGB(7, 8, 9)}},
        // DIB_PAL_COLORS: the table holds indices into the DC's palette (see the test).
        {"8bpp palette indices",
         MakeDib(3, 2, 8, BI_RGB, 2, {1, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0}),
         DIB_PAL_COLORS,
         {RGB(40, 50, 60), RGB(10, 20, 30), RGB(40, 50, 60), RGB(10, 20, 30), RGB(10, 20, 30),
          RGB(40, 50, 60)}},
    };
}

TEST_F(Gdi, CreateDIBitmapDecodesEveryDepth) {
    LOGPALETTE* lp =
        static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)));
    *lp = {0x300, 2, {{10, 20, 30, 0}}};
    lp->palPalEntry[1] = {40, 50, 60, 0};
    HPALETTE palette = CreatePalette(lp);
    std::free(lp);
    HDC screen = GetDC(nullptr);
    HPALETTE previous = SelectPalette(screen, palette, FALSE);
    for (const DibCase& c : DibCases()) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = CreateDIBitmap(screen, c.dib.Header(), CBM_INIT, c.dib.bits.data(),
                                        c.dib.Info(), c.usage);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        GetObjectA(bitmap, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        EXPECT_EQ(info.bmBitsPixel, 32);
        EXPECT_EQ(ReadBitmap(bitmap, 3, 2), c.expected);
        DeleteObject(bitmap);
    }
    SelectPalette(screen, previous, FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(palette);
}

// ---------------------------------------------------------------------------------------------
// Run-length encoded pictures

// Colour i of the pictures below: distinct for each of the 16 indices used.
COLORREF RleColour(int i) { return RGB(16 * i, 255 - 16 * i, i); }

// A 4 by 3 picture of 8 or 4 bits with its stream; biSizeImage is the stream's length.
Dib RleDib(bool fourBits, std::vector<uint8_t> stream) {
    std::vector<uint8_t> table;
    for (int i = 0; i < 16; i++) {
        COLORREF c = RleColour(i);
        table.insert(table.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
    Dib dib = MakeDib(4, 3, fourBits ? 4 : 8, fourBits ? BI_RLE4 : BI_RLE8, 16, table,
                      std::move(stream));
    dib.MutableHeader()->biSizeImage = DWORD(dib.bits.size());
    return dib;
}

struct RleCase {
    const char* name;
    bool fourBits;
    std::vector<uint8_t> stream;
    const char* expected;  // the colour indices, hexadecimal, rows top-down; 0: not set
};

// Runs of both kinds, the escapes, and streams that reach past the picture or end too early: a
// run past the right edge is cut there, a line or delta past the top ends the picture, data that
// ends (inside a record too) ends it as its end mark would. No stream sets index 0 here: a 0 of
// the expected pixels is one the stream skips, which keeps what was there (rle_test.cpp).
std::vector<RleCase> RleCases() {
    return {
        {"encoded runs and ends of line", false,
         {3, 1, 1, 2, 0, 0, 4, 3, 0, 0, 2, 4, 0, 1}, "4400" "3333" "1112"},
        {"absolute run padded to a word", false,
         {0, 3, 5, 6, 7, 0, 1, 8, 0, 1}, "0000" "0000" "5678"},
        {"delta right and up", false, {0, 2, 2, 1, 2, 9, 0, 1}, "0000" "0099" "0000"},
        {"run past the right edge", false, {6, 10, 0, 0, 1, 11, 0, 1}, "0000" "b000" "aaaa"},
        {"absolute run past the right edge", false,
         {0, 5, 1, 2, 3, 4, 5, 0, 1, 6, 0, 1}, "0000" "0000" "1234"},
        {"delta past the right edge", false, {1, 1, 0, 2, 200, 0, 2, 2, 0, 0, 1, 3, 0, 1},
         "0000" "3000" "1000"},
        {"lines past the top", false, {0, 0, 0, 0, 0, 0, 4, 12, 0, 0, 4, 12}, "0000" "0000" "0000"},
        {"delta past the top", false, {1, 5, 0, 2, 0, 255, 4, 12}, "0000" "0000" "5000"},
        {"no end of picture", false, {4, 13, 0, 0, 2, 14}, "0000" "ee00" "dddd"},
        {"absolute run cut off", false, {1, 15, 0, 5, 1, 2}, "0000" "0000" "f000"},
        {"absolute run without its pad at the end", false, {0, 3, 1, 2, 3}, "0000" "0000" "1230"},
        {"delta cut off", false, {1, 15, 0, 2, 1}, "0000" "0000" "f000"},
        {"odd last byte", false, {2, 7, 0}, "0000" "0000" "7700"},
        {"empty stream", false, {}, "0000" "0000" "0000"},
        {"4 bits: runs alternate the halves", true, {4, 0x12, 0, 0, 3, 0x34, 0, 1},
         "0000" "3430" "1212"},
        {"4 bits: absolute run padded to a word", true,
         {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 3, 0x67, 0x80, 0, 1}, "0000" "6780" "1234"},
        {"4 bits: delta", true, {0, 2, 1, 2, 2, 0x9A, 0, 1}, "09a0" "0000" "0000"},
        {"4 bits: run past the right edge", true, {9, 0xBC, 0, 0, 1, 0xD0, 0, 1},
         "0000" "d000" "bcbc"},
        {"4 bits: absolute run cut off", true, {0, 8, 0x12}, "0000" "0000" "0000"},
    };
}

// The colours of the expected indices, `unset` for those the stream skips.
std::vector<COLORREF> RleExpected(const char* indices, COLORREF unset) {
    std::vector<COLORREF> colours;
    for (const char* p = indices; *p; p++)
        colours.push_back(*p == '0' ? unset : RleColour(*p <= '9' ? *p - '0' : *p - 'a' + 10));
    return colours;
}

TEST_F(Gdi, CreateDIBitmapDecodesRunLengthEncodedPictures) {
    HDC screen = GetDC(nullptr);
    for (const RleCase& c : RleCases()) {
        SCOPED_TRACE(c.name);
        Dib dib = RleDib(c.fourBits, c.stream);
        // The stream alone, in a buffer of its own size: a read past it is reported.
        std::vector<uint8_t> exact(dib.bits);
        uint8_t none = 0;
        HBITMAP bitmap = CreateDIBitmap(screen, dib.Header(), CBM_INIT,
                                        exact.empty() ? &none : exact.data(), dib.Info(),
                                        DIB_RGB_COLORS);
        if (exact.empty()) {
            EXPECT_EQ(bitmap, nullptr) << "no stream size: nothing bounds the reading";
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        LAYER_ONLY("a stream that ends early keeps what it decoded (Wine drops all of it)")
        EXPECT_EQ(ReadBitmap(bitmap, 4, 3), RleExpected(c.expected, kBlack)) << "a new bitmap";
        DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, screen);
}

// StretchDIBits takes the same streams, also for part of the picture: the explanation restore
// copies a rectangle of the held picture. Pixels the stream skips keep what the destination held.
TEST_F(Gdi, StretchDIBitsCopiesFromRunLengthEncodedPictures) {
    LAYER_ONLY_TEST("StretchDIBits of streams that end early or mid-row, and their line counts");
    for (const RleCase& c : RleCases()) {
        if (c.stream.empty()) continue;
        SCOPED_TRACE(c.name);
        Dib dib = RleDib(c.fourBits, c.stream);
        Canvas whole(4, 3), part(4, 3);
        EXPECT_EQ(StretchDIBits(whole.dc, 0, 0, 4, 3, 0, 0, 4, 3, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  3);
        // The top two rows' right half: source rows counted from the bottom, as ever.
        EXPECT_EQ(StretchDIBits(part.dc, 2, 0, 2, 2, 2, 1, 2, 2, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        std::vector<COLORREF> expected = RleExpected(c.expected, kWhite);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) {
                EXPECT_EQ(whole.At(x, y), expected[4 * y + x]) << x << "," << y;
                bool copied = x >= 2 && y < 2;
                EXPECT_EQ(part.At(x, y), copied ? expected[4 * y + x] : kWhite) << x << "," << y;
            }
        // Each row alone, which needs the stream only up to it, and the picture turned upside
        // down, which asks for its rows bottom first.
        for (int row = 0; row < 3; row++) {
            Canvas one(4, 1);
            EXPECT_EQ(StretchDIBits(one.dc, 0, 0, 4, 1, 0, 2 - row, 4, 1, dib.bits.data(),
                                    dib.Info(), DIB_RGB_COLORS, SRCCOPY),
                      1);
            for (int x = 0; x < 4; x++) EXPECT_EQ(one.At(x, 0), expected[4 * row + x]) << row;
        }
        Canvas flipped(4, 3);
        EXPECT_EQ(StretchDIBits(flipped.dc, 0, 2, 4, -3, 0, 0, 4, 3, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  3);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(flipped.At(x, y), expected[4 * (2 - y) + x]) << x << "," << y;
    }
}

TEST_F(Gdi, CreateDIBitmapWithoutInitKeepsTheHeaderSize) {
    Dib dib = MakeDib(5, -3, 24, BI_RGB, 0, {}, {});
    HBITMAP bitmap = CreateDIBitmap(nullptr, dib.Header(), 0, nullptr, nullptr, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectA(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    DeleteObject(bitmap);
}

// Headers the call refuses. The bits are one byte: a header that were trusted would be read far
// past it, which the sanitizers would report.
TEST_F(Gdi, CreateDIBitmapRefusesBadHeadersWithoutReading) {
    struct Case {
        const char* name;
        void (*change)(BITMAPINFOHEADER*);
        UINT usage;
    };
    const Case cases[] = {
        {"RLE8 at 24 bits", [](BITMAPINFOHEADER* h) { h->biCompression = BI_RLE8; },
         DIB_RGB_COLORS},
        {"RLE4 at 8 bits",
         [](BITMAPINFOHEADER* h) { h->biCompression = BI_RLE4, h->biBitCount = 8; },
         DIB_RGB_COLORS},
        // Win32 takes run-length encoded pictures bottom-up only, and biSizeImage bounds the
        // stream.
        {"RLE8 top-down",
         [](BITMAPINFOHEADER* h) {
             h->biCompression = BI_RLE8, h->biBitCount = 8, h->biSizeImage = 1, h->biHeight = -4;
         },
         DIB_RGB_COLORS},
        {"RLE8 without its size",
         [](BITMAPINFOHEADER* h) { h->biCompression = BI_RLE8, h->biBitCount = 8; },
         DIB_RGB_COLORS},
        {"RLE8 absurd size",
         [](BITMAPINFOHEADER* h) {
             h->biCompression = BI_RLE8, h->biBitCount = 8, h->biSizeImage = 1;
             h->biWidth = h->biHeight = 60000;
         },
         DIB_RGB_COLORS},
        {"bitfields at 24 bits", [](BITMAPINFOHEADER* h) { h->biCompression = BI_BITFIELDS; },
         DIB_RGB_COLORS},
        {"2 bits per pixel", [](BITMAPINFOHEADER* h) { h->biBitCount = 2; }, DIB_RGB_COLORS},
        {"0 bits per pixel", [](BITMAPINFOHEADER* h) { h->biBitCount = 0; }, DIB_RGB_COLORS},
        {"two planes", [](BITMAPINFOHEADER* h) { h->biPlanes = 2; }, DIB_RGB_COLORS},
        {"core header size", [](BITMAPINFOHEADER* h) { h->biSize = 12; }, DIB_RGB_COLORS},
        {"huge header size", [](BITMAPINFOHEADER* h) { h->biSize = 0x7FFFFFFF; }, DIB_RGB_COLORS},
        {"zero width", [](BITMAPINFOHEADER* h) { h->biWidth = 0; }, DIB_RGB_COLORS},
        {"negative width", [](BITMAPINFOHEADER* h) { h->biWidth = -4; }, DIB_RGB_COLORS},
        {"zero height", [](BITMAPINFOHEADER* h) { h->biHeight = 0; }, DIB_RGB_COLORS},
        {"most negative height", [](BITMAPINFOHEADER* h) { h->biHeight = INT_MIN; },
         DIB_RGB_COLORS},
        {"overflowing width", [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; }, DIB_RGB_COLORS},
        {"absurd size", [](BITMAPINFOHEADER* h) { h->biWidth = h->biHeight = 60000; },
         DIB_RGB_COLORS},
        {"unknown usage", [](BITMAPINFOHEADER*) {}, 7},
    };
    uint8_t oneByte = 0;
    HDC screen = GetDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib dib = MakeDib(4, 4, 24, BI_RGB, 0, {}, {});
        c.change(dib.MutableHeader());
        LAYER_ONLY("headers refused before their bits are read (Wine takes some of them)")
        EXPECT_EQ(CreateDIBitmap(screen, dib.Header(), CBM_INIT, &oneByte, dib.Info(), c.usage),
                  nullptr);
    }
    Dib dib = MakeDib(4, 4, 24, BI_RGB, 0, {}, {});
    EXPECT_EQ(CreateDIBitmap(screen, dib.Header(), CBM_INIT, nullptr, dib.Info(), DIB_RGB_COLORS),
              nullptr);
    EXPECT_EQ(CreateDIBitmap(screen, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
    ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, CreateCompatibleBitmapSizes) {
    HDC screen = GetDC(nullptr);
    struct Case {
        int width, height, expectedWidth, expectedHeight, bits;
    };
    for (Case c : {Case{7, 3, 7, 3, 32}, Case{0, 5, 1, 1, 1}, Case{5, 0, 1, 1, 1}}) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, c.width, c.height);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        GetObjectA(bitmap, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, c.expectedWidth);
        EXPECT_EQ(info.bmHeight, c.expectedHeight);
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        DeleteObject(bitmap);
    }
    LAYER_ONLY("a negative width is refused")
    EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(screen, 70000, 70000), nullptr);
    ReleaseDC(nullptr, screen);
}

// ---------------------------------------------------------------------------------------------
// BitBlt

// A 4x4 bitmap of the grid pixels in a memory DC.
struct GridCanvas : Canvas {
    GridCanvas() : Canvas(4, 4) {
        Dib grid = Grid4();
        StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, grid.bits.data(), grid.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
    }
};

TEST_F(Gdi, BitBltClipsOnBothSides) {
    struct Case {
        const char* name;
        int x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0},
        {"past the destination's right and bottom", 2, 2, 4, 4, 0, 0},
        {"before the destination's left and top", -1, -2, 4, 4, 0, 0},
        {"past the source's right and bottom", 0, 0, 4, 4, 2, 3},
        {"before the source's left and top", 0, 0, 4, 4, -3, -1},
        {"wholly outside", 10, 0, 4, 4, 0, 0},
    };
    GridCanvas source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas dest(4, 4);
        EXPECT_TRUE(
            BitBlt(dest.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX, c.sourceY, SRCCOPY));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
                bool copied = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height &&
                              sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_EQ(dest.At(x, y), copied ? GridAt(sx, sy) : kWhite) << x << "," << y;
            }
    }
}

TEST_F(Gdi, BitBltWithinOneBitmapHandlesOverlap) {
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        GridCanvas canvas;
        int from = direction > 0 ? 0 : 1, to = direction > 0 ? 1 : 0;
        EXPECT_TRUE(BitBlt(canvas.dc, to, to, 3, 3, canvas.dc, from, from, SRCCOPY));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                bool moved = x >= to && x < to + 3 && y >= to && y < to + 3;
                COLORREF expected = moved ? GridAt(x - to + from, y - to + from) : GridAt(x, y);
                EXPECT_EQ(canvas.At(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Gdi, BitBltRasterOperations) {
    Canvas canvas(3, 1, kRed);
    EXPECT_TRUE(BitBlt(canvas.dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_TRUE(BitBlt(canvas.dc, 1, 0, 5, 5, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(1, 0), kWhite);
    EXPECT_EQ(canvas.At(2, 0), kWhite);
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY)) << "SRCCOPY needs a source";
    LAYER_ONLY("the layer's raster operations are SRCCOPY, BLACKNESS and WHITENESS")
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 1, 1, canvas.dc, 0, 0, 0x00EE0086)) << "SRCPAINT";
    HDC screen = GetDC(nullptr);
    LAYER_ONLY("the screen DC has no pixels: nothing is drawn on it")
    EXPECT_FALSE(BitBlt(screen, 0, 0, 1, 1, canvas.dc, 0, 0, SRCCOPY));
    ReleaseDC(nullptr, screen);
}

// ---------------------------------------------------------------------------------------------
// StretchDIBits

TEST_F(Gdi, StretchDIBitsCountsBottomUpSourceRowsFromTheBottom) {
    struct Case {
        const char* name;
        bool topDown;
        int sourceY;
        int firstVisualRow;  // of the source rectangle, two rows high
    };
    const Case cases[] = {
        {"bottom-up, from the bottom row", false, 0, 2},
        {"bottom-up, one row up", false, 1, 1},
        {"bottom-up, top rows", false, 2, 0},
        {"top-down, from the top row", true, 0, 0},
        {"top-down, one row down", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib grid = Grid4();
        if (c.topDown) {  // the same picture stored top row first
            std::vector<uint8_t> flipped;
            for (int row = 3; row >= 0; row--)
                flipped.insert(flipped.end(), grid.bits.begin() + 16 * row,
                               grid.bits.begin() + 16 * row + 16);
            grid.bits = flipped;
            grid.MutableHeader()->biHeight = -4;
        }
        Canvas dest(4, 4);
        int lines = StretchDIBits(dest.dc, 1, 1, 2, 2, 1, c.sourceY, 2, 2, grid.bits.data(),
                                  grid.Info(), DIB_RGB_COLORS, SRCCOPY);
        WINE_DIFFERS_LINES EXPECT_EQ(lines, 2);
        // "The origin of a top-down DIB is the upper-left corner": Wine counts its rows from
        // the bottom as well.
        if (c.topDown && TEST_UnderWine()) {
            WINE_DIFFERS("a top-down DIB's source rows count from its top") {}
            continue;
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
                COLORREF expected = inside ? GridAt(x, c.firstVisualRow + y - 1) : kWhite;
                EXPECT_EQ(dest.At(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Gdi, StretchDIBitsStretchesShrinksAndMirrorsByNearestPixel) {
    Dib grid = Grid4();
    {
        SCOPED_TRACE("2x2 of the top left doubled");
        Canvas dest(4, 4);
        int lines = StretchDIBits(dest.dc, 0, 0, 4, 4, 0, 2, 2, 2, grid.bits.data(), grid.Info(),
                                  DIB_RGB_COLORS, SRCCOPY);
        WINE_DIFFERS_LINES EXPECT_EQ(lines, 2);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(dest.At(x, y), GridAt(x / 2, y / 2)) << x << "," << y;
    }
    {
        SCOPED_TRACE("halved: the pixel under each centre");
        Canvas dest(2, 2);
        StretchDIBits(dest.dc, 0, 0, 2, 2, 0, 0, 4, 4, grid.bits.data(), grid.Info(),
                      DIB_RGB_COLORS, SRCCOPY);
        LAYER_ONLY("a shrinking copy takes the source pixel under each centre")
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 2; x++)
                EXPECT_EQ(dest.At(x, y), GridAt(2 * x + 1, 2 * y + 1)) << x << "," << y;
    }
    {
        SCOPED_TRACE("mirrored by a negative destination width");
        Canvas dest(4, 4);
        StretchDIBits(dest.dc, 3, 0, -4, 4, 0, 0, 4, 4, grid.bits.data(), grid.Info(),
                      DIB_RGB_COLORS, SRCCOPY);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) EXPECT_EQ(dest.At(x, y), GridAt(3 - x, y)) << x << "," << y;
    }
}

TEST_F(Gdi, StretchDIBitsClipsOutOfRangeRectangles) {
    struct Case {
        const char* name;
        int destX, destY, sourceX, sourceY, size;
        int copiedLines;
    };
    // One to one, size x size; the source rectangle's rows are counted from the bottom.
    const Case cases[] = {
        {"source partly left of the picture", 0, 0, -1, 0, 4, 4},
        {"source partly above the picture", 0, 0, 0, 1, 4, 3},
        {"source partly below the picture", 0, 0, 0, -2, 4, 2},
        {"source wholly outside", 0, 0, 10, 0, 4, 0},
        {"destination partly outside", 2, -1, 0, 0, 4, 3},
        {"destination wholly outside", 4, 0, 0, 0, 4, 0},
        {"larger than both", -2, -2, -2, -3, 9, 4},
    };
    Dib grid = Grid4();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas dest(4, 4);
        int lines =
            StretchDIBits(dest.dc, c.destX, c.destY, c.size, c.size, c.sourceX, c.sourceY, c.size,
                          c.size, grid.bits.data(), grid.Info(), DIB_RGB_COLORS, SRCCOPY);
        WINE_DIFFERS_LINES EXPECT_EQ(lines, c.copiedLines);
        int top = 4 - c.sourceY - c.size;  // the source rectangle's top row in the picture
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                int sx = c.sourceX + x - c.destX, sy = top + y - c.destY;
                bool inRect =
                    x >= c.destX && x < c.destX + c.size && y >= c.destY && y < c.destY + c.size;
                bool copied = inRect && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_EQ(dest.At(x, y), copied ? GridAt(sx, sy) : kWhite) << x << "," << y;
            }
    }
}

TEST_F(Gdi, StretchDIBitsRefusesBadCallsAndLyingHeaders) {
    Dib grid = Grid4();
    Canvas dest(4, 4);
    auto call = [&](const Dib& dib, int width, int height, UINT usage, DWORD rop) {
        return StretchDIBits(dest.dc, 0, 0, width, height, 0, 0, width, height, dib.bits.data(),
                             dib.Info(), usage, rop);
    };
    EXPECT_EQ(call(grid, 0, 4, DIB_RGB_COLORS, SRCCOPY), 0);
    LAYER_ONLY("StretchDIBits copies with SRCCOPY only")
    EXPECT_EQ(call(grid, 4, 4, DIB_RGB_COLORS, BLACKNESS), 0);
    EXPECT_EQ(call(grid, 4, 4, 9, SRCCOPY), 0);
    LAYER_ONLY("extents past a million pixels are refused")
    EXPECT_EQ(call(grid, 4, 0x7FFFFFFF, DIB_RGB_COLORS, SRCCOPY), 0);
    // The bits hold 4x4 pixels; headers claiming more must not be read.
    for (LONG width : {LONG(0x7FFFFFFF), LONG(-4), LONG(70000)}) {
        Dib liar = Grid4();
        liar.MutableHeader()->biWidth = width;
        LAYER_ONLY("a header claiming more pixels than its bits hold is refused, not read")
        EXPECT_EQ(call(liar, 4, 4, DIB_RGB_COLORS, SRCCOPY), 0) << width;
    }
    Dib liar = Grid4();
    liar.MutableHeader()->biBitCount = 3;
    EXPECT_EQ(call(liar, 4, 4, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dest.dc, 0, 0, 4, 4, 0, 0, 4, 4, grid.bits.data(), nullptr,
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(dest.At(x, y), kWhite);
}

// ---------------------------------------------------------------------------------------------
// Palettes

TEST_F(Gdi, PalettesAreKeptSelectedAndRestored) {
    LOGPALETTE lp = {0x300, 1, {{200, 100, 50, 0}}};
    HPALETTE first = CreatePalette(&lp);
    lp.palPalEntry[0] = {1, 2, 3, 0};
    HPALETTE second = CreatePalette(&lp);
    ASSERT_NE(first, nullptr);
    WORD count = 0;
    EXPECT_EQ(GetObjectA(first, sizeof(count), &count), int(sizeof(count)));
    EXPECT_EQ(count, 1);
    Canvas canvas(1, 1);
    HPALETTE stock = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    EXPECT_EQ(SelectPalette(canvas.dc, first, FALSE), stock);
    EXPECT_EQ(RealizePalette(canvas.dc), 0u) << "nothing to map on a true-colour screen";
    EXPECT_EQ(SelectPalette(canvas.dc, second, TRUE), first);
    // PALETTEINDEX(0) names the selected palette's first entry.
    HBRUSH brush = CreateSolidBrush(0x01000000);
    RECT r = {0, 0, 1, 1};
    FillRect(canvas.dc, &r, brush);
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(SelectPalette(canvas.dc, stock, FALSE), second);
    FillRect(canvas.dc, &r, brush);
    EXPECT_EQ(canvas.At(0, 0), kBlack) << "DEFAULT_PALETTE's first entry";
    DeleteObject(brush);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_EQ(SelectPalette(canvas.dc, first, FALSE), nullptr) << "a deleted palette";
    // "If the function fails, the return value is GDI_ERROR."
    WINE_DIFFERS("RealizePalette of no DC returns GDI_ERROR")
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
}

TEST_F(Gdi, CreatePaletteRefusesBadRecords) {
    LOGPALETTE wrongVersion = {0x200, 1, {{0, 0, 0, 0}}};
    LOGPALETTE empty = {0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    LAYER_ONLY("a palette record of another version or without entries is refused") {
        EXPECT_EQ(CreatePalette(&wrongVersion), nullptr);
        EXPECT_EQ(CreatePalette(&empty), nullptr);
    }
}

}  // namespace

namespace {

// GetDIBits reads a bitmap as a 32-bit DIB: the header first, then the rows in the order the DIB
// asks for (bottom-up, or top-down for a negative height), from any scan line on.
TEST_F(Gdi, GetDIBitsReadsTheRowsInTheOrderAsked) {
    Canvas canvas(3, 2, kWhite);
    auto paint = [&canvas](int x, int y, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT pixel = {x, y, x + 1, y + 1};
        FillRect(canvas.dc, &pixel, brush);
        DeleteObject(brush);
    };
    paint(0, 0, kRed);   // top left
    paint(2, 1, kBlue);  // bottom right
    SelectObject(canvas.dc, canvas.previous);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    ASSERT_NE(GetDIBits(canvas.dc, canvas.bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    const uint32_t red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF;
    struct Case {
        LONG height;
        UINT start, lines;
        int copied;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {2, 0, 2, 2, {white, white, blue, red, white, white}},   // bottom row first
        {-2, 0, 2, 2, {red, white, white, white, white, blue}},  // top-down
        {2, 1, 5, 1, {red, white, white}},    // from line 1, counted from the bottom, as many as
        {-2, 1, 5, 1, {red, white, white}},   // there are, in either order
        {-2, 0, 1, 1, {white, white, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " from " + std::to_string(c.start));
        info.bmiHeader.biHeight = c.height;
        std::vector<uint32_t> pixels(6, 0x123456);
        EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, c.start, c.lines, pixels.data(), &info,
                            DIB_RGB_COLORS),
                  c.copied);
        pixels.resize(c.pixels.size());
        EXPECT_EQ(pixels, c.pixels);
    }
    // Refused: a bitmap selected into a DC, another width, another depth (Windows converts the
    // last two; it says the bitmap must not be selected, and Wine copies it all the same).
    std::vector<uint32_t> pixels(6);
    LAYER_ONLY("the layer refuses a selected bitmap and writes only its own size at 32 bits") {
        info.bmiHeader.biHeight = 2;
        SelectObject(canvas.dc, canvas.bitmap);
        EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 2, pixels.data(), &info, DIB_RGB_COLORS), 0);
        SelectObject(canvas.dc, canvas.previous);
        info.bmiHeader.biWidth = 4;
        EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 2, pixels.data(), &info, DIB_RGB_COLORS), 0);
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biBitCount = 24;
        EXPECT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 2, pixels.data(), &info, DIB_RGB_COLORS), 0);
    }
    SelectObject(canvas.dc, canvas.bitmap);  // as the canvas expects to release it
}

}  // namespace
