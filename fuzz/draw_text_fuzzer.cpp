// Text output on fuzzed text, rectangles, formats and fonts: DrawTextA's line breaks, word
// wrapping, alignment, prefixes, tabs and clipping, the underline and strike-out lines, TextOutA
// and GetTextExtentPoint32A, into a small bitmap. The promises checked: with DT_CALCRECT nothing
// is drawn; without DT_NOCLIP nothing is drawn outside the rectangle; nothing is written outside
// the bitmap (the sanitizers see that). Runs on SDL's dummy driver.
//
// Input: two bytes of format, eight of rectangle (four little-endian int16), one of font height,
// one of font style (bit 0 underline, 1 strike-out, 2 italic, 3 bold, 4 opaque background, 5 the
// origin moved, 6-7 the face), then the text. Faces are matched through the same calls as the
// menu's fonts.
#include "fuzz_support.h"

#include <cstring>
#include <vector>

static const int kWidth = 64, kHeight = 48;
static const char* const kFaces[] = {"Arial", "Times New Roman", "MS Sans Serif", "NoSuchFace"};
static const UINT kFormatBits = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                                DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_CALCRECT |
                                DT_NOPREFIX;
static const COLORREF kPaper = RGB(1, 2, 3);

static HDC FUZZ_dc;
static HBITMAP FUZZ_bitmap;
static HBRUSH FUZZ_paper;
static TEST_COUNTS FUZZ_baseline;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(true);
    FUZZ_dc = CreateCompatibleDC(nullptr);
    FUZZ_bitmap = CreateCompatibleBitmap(FUZZ_dc, kWidth, kHeight);
    FUZZ_CHECK(FUZZ_dc && FUZZ_bitmap);
    SelectObject(FUZZ_dc, FUZZ_bitmap);
    FUZZ_paper = CreateSolidBrush(kPaper);
    FUZZ_baseline = TEST_Counts();
    return 0;
}

static LONG Coordinate(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

static POINT FUZZ_origin;  // the logical point of the bitmap's first pixel

static std::vector<COLORREF> Pixels(void) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(GetPixel(FUZZ_dc, FUZZ_origin.x + x, FUZZ_origin.y + y));
    return pixels;
}

// Every pixel that changed lies inside the rectangle (logical coordinates).
static bool ChangedOnlyInside(const std::vector<COLORREF>& before, const RECT& r) {
    std::vector<COLORREF> after = Pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            LONG lx = FUZZ_origin.x + x, ly = FUZZ_origin.y + y;
            bool inside = lx >= r.left && lx < r.right && ly >= r.top && ly < r.bottom;
            if (!inside && after[size_t(y) * kWidth + x] != before[size_t(y) * kWidth + x])
                return false;
        }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    UINT format = (data[0] | (data[1] << 8)) & kFormatBits;
    RECT rect = {Coordinate(data + 2), Coordinate(data + 4), Coordinate(data + 6),
                 Coordinate(data + 8)};
    int8_t height = static_cast<int8_t>(data[10]);
    uint8_t style = data[11];
    const char* text = reinterpret_cast<const char*>(data + 12);
    int length = static_cast<int>(size - 12);

    LOGFONTA logFont = {};
    logFont.lfHeight = height;
    logFont.lfUnderline = style & 1;
    logFont.lfStrikeOut = (style >> 1) & 1;
    logFont.lfItalic = (style >> 2) & 1;
    logFont.lfWeight = style & 8 ? FW_BOLD : FW_NORMAL;
    lstrcpynA(logFont.lfFaceName, kFaces[style >> 6], LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&logFont);
    FUZZ_CHECK(font != nullptr);
    HGDIOBJ previous = SelectObject(FUZZ_dc, font);
    SetBkMode(FUZZ_dc, style & 16 ? OPAQUE : TRANSPARENT);
    SetBkColor(FUZZ_dc, RGB(200, 0, 0));
    SetTextColor(FUZZ_dc, RGB(0, 200, 0));
    // A moved origin: the rectangle is logical, the bitmap's pixel (0, 0) then stands at (-5, -7).
    FUZZ_origin = style & 32 ? POINT{-5, -7} : POINT{0, 0};
    SetWindowOrgEx(FUZZ_dc, FUZZ_origin.x, FUZZ_origin.y, nullptr);
    RECT all = {FUZZ_origin.x, FUZZ_origin.y, FUZZ_origin.x + kWidth, FUZZ_origin.y + kHeight};
    FillRect(FUZZ_dc, &all, FUZZ_paper);

    std::vector<COLORREF> before = Pixels();
    RECT box = rect;
    int result = DrawTextA(FUZZ_dc, text, length, &box, format);
    if (format & DT_CALCRECT) {
        FUZZ_CHECK(Pixels() == before);
        FUZZ_CHECK(box.left == rect.left && box.top == rect.top);
        FUZZ_CHECK(result >= 0);
    } else if (!(format & DT_NOCLIP)) {
        FUZZ_CHECK(std::memcmp(&box, &rect, sizeof box) == 0);
        FUZZ_CHECK(ChangedOnlyInside(before, rect));
    }
    TextOutA(FUZZ_dc, rect.left, rect.top, text, length);
    SIZE extent = {-1, -1};
    if (GetTextExtentPoint32A(FUZZ_dc, text, length, &extent))
        FUZZ_CHECK(extent.cx >= 0 && extent.cy >= 0);

    SetWindowOrgEx(FUZZ_dc, 0, 0, nullptr);
    SelectObject(FUZZ_dc, previous);
    DeleteObject(font);
    FUZZ_CheckCounts(FUZZ_baseline);
    return 0;
}
