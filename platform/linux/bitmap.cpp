// Device-dependent bitmaps (32 bits per pixel, like every surface of the layer), device-
// independent bitmaps as the program hands them over (a header, a colour table and rows of
// pixels, or a run-length encoded stream of 8 or 4 bits per pixel), and the block transfers
// between them.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Sizes beyond these are taken for a lying header rather than a picture: no address is computed
// from them and no surface of that size is made.
constexpr int64_t BMP_MAX_SIDE = 65535;
constexpr int64_t BMP_MAX_PIXELS = int64_t(1) << 26;
// Stretching extents beyond this fail, which keeps the coordinate arithmetic exact in 64 bits.
constexpr int64_t BMP_MAX_EXTENT = int64_t(1) << 20;

// A device-independent bitmap checked and ready to be read row by row.
struct BMP_SOURCE {
    int width = 0;
    int height = 0;  // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    size_t stride = 0;  // bytes per row, padded to 4
    const uint8_t* bits = nullptr;
    uint32_t colours[256] = {};  // the colour table as pixels; entries past colourCount are black
    int colourCount = 0;
    uint32_t masks[3] = {};  // red, green, blue for 16 and 32 bits per pixel
    std::vector<uint8_t> decoded;  // the colour indices of a run-length encoded picture
};

static uint32_t BMP_ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

static bool BMP_KnownHeaderSize(DWORD size) {
    // BITMAPINFOHEADER, the two undocumented intermediate forms, BITMAPV4HEADER, BITMAPV5HEADER
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The colour table of an indexed DIB: RGBQUADs, or with DIB_PAL_COLORS indices into the DC's
// palette. biClrUsed 0 means the full 2^n entries; more than 2^n are not read.
static void BMP_ReadColours(const BITMAPINFO* info, UINT usage, DCOBJ* dc, BMP_SOURCE* source) {
    const BITMAPINFOHEADER& header = info->bmiHeader;
    int maxColours = 1 << source->bitCount;
    int count = header.biClrUsed == 0 || header.biClrUsed > DWORD(maxColours)
                    ? maxColours
                    : int(header.biClrUsed);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + header.biSize;
    const PALETTEENTRY* palette = nullptr;
    size_t paletteSize = 0;
    if (usage == DIB_PAL_COLORS) {
        PALETTEOBJ* object =
            dc ? dc->palette : reinterpret_cast<PALETTEOBJ*>(GetStockObject(DEFAULT_PALETTE));
        palette = object->entries.data();
        paletteSize = object->entries.size();
    }
    for (int i = 0; i < count; i++) {
        if (usage == DIB_RGB_COLORS) {
            const uint8_t* quad = table + 4 * i;
            source->colours[i] = (uint32_t(quad[2]) << 16) | (uint32_t(quad[1]) << 8) | quad[0];
            continue;
        }
        WORD index = WORD(table[2 * i] | (table[2 * i + 1] << 8));
        if (index < paletteSize) {
            const PALETTEENTRY& entry = palette[index];
            source->colours[i] =
                (uint32_t(entry.peRed) << 16) | (uint32_t(entry.peGreen) << 8) | entry.peBlue;
        }
    }
    source->colourCount = count;
}

// ---------------------------------------------------------------------------------------------
// Run-length encoded pictures (BI_RLE8, BI_RLE4)

// Where the decoder stands: x in the row, the row counted from the bottom (the stream's order).
struct BMP_RLE {
    const uint8_t* data;
    size_t size, next;  // the stream, its length in bytes, the next byte to read
    bool fourBits;
    int width, height;
    uint8_t* out;  // width * height indices, bottom row first
    int x = 0, y = 0;
};

// Pixel k of a run: the byte itself at 8 bits; at 4 bits its high and low halves in turn.
static uint8_t BMP_RlePixel(const BMP_RLE& rle, uint8_t byte, int k) {
    if (!rle.fourBits) return byte;
    return (k & 1) ? byte & 0x0F : byte >> 4;
}

// Writes count pixels from the current position, each from pixel(k), dropping those past the
// right edge; the position moves on by count, held at the edge.
template <typename Pixel>
static void BMP_RleWrite(BMP_RLE* rle, int count, Pixel pixel) {
    uint8_t* row = rle->out + size_t(rle->y) * rle->width;
    int inside = std::min(count, rle->width - rle->x);
    for (int k = 0; k < inside; k++) row[rle->x + k] = pixel(k);
    rle->x = std::min(rle->x + count, rle->width);
}

// An absolute run of count pixels, padded to a whole number of 16-bit words. False when the data
// ends inside its pixels, which ends the picture there (a missing pad byte at the very end does
// not).
static bool BMP_RleAbsolute(BMP_RLE* rle, int count) {
    size_t bytes = rle->fourBits ? size_t(count + 1) / 2 : size_t(count);
    if (bytes > rle->size - rle->next) return false;
    const uint8_t* pixels = rle->data + rle->next;
    BMP_RleWrite(rle, count, [&](int k) {
        return BMP_RlePixel(*rle, pixels[rle->fourBits ? k / 2 : k], rle->fourBits ? k : 0);
    });
    rle->next = std::min(rle->size, rle->next + bytes + (bytes & 1));
    return true;
}

// Decodes a BI_RLE8 or BI_RLE4 stream as Windows reads it: encoded runs (a count and a colour, at
// 4 bits two colours in turn), absolute runs, end of line, delta (right and up) and end of
// picture. Pixels past the right edge are dropped, and a line or delta that leaves the top ends
// the picture, so nothing is written outside it. The stream ends where its data ends, as at an end
// of picture: what was decoded stays and the rest keeps colour index 0, as every pixel the stream
// never sets does; a record that the data does not hold whole is not used.
static void BMP_DecodeRle(BMP_RLE* rle) {
    while (rle->y < rle->height && rle->size - rle->next >= 2) {
        uint8_t count = rle->data[rle->next], value = rle->data[rle->next + 1];
        rle->next += 2;
        if (count > 0) {
            BMP_RleWrite(rle, count, [&](int k) { return BMP_RlePixel(*rle, value, k); });
            continue;
        }
        if (value == 0) {  // end of line
            rle->x = 0;
            rle->y++;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            if (rle->size - rle->next < 2) return;
            rle->x = std::min(rle->x + rle->data[rle->next], rle->width);
            rle->y += rle->data[rle->next + 1];
            rle->next += 2;
        } else if (!BMP_RleAbsolute(rle, value)) {
            return;
        }
    }
}

// Decodes the stream of a run-length encoded DIB (biSizeImage bytes) into 8-bit colour indices,
// bottom row first, which the source then reads as an uncompressed 8-bit picture. False when
// memory for the indices runs out.
static bool BMP_OpenRle(const BITMAPINFOHEADER& header, BMP_SOURCE* source) {
    try {
        source->decoded.assign(size_t(source->width) * source->height, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    BMP_RLE rle{source->bits, header.biSizeImage, 0, header.biCompression == BI_RLE4,
                source->width, source->height, source->decoded.data()};
    BMP_DecodeRle(&rle);
    source->bits = source->decoded.data();
    source->bitCount = 8;
    source->stride = size_t(source->width);
    return true;
}

// Checks a DIB's header the way Win32 accepts it: a known header size, one plane, 1, 4, 8, 16,
// 24 or 32 bits per pixel, BI_RGB (or BI_BITFIELDS at 16 and 32, BI_RLE8 at 8 and BI_RLE4 at 4),
// a sane size, a known usage. A run-length encoded picture is bottom-up, as Win32 requires, and
// biSizeImage gives the length of its stream: without it there is no bound on the reading, and
// the call fails.
static bool BMP_Open(const BITMAPINFO* info, const void* bits, UINT usage, DCOBJ* dc,
                     BMP_SOURCE* source) {
    if (!info || !bits || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (!BMP_KnownHeaderSize(header.biSize) || header.biPlanes != 1) return false;
    int64_t width = header.biWidth, height = header.biHeight;
    int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > BMP_MAX_SIDE || rows > BMP_MAX_SIDE) return false;
    int bitCount = header.biBitCount;
    bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
    bool direct = bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (!indexed && !direct) return false;
    bool bitfields = header.biCompression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32);
    bool rle = (header.biCompression == BI_RLE8 && bitCount == 8) ||
               (header.biCompression == BI_RLE4 && bitCount == 4);
    if (header.biCompression != BI_RGB && !bitfields && !rle) return false;
    if (rle && (height < 0 || header.biSizeImage == 0 || width * rows > BMP_MAX_PIXELS))
        return false;
    source->width = int(width);
    source->height = int(rows);
    source->bottomUp = height > 0;
    source->bitCount = bitCount;
    source->stride = size_t((width * bitCount + 31) / 32 * 4);
    source->bits = static_cast<const uint8_t*>(bits);
    if (indexed) BMP_ReadColours(info, usage, dc, source);
    if (rle) return BMP_OpenRle(header, source);
    const uint8_t* maskBytes = reinterpret_cast<const uint8_t*>(info) + 40;
    if (bitfields) {
        for (int i = 0; i < 3; i++) source->masks[i] = BMP_ReadLE32(maskBytes + 4 * i);
    } else if (bitCount == 16) {
        source->masks[0] = 0x7C00, source->masks[1] = 0x03E0, source->masks[2] = 0x001F;
    } else {
        source->masks[0] = 0xFF0000, source->masks[1] = 0x00FF00, source->masks[2] = 0x0000FF;
    }
    return true;
}

// One channel of a bit-field pixel widened (or cut) to 8 bits, the top bits repeated below.
static uint32_t BMP_Channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    int bits = __builtin_popcount(mask >> shift);
    uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    uint32_t result = 0;
    for (int filled = 0; filled < 8; filled += bits) result = (result << bits) | v;
    return (result >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
}

static uint32_t BMP_Masked(const BMP_SOURCE& source, uint32_t value) {
    return (BMP_Channel(value, source.masks[0]) << 16) |
           (BMP_Channel(value, source.masks[1]) << 8) | BMP_Channel(value, source.masks[2]);
}

// Decodes the pixels [first, first + count) of storage row `row` (0 is the first row in memory)
// as 0x00RRGGBB into out. Indices past the colour table give black (its entries there are 0).
// One loop per format: this runs for every pixel of every picture shown.
static void BMP_DecodeRow(const BMP_SOURCE& source, int row, int first, int count,
                          uint32_t* out) {
    const uint8_t* p = source.bits + size_t(row) * source.stride;
    const uint32_t* colours = source.colours;
    int end = first + count;
    switch (source.bitCount) {
    case 1:
        for (int x = first; x < end; x++) *out++ = colours[(p[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = first; x < end; x++)
            *out++ = colours[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
        break;
    case 8:
        for (int x = first; x < end; x++) *out++ = colours[p[x]];
        break;
    case 16:
        for (int x = first; x < end; x++)
            *out++ = BMP_Masked(source, uint32_t(p[2 * x] | (p[2 * x + 1] << 8)));
        break;
    case 24:
        for (int x = first; x < end; x++)
            *out++ = (uint32_t(p[3 * x + 2]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x];
        break;
    default:
        for (int x = first; x < end; x++) *out++ = BMP_Masked(source, BMP_ReadLE32(p + 4 * x));
        break;
    }
}

// A new bitmap of w by h black pixels, or null when the size is absurd or memory runs out.
static BITMAPOBJ* BMP_Create(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE ||
        width * height > BMP_MAX_PIXELS)
        return nullptr;
    auto* bitmap = new (std::nothrow) BITMAPOBJ;
    if (!bitmap) return nullptr;
    try {
        bitmap->pixels.assign(size_t(width * height), 0x000000);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = int(width);
    bitmap->height = int(height);
    OBJ_Register(&bitmap->hdr, OBJ_BITMAP);
    return bitmap;
}

// CreateCompatibleBitmap: a 32-bit bitmap of black pixels. A zero width or height gives a 1x1
// monochrome bitmap as in Win32; a negative or absurd size gives null. Knowingly differs: a
// memory DC that holds its monochrome default bitmap still gets a colour bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!DC_FromHandle(dc) || width < 0 || height < 0) return nullptr;
    bool empty = width == 0 || height == 0;
    BITMAPOBJ* bitmap = BMP_Create(empty ? 1 : width, empty ? 1 : height);
    if (bitmap && empty) bitmap->bitsPixel = 1;
    return reinterpret_cast<HBITMAP>(bitmap);
}

// CreateDIBitmap: a bitmap of the header's width and height; with CBM_INIT filled from the bits
// as `info` describes them (1, 4, 8, 16, 24, 32 bits per pixel, bottom-up or top-down, rows padded
// to 4 bytes; or an RLE8 or RLE4 stream, BMP_DecodeRle). Null when the header or the format is
// refused or the size is absurd.
HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                              const BITMAPINFO* info, UINT usage) {
    DCOBJ* model = dc ? DC_FromHandle(dc) : nullptr;
    if ((dc && !model) || !header || header->biSize < 40) return nullptr;
    int64_t height = header->biHeight;
    BMP_SOURCE source;
    if ((init & CBM_INIT) && !BMP_Open(info, bits, usage, model, &source)) return nullptr;
    BITMAPOBJ* bitmap = BMP_Create(header->biWidth, height < 0 ? -height : height);
    if (!bitmap || !(init & CBM_INIT)) return reinterpret_cast<HBITMAP>(bitmap);
    int rows = std::min(bitmap->height, source.height);
    int columns = std::min(bitmap->width, source.width);
    for (int y = 0; y < rows; y++) {
        BMP_DecodeRow(source, source.bottomUp ? source.height - 1 - y : y, 0, columns,
                      bitmap->pixels.data() + size_t(y) * bitmap->width);
    }
    return reinterpret_cast<HBITMAP>(bitmap);
}

// The span [first, last) of offsets i in [0, count) for which both start + i and other + i fall
// inside [0, limit) and [0, otherLimit).
static void BMP_ClipSpan(int64_t start, int64_t limit, int64_t other, int64_t otherLimit,
                         int64_t count, int64_t* first, int64_t* last) {
    *first = std::max<int64_t>({0, -start, -other});
    *last = std::min<int64_t>({count, limit - start, otherLimit - other});
}

static BOOL BMP_Fill(DCOBJ* dest, const SURFACE& surface, int64_t x, int64_t y, int64_t width,
                     int64_t height, uint32_t pixel) {
    int64_t x0, x1, y0, y1;
    BMP_ClipSpan(x, surface.width, x, surface.width, width, &x0, &x1);
    BMP_ClipSpan(y, surface.height, y, surface.height, height, &y0, &y1);
    for (int64_t row = y0; row < y1; row++)
        std::fill_n(surface.pixels + (y + row) * surface.width + x + x0, x1 - x0, pixel);
    if (x0 < x1 && y0 < y1)
        DC_Touched(dest, RECT{LONG(x + x0), LONG(y + y0), LONG(x + x1), LONG(y + y1)});
    return TRUE;
}

// BitBlt: SRCCOPY, BLACKNESS and WHITENESS (other raster operations fail). Both rectangles are
// clipped to their surfaces, a pixel being copied only where source and destination both exist;
// source and destination may overlap in one bitmap. Drawing on the screen DC fails.
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
    DCOBJ* target = DC_FromHandle(dest);
    SURFACE to;
    if (!target || !DC_Surface(target, &to)) return FALSE;
    int64_t dx = int64_t(x) - target->windowOrigin.x, dy = int64_t(y) - target->windowOrigin.y;
    if (width <= 0 || height <= 0) return TRUE;
    if (rop == BLACKNESS || rop == WHITENESS)
        return BMP_Fill(target, to, dx, dy, width, height, rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
    DCOBJ* origin = DC_FromHandle(source);
    SURFACE from;
    if (rop != SRCCOPY || !origin || !DC_Surface(origin, &from)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t sx = int64_t(sourceX) - origin->windowOrigin.x;
    int64_t sy = int64_t(sourceY) - origin->windowOrigin.y;
    int64_t x0, x1, y0, y1;
    BMP_ClipSpan(dx, to.width, sx, from.width, width, &x0, &x1);
    BMP_ClipSpan(dy, to.height, sy, from.height, height, &y0, &y1);
    if (x0 >= x1 || y0 >= y1) return TRUE;
    bool upward = to.pixels == from.pixels && dy > sy;  // copy the last row first
    for (int64_t i = 0; i < y1 - y0; i++) {
        int64_t row = upward ? y1 - 1 - i : y0 + i;
        std::memmove(to.pixels + (dy + row) * to.width + dx + x0,
                     from.pixels + (sy + row) * from.width + sx + x0,
                     size_t(x1 - x0) * sizeof(uint32_t));
    }
    DC_Touched(target, RECT{LONG(dx + x0), LONG(dy + y0), LONG(dx + x1), LONG(dy + y1)});
    return TRUE;
}

// Floor of a / b for b > 0.
static int64_t BMP_FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The source coordinate of destination pixel d when the destination edges d0, d1 map onto the
// source edges s0, s1 (nearest neighbour at the pixel's centre; reversed edges mirror).
static int64_t BMP_MapPixel(int64_t d, int64_t d0, int64_t d1, int64_t s0, int64_t s1) {
    int64_t numerator = (2 * (d - d0) + 1) * (s1 - s0);
    int64_t denominator = 2 * (d1 - d0);
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    return s0 + BMP_FloorDiv(numerator, denominator);
}

// One horizontal mapping of a stretch: destination columns [left, right) and, for each, its
// source column (-1 when outside the picture). A one-to-one copy keeps only the offset.
struct BMP_COLUMNS {
    int64_t left = 0, right = 0;
    bool oneToOne = false;
    int64_t offset = 0;  // source column = destination column - offset, when one to one
    std::vector<int64_t> source;
};

// Writes destination row `out` from source storage row `row`; returns the columns written. A
// one-to-one copy decodes the columns it needs straight into the row; a stretch picks its
// columns from the whole decoded row in `line`, decoded again only for a new row.
static void BMP_StretchRow(const BMP_COLUMNS& columns, const BMP_SOURCE& source, int row,
                           bool newRow, std::vector<uint32_t>* line, uint32_t* out,
                           int64_t* first, int64_t* last) {
    if (columns.oneToOne) {
        *first = std::max(columns.left, columns.offset);
        *last = std::min(columns.right, columns.offset + source.width);
        if (*first < *last)
            BMP_DecodeRow(source, row, int(*first - columns.offset), int(*last - *first),
                          out + *first);
        return;
    }
    int lineWidth = source.width;
    if (newRow) {
        line->resize(size_t(lineWidth));
        BMP_DecodeRow(source, row, 0, lineWidth, line->data());
    }
    *first = columns.right, *last = columns.left;
    for (int64_t x = columns.left; x < columns.right; x++) {
        int64_t column = columns.source[x - columns.left];
        if (column < 0 || column >= lineWidth) continue;
        out[x] = (*line)[column];
        *first = std::min(*first, x);
        *last = x + 1;
    }
}

// StretchDIBits: copies the source rectangle of a DIB onto the destination rectangle, one to one
// or stretched (nearest neighbour; opposite signs of the extents mirror). A run-length encoded
// DIB is decoded as CreateDIBitmap decodes it; the pixels its stream never sets are copied as
// colour index 0 like the others. For a bottom-up DIB,
// sourceY counts rows from the bottom of the picture, as in Win32. Only pixels whose source lies
// inside the picture and whose destination lies on the surface are touched. Returns the number
// of source scan lines copied, 0 when none is or the call fails (SRCCOPY only).
int WINAPI StretchDIBits(HDC dc, int destX, int destY, int destWidth, int destHeight, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, LPCVOID bits,
                         const BITMAPINFO* info, UINT usage, DWORD rop) {
    DCOBJ* target = DC_FromHandle(dc);
    SURFACE to;
    BMP_SOURCE source;
    if (!target || !DC_Surface(target, &to) || rop != SRCCOPY ||
        !BMP_Open(info, bits, usage, target, &source))
        return 0;
    for (int64_t extent : {destWidth, destHeight, sourceWidth, sourceHeight})
        if (extent == 0 || extent > BMP_MAX_EXTENT || extent < -BMP_MAX_EXTENT) return 0;
    // Edges: destination in device pixels, source in pixels from the picture's top left. A
    // negative extent reaches back from its start pixel, which it includes (x + w - 1 with -w
    // mirrors [x, x + w)).
    int64_t dx0 = int64_t(destX) - target->windowOrigin.x + (destWidth < 0), dx1 = dx0 + destWidth;
    int64_t dy0 = int64_t(destY) - target->windowOrigin.y + (destHeight < 0),
            dy1 = dy0 + destHeight;
    int64_t sx0 = int64_t(sourceX) + (sourceWidth < 0), sx1 = sx0 + sourceWidth;
    int64_t sy = int64_t(sourceY) + (sourceHeight < 0);
    int64_t sy0 = source.bottomUp ? source.height - sy - sourceHeight : sy,
            sy1 = sy0 + sourceHeight;
    BMP_COLUMNS columns;
    columns.left = std::max<int64_t>(std::min(dx0, dx1), 0);
    columns.right = std::min<int64_t>(std::max(dx0, dx1), to.width);
    int64_t top = std::max<int64_t>(std::min(dy0, dy1), 0);
    int64_t bottom = std::min<int64_t>(std::max(dy0, dy1), to.height);
    if (columns.left >= columns.right || top >= bottom) return 0;
    columns.oneToOne = destWidth == sourceWidth && destWidth > 0;
    columns.offset = dx0 - sx0;
    if (!columns.oneToOne)
        for (int64_t x = columns.left; x < columns.right; x++)
            columns.source.push_back(BMP_MapPixel(x, dx0, dx1, sx0, sx1));
    std::vector<uint32_t> line;
    int64_t lastRow = -1, copied = 0;
    RECT changed = {LONG(columns.right), LONG(bottom), LONG(columns.left), LONG(top)};
    for (int64_t y = top; y < bottom; y++) {
        int64_t row = BMP_MapPixel(y, dy0, dy1, sy0, sy1);
        if (row < 0 || row >= source.height) continue;
        bool newRow = row != lastRow;
        copied += newRow;
        lastRow = row;
        int64_t first, last;
        BMP_StretchRow(columns, source, int(source.bottomUp ? source.height - 1 - row : row),
                       newRow, &line, to.pixels + y * to.width, &first, &last);
        if (first >= last) return 0;  // every row maps to the same columns: nothing inside
        changed = {std::min(changed.left, LONG(first)), std::min(changed.top, LONG(y)),
                   std::max(changed.right, LONG(last)), LONG(y + 1)};
    }
    if (changed.left >= changed.right) return 0;
    DC_Touched(target, changed);
    return int(copied);
}
