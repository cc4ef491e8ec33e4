// Run-length encoded pictures where the stream sets no pixel (a delta, an end of line or of the
// picture before the row or the picture is full), the same test on both implementations:
// StretchDIBits leaves the destination's pixels there as they were, and CreateDIBitmap's new
// bitmap, black before the picture is put into it, keeps them black. Neither shows colour 0.
#include "win32_test.h"

#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);
constexpr int kWidth = 8, kHeight = 4;

// An 8 by 4 BI_RLE8 picture, bottom row first, whose colour 0 is green: the bottom row sets three
// pixels and ends; the next sets two, then a delta moves 3 right and 1 up, where three more are
// set before the line ends; the top row is cut off by the end of the picture.
const unsigned char kStream[] = {
    0x03, 0x01, 0x00, 0x00,              // row 0: 3 x blue, end of line
    0x02, 0x02, 0x00, 0x02, 0x03, 0x01,  // row 1: 2 x white, delta (+3, +1)
    0x03, 0x01, 0x00, 0x00,              // row 2 from x 5: 3 x blue, end of line
    0x00, 0x01,                          // end of picture: row 3 is never reached
};

// What the stream sets, top row first: 0 green (never), 1 blue, 2 white, -1 not set.
const int kSet[kHeight][kWidth] = {
    {-1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, 1, 1, 1},
    {2, 2, -1, -1, -1, -1, -1, -1},
    {1, 1, 1, -1, -1, -1, -1, -1},
};

struct Picture {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[3]{};
};

Picture MakePicture() {
    Picture p;
    p.header.biSize = sizeof(BITMAPINFOHEADER);
    p.header.biWidth = kWidth;
    p.header.biHeight = kHeight;
    p.header.biPlanes = 1;
    p.header.biBitCount = 8;
    p.header.biCompression = BI_RLE8;
    p.header.biSizeImage = sizeof kStream;
    p.header.biClrUsed = 3;
    p.colours[0] = {0, 255, 0, 0};    // green (blue, green, red order)
    p.colours[1] = {255, 0, 0, 0};    // blue
    p.colours[2] = {255, 255, 255, 0};
    return p;
}

COLORREF Expected(int x, int y, COLORREF unset) {
    switch (kSet[y][x]) {
    case 1: return kBlue;
    case 2: return kWhite;
    default: return unset;
    }
}

// A memory DC with a screen-compatible bitmap, filled with one colour.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    explicit Surface(COLORREF fill) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Surface() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void ExpectPixels(HDC dc, COLORREF unset) {
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            EXPECT_EQ(GetPixel(dc, x, y), Expected(x, y, unset)) << "pixel " << x << "," << y;
}

class RunLength : public Win32Test {};

TEST_F(RunLength, StretchDIBitsLeavesThePixelsTheStreamSkips) {
    Picture picture = MakePicture();
    Surface surface(kRed);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&picture);
    EXPECT_EQ(StretchDIBits(surface.dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, kStream, info,
                            DIB_RGB_COLORS, SRCCOPY),
              kHeight);
    ExpectPixels(surface.dc, kRed);
}

TEST_F(RunLength, CreateDIBitmapLeavesThePixelsTheStreamSkipsBlack) {
    Picture picture = MakePicture();
    Surface surface(kRed);
    HBITMAP held = CreateDIBitmap(surface.dc, &picture.header, CBM_INIT, kStream,
                                  reinterpret_cast<const BITMAPINFO*>(&picture), DIB_RGB_COLORS);
    ASSERT_NE(held, nullptr);
    HDC memory = CreateCompatibleDC(surface.dc);
    HGDIOBJ previous = SelectObject(memory, held);
    ExpectPixels(memory, kBlack);
    // Copied onto the window as the screen is, the held picture shows black there too.
    BitBlt(surface.dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    ExpectPixels(surface.dc, kBlack);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(held);
}

}  // namespace
