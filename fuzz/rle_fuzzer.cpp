// The run-length decoder of CreateDIBitmap and StretchDIBits on fuzzed streams. The first three
// bytes choose RLE4 or RLE8 and the picture's width and height (1 to 64), the next six a source
// rectangle that StretchDIBits copies onto a 64 by 64 surface; the rest is the stream, exactly as
// long as biSizeImage says. Every pixel decoded must be a colour of the table (or, in the bitmap,
// black where the stream skips it), and the surface outside the copied rectangle must keep its
// colour. Runs on SDL's dummy driver.
#include "fuzz_support.h"

#include <cstring>
#include <vector>

constexpr int kSurface = 64;
constexpr COLORREF kUntouched = RGB(1, 2, 3);  // no colour of the table

static COLORREF TableColour(int i) { return RGB(16 * i + 8, 255 - 16 * i, 128); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(true);
    return 0;
}

static bool InTable(COLORREF colour) {
    for (int i = 0; i < 16; i++)
        if (colour == TableColour(i)) return true;
    return false;
}

// The decoded bitmap, read back through a memory DC: every pixel a colour of the table, or black
// (the new bitmap's colour) where the stream skipped it.
static void CheckBitmap(HDC screen, HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            COLORREF c = GetPixel(dc, x, y);
            FUZZ_CHECK(InTable(c) || c == RGB(0, 0, 0));
        }
    SelectObject(dc, previous);
    DeleteDC(dc);
}

// StretchDIBits of a source rectangle, one to one, onto a surface of one colour: what it copies
// comes from the table, the rest keeps the colour.
static void CheckStretch(HDC screen, const BITMAPINFO* info, const std::vector<uint8_t>& stream,
                         const uint8_t* place) {
    int x = place[0] % kSurface, y = place[1] % kSurface, width = place[2] % 70 + 1,
        height = place[3] % 70 + 1, sourceX = int8_t(place[4]), sourceY = int8_t(place[5]);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, kSurface, kSurface);
    HGDIOBJ previous = SelectObject(dc, surface);
    HBRUSH brush = CreateSolidBrush(kUntouched);
    RECT all = {0, 0, kSurface, kSurface};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    int rows = StretchDIBits(dc, x, y, width, height, sourceX, sourceY, width, height,
                             stream.data(), info, DIB_RGB_COLORS, SRCCOPY);
    FUZZ_CHECK(rows >= 0 && rows <= info->bmiHeader.biHeight);
    for (int py = 0; py < kSurface; py++)
        for (int px = 0; px < kSurface; px++) {
            COLORREF c = GetPixel(dc, px, py);
            bool inside = px >= x && px < x + width && py >= y && py < y + height;
            FUZZ_CHECK(inside ? (c == kUntouched || InTable(c)) : c == kUntouched);
        }
    SelectObject(dc, previous);
    DeleteObject(surface);
    DeleteDC(dc);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    TEST_COUNTS before = TEST_Counts();
    bool fourBits = data[0] & 1;
    // The stream in a buffer of its own length, so that a read past it is reported.
    std::vector<uint8_t> stream(data + 9, data + size);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = data[1] % 64 + 1;
    header.biHeight = data[2] % 64 + 1;
    header.biPlanes = 1;
    header.biBitCount = fourBits ? 4 : 8;
    header.biCompression = fourBits ? BI_RLE4 : BI_RLE8;
    header.biSizeImage = static_cast<DWORD>(stream.size());
    header.biClrUsed = fourBits ? 16 : 256;
    // The table repeats its 16 colours, so that every index names one of them.
    std::vector<uint8_t> info(sizeof header + 4 * header.biClrUsed);
    std::memcpy(info.data(), &header, sizeof header);
    for (DWORD i = 0; i < header.biClrUsed; i++) {
        COLORREF c = TableColour(int(i % 16));
        uint8_t quad[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        std::memcpy(&info[sizeof header + 4 * i], quad, 4);
    }
    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &bitmapInfo->bmiHeader, CBM_INIT,
                                    stream.empty() ? data : stream.data(), bitmapInfo,
                                    DIB_RGB_COLORS);
    FUZZ_CHECK((bitmap != nullptr) == !stream.empty());  // no size: nothing bounds the stream
    if (bitmap) {
        CheckBitmap(screen, bitmap, header.biWidth, header.biHeight);
        DeleteObject(bitmap);
        CheckStretch(screen, bitmapInfo, stream, data + 3);
    }
    ReleaseDC(nullptr, screen);
    FUZZ_CheckCounts(before);
    return 0;
}
