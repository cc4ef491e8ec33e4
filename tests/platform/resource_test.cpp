// The resource table made from inimenu.rc, the lookups by type and name, and the decoding of .ico
// and .cur files (including files that are cut short or lie about their contents).
#include "linux/internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The program's own table (this test links the executable's generated table).

TEST(ResourceTable, AboutBoxIsTheTemplateOfTheScript) {
    const RES_DIALOG* dialog = RES_FindDialog("AboutBox");
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "About ... ");
    EXPECT_STREQ(dialog->fontName, "System");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->x, 22);
    EXPECT_EQ(dialog->y, 17);
    EXPECT_EQ(dialog->cx, 144);
    EXPECT_EQ(dialog->cy, 75);
    EXPECT_EQ(dialog->style, DWORD(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    ASSERT_EQ(dialog->itemCount, 3);

    struct Expected {
        const char* className;
        int id, x, y, cx, cy;
        DWORD style;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const Expected items[] = {
        {"BUTTON", IDOK, 57, 52, 28, 11, child | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"STATIC", -1, 39, 15, 61, 8, child | WS_GROUP | SS_LEFT},
        {"STATIC", -1, 37, 33, 68, 8, child | WS_GROUP | SS_LEFT},
    };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE("control " + std::to_string(i + 1));
        const RES_DIALOGITEM& item = dialog->items[i];
        EXPECT_STREQ(item.className, items[i].className);
        EXPECT_EQ(item.id, items[i].id);
        EXPECT_EQ(item.x, items[i].x);
        EXPECT_EQ(item.y, items[i].y);
        EXPECT_EQ(item.cx, items[i].cx);
        EXPECT_EQ(item.cy, items[i].cy);
        EXPECT_EQ(item.style, items[i].style);
    }
    EXPECT_STREQ(dialog->items[0].text, "OK");
    EXPECT_GT(std::strlen(dialog->items[1].text), 0u);
    EXPECT_GT(std::strlen(dialog->items[2].text), 0u);
}

// A static text wraps at its control's right edge, and a line pushed below the 8 units of the
// control is cut off: each notice line must fit its width in the System font, where a dialog unit
// is a quarter of the average character width.
TEST(ResourceTable, AboutBoxTextsFitTheirControlsInTheSystemFont) {
    const RES_DIALOG* dialog = RES_FindDialog("AboutBox");
    ASSERT_NE(dialog, nullptr);
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    for (int i = 0; i < dialog->itemCount; i++) {
        const RES_DIALOGITEM& item = dialog->items[i];
        SCOPED_TRACE(item.text);
        SIZE extent;
        ASSERT_TRUE(GetTextExtentPoint32A(dc, item.text, int(std::strlen(item.text)), &extent));
        EXPECT_LE(extent.cx, item.cx * metrics.tmAveCharWidth / 4);
        EXPECT_GT(extent.cx, 0);
    }
    ReleaseDC(nullptr, dc);
}

TEST(ResourceTable, NamesMatchWithoutRegardToCaseAndNumbersByValue) {
    struct Case {
        const char* type;
        LPCSTR name;
        bool found;
    };
    const Case cases[] = {
        {"ICON", "SETUP", true},
        {"icon", "setup", true},
        {"Icon", "SeTuP", true},
        {"ICON", "SETUP ", false},
        {"ICON", "SETU", false},
        {"ICON", "", false},
        {"CURSOR", "SETUP", false},
        {"CURSOR", MAKEINTRESOURCEA(104), true},
        {"cursor", "#104", true},
        {"CURSOR", "#0104", true},
        {"CURSOR", "#104x", false},
        {"CURSOR", "#", false},
        {"CURSOR", MAKEINTRESOURCEA(105), false},
        {"ICON", MAKEINTRESOURCEA(104), false},
        {"BITMAP", "SETUP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " +
                     (IS_INTRESOURCE(c.name) ? "#" + std::to_string(uintptr_t(c.name))
                                             : "\"" + std::string(c.name) + "\""));
        EXPECT_EQ(RES_FindFile(c.type, c.name) != nullptr, c.found);
    }
    EXPECT_NE(RES_FindDialog("aboutbox"), nullptr);
    EXPECT_NE(RES_FindDialog("ABOUTBOX"), nullptr);
    EXPECT_EQ(RES_FindDialog("About"), nullptr);
    EXPECT_EQ(RES_FindDialog(MAKEINTRESOURCEA(1)), nullptr);
}

TEST(ResourceTable, SetupIconIs32By32With16Colours) {
    const RES_FILE* file = RES_FindFile("ICON", "SETUP");
    ASSERT_NE(file, nullptr);
    ASSERT_GE(file->size, 22u + 40u);
    EXPECT_EQ(file->data[8], 16);        // colours in the directory entry
    EXPECT_EQ(file->data[22 + 14], 4);   // bits per pixel of the image

    RES_IMAGE image;
    ASSERT_TRUE(RES_DecodeIconFile(file->data, file->size, false, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_FALSE(image.monochrome);
    int opaque = 0;
    for (uint32_t pixel : image.argb) opaque += (pixel >> 24) == 0xFF;
    EXPECT_GT(opaque, 200);  // a picture, not an empty mask
    EXPECT_LT(opaque, 32 * 32);
    EXPECT_FALSE(RES_DecodeIconFile(file->data, file->size, true, &image));  // not a cursor
}

TEST(ResourceTable, HandCursorIsMonochromeWithItsFingerAtTheHotSpot) {
    const RES_FILE* file = RES_FindFile("CURSOR", MAKEINTRESOURCEA(104));
    ASSERT_NE(file, nullptr);
    RES_IMAGE image;
    ASSERT_TRUE(RES_DecodeIconFile(file->data, file->size, true, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_TRUE(image.monochrome);
    EXPECT_EQ(image.hotX, 0);
    EXPECT_EQ(image.hotY, 0);
    ASSERT_EQ(image.andMask.size(), 4u * 32);
    EXPECT_EQ(image.andMask[0] & 0x80, 0);  // the pixel under the hot spot is drawn
    EXPECT_EQ(image.argb[0], 0xFF000000u);  // and black (the outline of the finger)
}

// ---------------------------------------------------------------------------------------------
// Decoding files made here.

void Put16(std::string* out, size_t at, unsigned value) {
    (*out)[at] = char(value & 0xFF);
    (*out)[at + 1] = char((value >> 8) & 0xFF);
}
void Put32(std::string* out, size_t at, uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}
void Append16(std::string* out, unsigned value) {
    out->append(2, '\0');
    Put16(out, out->size() - 2, value);
}
void Append32(std::string* out, uint32_t value) {
    out->append(4, '\0');
    Put32(out, out->size() - 4, value);
}

// One picture: colour (24 and 32 bits, 0xAARRGGBB) or palette index of each pixel, rows top-down,
// and the AND mask (1 transparent).
struct Picture {
    int width = 32;
    int height = 32;
    int bits = 4;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::function<uint32_t(int, int)> pixel = [](int, int) { return 0u; };
    std::function<bool(int, int)> transparent = [](int, int) { return false; };
    bool withMask = true;
};

std::string MakeImage(const Picture& p) {
    std::string image;
    Append32(&image, 40);
    Append32(&image, p.width);
    Append32(&image, p.height * 2);
    Append16(&image, 1);
    Append16(&image, p.bits);
    for (int i = 0; i < 4; i++) Append32(&image, 0);  // BI_RGB, size, resolution
    Append32(&image, p.bits <= 8 && p.palette.size() == (1u << p.bits) ? 0 : p.palette.size());
    Append32(&image, 0);
    for (uint32_t c : p.palette) Append32(&image, c);  // B, G, R, 0 in memory
    const size_t xorStride = (p.width * p.bits + 31) / 32 * 4;
    const size_t andStride = (p.width + 31) / 32 * 4;
    std::string xorBits(xorStride * p.height, '\0'), andBits(andStride * p.height, '\0');
    for (int y = 0; y < p.height; y++) {
        const size_t row = p.height - 1 - y;
        for (int x = 0; x < p.width; x++) {
            const uint32_t v = p.pixel(x, y);
            char* line = &xorBits[row * xorStride];
            if (p.bits <= 8) {
                const int bit = x * p.bits;
                line[bit / 8] |= char(v << (8 - p.bits - bit % 8));
            } else {
                for (int b = 0; b < p.bits / 8; b++) line[x * p.bits / 8 + b] = char(v >> (8 * b));
            }
            if (p.transparent(x, y)) andBits[row * andStride + x / 8] |= char(0x80 >> (x % 8));
        }
    }
    return image + xorBits + (p.withMask ? andBits : "");
}

struct Entry {
    std::string image;
    int width = 32, height = 32;
    unsigned field4 = 1, field6 = 4;  // planes and bit count, or a cursor's hot spot
};

std::string MakeFile(int type, const std::vector<Entry>& entries) {
    std::string file;
    Append16(&file, 0);
    Append16(&file, type);
    Append16(&file, entries.size());
    size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        file += char(e.width & 0xFF);
        file += char(e.height & 0xFF);
        file += '\0';
        file += '\0';
        Append16(&file, e.field4);
        Append16(&file, e.field6);
        Append32(&file, e.image.size());
        Append32(&file, offset);
        offset += e.image.size();
    }
    for (const Entry& e : entries) file += e.image;
    return file;
}

// Decodes from a heap copy of exactly the file's size, so that reading past it is caught.
bool Decode(const std::string& file, bool cursor, RES_IMAGE* image) {
    std::vector<unsigned char> bytes(file.begin(), file.end());
    return RES_DecodeIconFile(bytes.data(), bytes.size(), cursor, image);
}

const std::vector<uint32_t> kPalette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A 4-bit icon whose colour index is x % 16, with its top-left 4 by 4 pixels transparent.
std::string SixteenColourIcon() {
    Picture p;
    p.palette = kPalette16;
    p.pixel = [](int x, int) { return uint32_t(x % 16); };
    p.transparent = [](int x, int y) { return x < 4 && y < 4; };
    return MakeFile(1, {{MakeImage(p)}});
}

TEST(DecodeIconFile, EveryBitCountGivesItsColoursTopDown) {
    struct Case {
        int bits;
        std::vector<uint32_t> palette;
    };
    std::vector<uint32_t> grey256;
    for (uint32_t i = 0; i < 256; i++) grey256.push_back(i * 0x010101);
    const Case cases[] = {
        {1, {0x000000, 0xFFFFFF}},
        {4, kPalette16},
        {8, grey256},
        {24, {}},
        {32, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits per pixel");
        Picture p;
        p.width = 20;  // rows need padding for every bit count
        p.height = 7;
        p.bits = c.bits;
        p.palette = c.palette;
        // The expected colour of (x, y): index or colour by row, so that flipping rows shows.
        auto expected = [&](int x, int y) -> uint32_t {
            if (c.bits <= 8) return 0xFF000000u | c.palette[(x + y) % c.palette.size()];
            return 0xFF000000u | (uint32_t(y * 30) << 16) | (uint32_t(x * 10) << 8) | 0x5A;
        };
        p.pixel = [&](int x, int y) -> uint32_t {
            if (c.bits <= 8) return (x + y) % c.palette.size();
            return expected(x, y) & 0x00FFFFFF;  // no alpha: the AND mask decides
        };
        p.transparent = [](int x, int y) { return x == 19 && y == 0; };
        RES_IMAGE image;
        ASSERT_TRUE(Decode(MakeFile(1, {{MakeImage(p), 20, 7}}), false, &image));
        ASSERT_EQ(image.width, 20);
        ASSERT_EQ(image.height, 7);
        EXPECT_EQ(image.monochrome, c.bits == 1);
        for (int y = 0; y < 7; y++) {
            for (int x = 0; x < 20; x++) {
                const uint32_t want = x == 19 && y == 0 ? 0 : expected(x, y);
                ASSERT_EQ(image.argb[y * 20 + x], want) << "at " << x << "," << y;
            }
        }
        EXPECT_EQ(image.hotX, 10);  // an icon's hot spot is its centre
        EXPECT_EQ(image.hotY, 3);
    }
}

TEST(DecodeIconFile, ThirtyTwoBitAlphaWinsOverTheMask) {
    Picture p;
    p.bits = 32;
    p.pixel = [](int x, int) { return x < 16 ? 0x80112233u : 0x00445566u; };
    p.transparent = [](int, int) { return true; };  // ignored: the image has alpha
    RES_IMAGE image;
    ASSERT_TRUE(Decode(MakeFile(1, {{MakeImage(p)}}), false, &image));
    EXPECT_EQ(image.argb[0], 0x80112233u);
    EXPECT_EQ(image.argb[31], 0x00445566u);

    p.withMask = false;  // a 32-bit image may come without its mask
    ASSERT_TRUE(Decode(MakeFile(1, {{MakeImage(p)}}), false, &image));
    EXPECT_EQ(image.argb[0], 0x80112233u);
}

TEST(DecodeIconFile, MonochromeCursorKeepsTheWin32MasksAndHotSpot) {
    for (bool whiteFirst : {false, true}) {
        SCOPED_TRACE(whiteFirst ? "palette white, black" : "palette black, white");
        Picture p;
        p.bits = 1;
        p.palette = whiteFirst ? std::vector<uint32_t>{0xFFFFFF, 0x000000}
                               : std::vector<uint32_t>{0x000000, 0xFFFFFF};
        // Row 0: x 0 black, x 1 white, x 2 transparent; the rest white.
        p.pixel = [&](int x, int y) -> uint32_t {
            const bool white = !(y == 0 && (x == 0 || x == 2));
            return white != whiteFirst ? 1 : 0;
        };
        p.transparent = [](int x, int y) { return y == 0 && x == 2; };
        RES_IMAGE image;
        ASSERT_TRUE(Decode(MakeFile(2, {{MakeImage(p), 32, 32, 5, 9}}), true, &image));
        EXPECT_TRUE(image.monochrome);
        EXPECT_EQ(image.hotX, 5);
        EXPECT_EQ(image.hotY, 9);
        ASSERT_EQ(image.andMask.size(), 128u);
        ASSERT_EQ(image.xorMask.size(), 128u);
        EXPECT_EQ(image.andMask[0] & 0xE0, 0x20);  // only x 2 of the top row is masked
        EXPECT_EQ(image.xorMask[0] & 0xE0, 0x40);  // x 1 is white
        EXPECT_EQ(image.xorMask[4], 0xFF);         // the second row is white
        EXPECT_EQ(image.argb[0], 0xFF000000u);
        EXPECT_EQ(image.argb[1], 0xFFFFFFFFu);
        EXPECT_EQ(image.argb[2], 0u);
    }
}

TEST(DecodeIconFile, HotSpotOutsideTheImageMovesToItsEdge) {
    Picture p;
    p.bits = 1;
    p.palette = {0x000000, 0xFFFFFF};
    RES_IMAGE image;
    ASSERT_TRUE(Decode(MakeFile(2, {{MakeImage(p), 32, 32, 40, 0xFFFF}}), true, &image));
    EXPECT_EQ(image.hotX, 31);
    EXPECT_EQ(image.hotY, 31);
}

TEST(DecodeIconFile, ChoosesThe32By32ImageWithTheMostColours) {
    auto solid = [](int width, int bits, uint32_t index) {
        Picture p;
        p.width = p.height = width;
        p.bits = bits;
        p.palette = bits == 4 ? kPalette16 : std::vector<uint32_t>(256, 0x00FF00);
        p.pixel = [index](int, int) { return index; };
        return Entry{MakeImage(p), width, width, 1, unsigned(bits)};
    };
    RES_IMAGE image;
    ASSERT_TRUE(Decode(MakeFile(1, {solid(16, 4, 9), solid(32, 4, 12), solid(48, 8, 3)}),
                       false, &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.argb[0], 0xFF0000FFu);  // blue, index 12 of the 4-bit image

    ASSERT_TRUE(Decode(MakeFile(1, {solid(32, 4, 9), solid(32, 8, 3)}), false, &image));
    EXPECT_EQ(image.argb[0], 0xFF00FF00u);  // the 8-bit one

    ASSERT_TRUE(Decode(MakeFile(1, {solid(16, 4, 9), solid(48, 4, 12)}), false, &image));
    EXPECT_EQ(image.width, 16);  // no 32 by 32 image: the first

    Entry png{std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')};
    ASSERT_TRUE(Decode(MakeFile(1, {png, solid(16, 4, 9)}), false, &image));
    EXPECT_EQ(image.width, 16);  // the PNG image is passed over
    EXPECT_FALSE(Decode(MakeFile(1, {png}), false, &image));
}

TEST(DecodeIconFile, EveryShortenedFileIsRefused) {
    const std::string file = SixteenColourIcon();
    RES_IMAGE image;
    ASSERT_TRUE(Decode(file, false, &image));
    for (size_t length = 0; length < file.size(); length++) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        ASSERT_FALSE(Decode(file.substr(0, length), false, &image));
    }
}

TEST(DecodeIconFile, MalformedFilesAreRefused) {
    // Offsets: directory 0, entry 6 (size at 14, offset at 18), image header 22.
    struct Case {
        const char* what;
        std::function<void(std::string*)> spoil;
    };
    const Case cases[] = {
        {"reserved word set", [](std::string* f) { Put16(f, 0, 1); }},
        {"type 3", [](std::string* f) { Put16(f, 2, 3); }},
        {"no images", [](std::string* f) { Put16(f, 4, 0); }},
        {"more entries than the file holds", [](std::string* f) { Put16(f, 4, 100); }},
        {"image offset past the end", [](std::string* f) { Put32(f, 18, f->size() + 1); }},
        {"image size past the end", [](std::string* f) { Put32(f, 14, f->size()); }},
        {"offset and size wrapping around",
         [](std::string* f) { Put32(f, 18, 0xFFFFFFF0u); Put32(f, 14, 0x20); }},
        {"header size below 40", [](std::string* f) { Put32(f, 22, 12); }},
        {"header size past the image", [](std::string* f) { Put32(f, 22, 0x10000); }},
        {"width 0", [](std::string* f) { Put32(f, 26, 0); }},
        {"width 100000", [](std::string* f) { Put32(f, 26, 100000); }},
        {"negative height", [](std::string* f) { Put32(f, 30, uint32_t(-64)); }},
        {"odd height", [](std::string* f) { Put32(f, 30, 63); }},
        {"height larger than the data", [](std::string* f) { Put32(f, 30, 128); }},
        {"two planes", [](std::string* f) { Put16(f, 34, 2); }},
        {"16 bits per pixel", [](std::string* f) { Put16(f, 36, 16); }},
        {"0 bits per pixel", [](std::string* f) { Put16(f, 36, 0); }},
        {"run-length compressed", [](std::string* f) { Put32(f, 38, BI_RLE4); }},
        {"bit fields", [](std::string* f) { Put32(f, 38, BI_BITFIELDS); }},
        {"17 colours for 4 bits", [](std::string* f) { Put32(f, 54, 17); }},
        {"huge colour count", [](std::string* f) { Put32(f, 54, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = SixteenColourIcon();
        c.spoil(&file);
        RES_IMAGE image;
        EXPECT_FALSE(Decode(file, false, &image));
    }
    RES_IMAGE image;
    EXPECT_FALSE(RES_DecodeIconFile(nullptr, 100, false, &image));
}

TEST(DecodeIconFile, ShortColourTableStillDecodes) {
    Picture p;
    p.palette = {0x000000, 0xFF0000, 0x00FF00};  // biClrUsed 3 of 16
    p.pixel = [](int x, int) { return uint32_t(x % 4); };  // index 3 is past the table
    RES_IMAGE image;
    ASSERT_TRUE(Decode(MakeFile(1, {{MakeImage(p)}}), false, &image));
    EXPECT_EQ(image.argb[1], 0xFFFF0000u);
    EXPECT_EQ(image.argb[2], 0xFF00FF00u);
    EXPECT_EQ(image.argb[3], 0xFF000000u);
}

}  // namespace
