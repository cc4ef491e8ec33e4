// Device-dependent bitmaps (32 bits per pixel, like every surface of the layer), device-
// independent bitmaps as the program hands them over (a header, a colour table and rows of
// pixels, or a run-length encoded stream of 8 or 4 bits per pixel), and the block transfers
// between them.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// The decoded form of a pixel that a run-length encoded stream skips (a delta, an end of line or of
// the picture before the row or the picture is full): no colour, so that a copy leaves the pixel
// under it as it was. Pixels of the layer are 0x00RRGGBB, so this is none of them.
constexpr uint32_t BMP_UNSET = 0xFF000000;

// Sizes beyond these are taken for a lying header rather than a picture: no address is computed
// from them and no surface of that size is made.
constexpr int64_t BMP_MAX_SIDE = 65535;
constexpr int64_t BMP_MAX_PIXELS = int64_t(1) << 26;
// Stretching extents beyond this fail, which keeps the coordinate arithmetic exact in 64 bits.
constexpr int64_t BMP_MAX_EXTENT = int64_t(1) << 20;

// Where the decoder of a run-length encoded picture stands: x in the row, the row counted from the
// bottom (the stream's order).
struct BMP_RLE {
    const uint8_t* data = nullptr;
    size_t size = 0, next = 0;  // the stream, its length in bytes, the next byte to read
    bool fourBits = false;
    int width = 0, height = 0;
    uint8_t* out = nullptr;  // width * height indices, bottom row first
    uint8_t* set = nullptr;  // one bit per index, set where the stream has written it
    int x = 0, y = 0;
    bool ended = false;  // end of picture, or of the data
};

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
    // A run-length encoded picture: its colour indices, bottom row first, decoded as far up as a
    // row has been read (BMP_RleReach), so that copying a part of the picture decodes the stream
    // only up to that part's top. The whole picture's room is reserved when it is opened.
    bool runLength = false;
    mutable std::vector<uint8_t> decoded;
    mutable std::vector<uint8_t> decodedSet;  // BMP_RLE's set bits
    mutable BMP_RLE rle;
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

// Pixel k of a run: the byte itself at 8 bits; at 4 bits its high and low halves in turn.
static uint8_t BMP_RlePixel(const BMP_RLE& rle, uint8_t byte, int k) {
    if (!rle.fourBits) return byte;
    return (k & 1) ? byte & 0x0F : byte >> 4;
}

// Writes count pixels from the current position, each from pixel(k), dropping those past the
// right edge; the position moves on by count, held at the edge.
template <typename Pixel>
static void BMP_RleWrite(BMP_RLE* rle, int count, Pixel pixel) {
    size_t start = size_t(rle->y) * rle->width + rle->x;
    int inside = std::min(count, rle->width - rle->x);
    for (int k = 0; k < inside; k++) {
        rle->out[start + k] = pixel(k);
        rle->set[(start + k) >> 3] |= uint8_t(1u << ((start + k) & 7));
    }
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
// of picture: what was decoded stays and the rest is left unset, as every pixel the stream skips
// is (BMP_UNSET); a record that the data does not hold whole is not used.
static void BMP_DecodeRle(BMP_RLE* rle, int lastRow) {
    while (!rle->ended && rle->y <= lastRow && rle->y < rle->height) {
        if (rle->size - rle->next < 2) break;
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
            break;
        } else if (value == 2) {  // delta
            if (rle->size - rle->next < 2) break;
            rle->x = std::min(rle->x + rle->data[rle->next], rle->width);
            rle->y += rle->data[rle->next + 1];
            rle->next += 2;
        } else if (!BMP_RleAbsolute(rle, value)) {
            break;
        }
    }
    // Only a row past lastRow (the next call goes on from there) leaves the stream unfinished.
    if (rle->y <= lastRow || rle->y >= rle->height) rle->ended = true;
}

// Opens the stream of a run-length encoded DIB (biSizeImage bytes) to be read as an uncompressed
// 8-bit picture of colour indices, bottom row first, decoded as its rows are asked for. False when
// memory for the indices runs out.
static bool BMP_OpenRle(const BITMAPINFOHEADER& header, BMP_SOURCE* source) {
    try {
        source->decoded.reserve(size_t(source->width) * source->height);
        source->decodedSet.reserve((size_t(source->width) * source->height + 7) / 8);
    } catch (const std::bad_alloc&) {
        return false;
    }
    source->runLength = true;
    BMP_RLE& rle = source->rle;
    rle.data = source->bits;
    rle.size = header.biSizeImage;
    rle.fourBits = header.biCompression == BI_RLE4;
    rle.width = source->width;
    rle.height = source->height;
    rle.out = source->decoded.data();
    rle.set = source->decodedSet.data();
    source->bits = source->decoded.data();
    source->bitCount = 8;
    source->stride = size_t(source->width);
    return true;
}

// Decodes a run-length encoded source up to storage row `row` (counted from the bottom). The rows
// come into the reserved room zeroed, their pixels unset until the stream sets them.
static void BMP_RleReach(const BMP_SOURCE& source, int row) {
    size_t rows = source.decoded.size() / size_t(source.width);
    if (size_t(row) < rows) return;
    size_t pixels = size_t(row + 1) * size_t(source.width);
    source.decoded.resize(pixels, 0);  // within the reserved room
    source.decodedSet.resize((pixels + 7) / 8, 0);
    BMP_DecodeRle(&source.rle, row);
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
// as 0x00RRGGBB into out; a pixel a run-length encoded stream has not set as BMP_UNSET. Indices
// past the colour table give black (its entries there are 0). One loop per format: this runs for
// every pixel of every picture shown.
static void BMP_DecodeRow(const BMP_SOURCE& source, int row, int first, int count,
                          uint32_t* out) {
    const uint8_t* p = source.bits + size_t(row) * source.stride;
    const uint32_t* colours = source.colours;
    int end = first + count;
    if (source.runLength) {
        BMP_RleReach(source, row);
        const uint8_t* set = source.decodedSet.data();
        size_t at = size_t(row) * size_t(source.width);
        for (int x = first; x < end; x++)
            *out++ = (set[(at + x) >> 3] >> ((at + x) & 7)) & 1 ? colours[p[x]] : BMP_UNSET;
        return;
    }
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

// A new bitmap of width by height logical pixels, black, holding them at the scale; null when the
// size is absurd or memory runs out.
static BITMAPOBJ* BMP_Create(int64_t width, int64_t height, int scale) {
    if (width <= 0 || height <= 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE) return nullptr;
    int64_t deviceWidth = SCALE_ToDevice(width, scale), deviceHeight = SCALE_ToDevice(height, scale);
    if (deviceWidth * deviceHeight > BMP_MAX_PIXELS) return nullptr;
    auto* bitmap = new (std::nothrow) BITMAPOBJ;
    if (!bitmap) return nullptr;
    try {
        bitmap->pixels.assign(size_t(deviceWidth * deviceHeight), 0x000000);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = int(width);
    bitmap->height = int(height);
    bitmap->scale = scale;
    bitmap->deviceWidth = int(deviceWidth);
    bitmap->deviceHeight = int(deviceHeight);
    OBJ_Register(&bitmap->hdr, OBJ_BITMAP);
    return bitmap;
}

static SURFACE BMP_Surface(BITMAPOBJ* bitmap) {
    return {bitmap->pixels.data(), bitmap->deviceWidth, bitmap->deviceHeight, bitmap->scale};
}

// CreateCompatibleBitmap: a 32-bit bitmap of black pixels, at the scale of the DC (GetObjectA
// gives its logical size). A zero width or height gives a 1x1 monochrome bitmap as in Win32; a
// negative or absurd size gives null. Knowingly differs: a memory DC that holds its monochrome
// default bitmap still gets a colour bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    DCOBJ* model = DC_FromHandle(dc);
    if (!model || width < 0 || height < 0) return nullptr;
    bool empty = width == 0 || height == 0;
    BITMAPOBJ* bitmap =
        empty ? BMP_Create(1, 1, SCALE_ONE) : BMP_Create(width, height, DC_Scale(model));
    if (bitmap && empty) bitmap->bitsPixel = 1;
    return reinterpret_cast<HBITMAP>(bitmap);
}

// GetDIBits: the pixels a bitmap holds, as a 32-bit BI_RGB DIB. With bits null it fills the header
// (the size held, bottom-up, 32 bits) and returns nonzero; with bits it copies scan lines start to
// start + lines - 1 (counted from the bottom, as Win32 counts them; the DIB holds them in its own
// order, bottom-up or, for a negative biHeight, top-down) and returns how many it copied. A bitmap
// selected into a device context, which Win32 says it must not be, is refused. Knowingly differs:
// only the 32-bit BI_RGB form of the bitmap's own size is written, and a bitmap of a scaled device
// context gives its held pixels, the logical size at the scale.
int WINAPI GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage) {
    auto* bitmap = reinterpret_cast<BITMAPOBJ*>(OBJ_Check(handle, OBJ_BITMAP));
    if (!DC_FromHandle(dc) || !bitmap || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || bitmap->selectedInto) {
        return 0;
    }
    BITMAPINFOHEADER& header = info->bmiHeader;
    int width = bitmap->deviceWidth, height = bitmap->deviceHeight;
    if (!bits) {
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage = DWORD(width) * DWORD(height) * 4;
        header.biClrUsed = 0;
        return 1;
    }
    bool topDown = header.biHeight < 0;
    if (header.biWidth != width || (topDown ? -int64_t(header.biHeight) : header.biHeight) != height ||
        header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1) {
        return 0;
    }
    if (start >= UINT(height)) return 0;
    UINT count = std::min<UINT>(lines, UINT(height) - start);
    auto* out = static_cast<uint32_t*>(bits);
    for (UINT i = 0; i < count; i++) {
        // Scan lines count from the bottom whatever the DIB's order; a top-down DIB receives the
        // lines asked for top first.
        UINT scan = topDown ? start + count - 1 - i : start + i;
        int row = height - 1 - int(scan);
        const uint32_t* from = bitmap->pixels.data() + size_t(row) * width;
        uint32_t* to = out + size_t(i) * width;
        for (int x = 0; x < width; x++) to[x] = from[x] & 0xFFFFFFu;
    }
    return int(count);
}

// ---------------------------------------------------------------------------------------------
// Copying a DIB onto a surface

// The source pixel of device pixel d when the logical edges d0, d1 (at the scale) map onto the
// source edges s0, s1: the one under the device pixel's centre (reversed edges mirror). At scale
// 1 it is the nearest neighbour of a plain stretch; on device edges, pass SCALE_ONE.
static int64_t BMP_MapPixel(int64_t d, int scale, int64_t d0, int64_t d1, int64_t s0, int64_t s1) {
    int64_t numerator = (SCALE_ONE * d + 2 - d0 * scale) * (s1 - s0);
    int64_t denominator = scale * (d1 - d0);
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    return s0 + SCALE_FloorDiv(numerator, denominator);
}

// The two source pixels a smoothly enlarged device pixel d blends and the weight of the second
// (of 256), for a one-to-one copy at a scale whose logical edge d0 shows source pixel s0. Pixels
// past the picture's edges repeat its edge, so a part of the picture copied alone shows exactly
// what the whole picture copied shows there.
struct BMP_TAP {
    int first, second, weight;
};
static BMP_TAP BMP_SmoothTap(int64_t d, int scale, int64_t d0, int64_t s0, int size) {
    // The centre of d, in source pixels with their centres at whole numbers, times 256.
    int64_t at = s0 * 256 + SCALE_FloorDiv((8 * d + 4 - scale - 2 * d0 * scale) * 128, scale);
    int64_t whole = SCALE_FloorDiv(at, 256);
    auto clamp = [size](int64_t i) { return int(std::clamp<int64_t>(i, 0, size - 1)); };
    return {clamp(whole), clamp(whole + 1), int(at - whole * 256)};
}

// One axis of a copy: the device pixels [first, last) of the surface it covers and, for each, its
// source pixel (outside the picture: not copied) and, when smooth, its two taps.
struct BMP_AXIS {
    int64_t first = 0, last = 0;
    std::vector<int64_t> nearest;
    std::vector<BMP_TAP> taps;
};

static void BMP_MapAxis(int64_t d0, int64_t d1, int64_t s0, int64_t s1, int scale, int limit,
                        int size, bool smooth, BMP_AXIS* axis) {
    axis->first = std::max<int64_t>(SCALE_ToDevice(std::min(d0, d1), scale), 0);
    axis->last = std::min<int64_t>(SCALE_ToDevice(std::max(d0, d1), scale), limit);
    for (int64_t d = axis->first; d < axis->last; d++) {
        axis->nearest.push_back(BMP_MapPixel(d, scale, d0, d1, s0, s1));
        if (smooth) axis->taps.push_back(BMP_SmoothTap(d, scale, d0, s0, size));
    }
}

// Decoded rows of a source, the two used last kept (a smooth copy reads two at a time).
struct BMP_LINES {
    const BMP_SOURCE& source;
    int64_t rows[2] = {-1, -1};
    std::vector<uint32_t> data[2];
    int next = 0;  // the slot used least recently

    explicit BMP_LINES(const BMP_SOURCE& s) : source(s) {}
    // Row `row` counted from the picture's top; valid until two other rows have been asked for.
    const uint32_t* Get(int64_t row) {
        for (int i = 0; i < 2; i++)
            if (rows[i] == row) {
                next = i ^ 1;
                return data[i].data();
            }
        int i = next;
        next ^= 1;
        rows[i] = row;
        data[i].resize(size_t(source.width));
        int storage = int(source.bottomUp ? source.height - 1 - row : row);
        BMP_DecodeRow(source, storage, 0, source.width, data[i].data());
        return data[i].data();
    }
};

static uint32_t BMP_Blend(uint32_t a, uint32_t b, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return out;
}

// The four pixels a smooth copy blends with those a run-length encoded stream skips taken from
// their neighbours (the other of the pair first); false when all four are skipped.
static bool BMP_FillSkipped(uint32_t pixels[4]) {
    for (int i = 0; i < 4; i++)
        for (int other : {i ^ 1, i ^ 2, i ^ 3})
            if (pixels[i] == BMP_UNSET && pixels[other] != BMP_UNSET) pixels[i] = pixels[other];
    return pixels[0] != BMP_UNSET;
}

// One destination row from the source rows it shows: the nearest one, or blended from two. The
// pixels a run-length encoded stream skips are left as they are.
static void BMP_PaintRow(const BMP_AXIS& columns, BMP_LINES* lines, int64_t row, const BMP_TAP* tap,
                         const BMP_SOURCE& source, uint32_t* out, int64_t* first, int64_t* last) {
    const uint32_t* line = lines->Get(tap ? tap->first : row);
    const uint32_t* below = tap ? lines->Get(tap->second) : nullptr;
    *first = columns.last, *last = columns.first;
    for (int64_t x = columns.first; x < columns.last; x++) {
        size_t i = size_t(x - columns.first);
        int64_t column = columns.nearest[i];
        if (column < 0 || column >= source.width) continue;
        if (tap) {
            const BMP_TAP& c = columns.taps[i];
            uint32_t p[4] = {line[c.first], line[c.second], below[c.first], below[c.second]};
            if (!BMP_FillSkipped(p)) continue;
            uint32_t upper = BMP_Blend(p[0], p[1], c.weight);
            uint32_t lower = BMP_Blend(p[2], p[3], c.weight);
            out[x] = BMP_Blend(upper, lower, tap->weight);
        } else {
            if (line[column] == BMP_UNSET) continue;
            out[x] = line[column];
        }
        *first = std::min(*first, x);
        *last = x + 1;
    }
}

// Copies the source rectangle of a DIB onto a surface. Destination edges are logical, relative to
// the DC's origin (d1 before d0 mirrors); source edges count pixels from the picture's top left.
// A one-to-one copy at scale 1 decodes straight into the surface; a stretch, or any copy at
// another scale, takes for each device pixel the source pixel under its centre, and with smooth
// (one-to-one copies at a scale that is not a whole number) blends the two pixels nearest to it on
// each axis. Only pixels whose source lies inside the picture and whose destination lies on the
// surface are written. Returns the source rows copied (0 for none); *changed is the device
// rectangle written.
static int64_t BMP_Paint(const SURFACE& to, const BMP_SOURCE& source, int64_t dx0, int64_t dx1,
                         int64_t dy0, int64_t dy1, int64_t sx0, int64_t sx1, int64_t sy0,
                         int64_t sy1, bool smooth, RECT* changed) {
    *changed = {0, 0, 0, 0};
    bool plain = to.scale == SCALE_ONE && dx1 - dx0 == sx1 - sx0 && dx1 > dx0;
    BMP_AXIS columns, rows;
    if (plain) {
        columns.first = std::max<int64_t>({dx0, 0, dx0 - sx0});
        columns.last = std::min<int64_t>({dx1, to.width, dx0 - sx0 + source.width});
    } else {
        BMP_MapAxis(dx0, dx1, sx0, sx1, to.scale, to.width, source.width, smooth, &columns);
    }
    BMP_MapAxis(dy0, dy1, sy0, sy1, to.scale, to.height, source.height, smooth, &rows);
    if (columns.first >= columns.last) return 0;
    BMP_LINES lines(source);
    int64_t lastRow = -1, copied = 0;
    RECT r = {LONG(columns.last), LONG(rows.last), LONG(columns.first), LONG(rows.first)};
    for (int64_t y = rows.first; y < rows.last; y++) {
        size_t i = size_t(y - rows.first);
        int64_t row = rows.nearest[i];
        if (row < 0 || row >= source.height) continue;
        copied += row != lastRow;
        lastRow = row;
        uint32_t* out = to.pixels + y * to.width;
        int64_t first = columns.first, last = columns.last;
        if (plain && source.runLength) {
            // Decoded beside the surface, and only the pixels the stream sets copied.
            const uint32_t* line = lines.Get(row);
            for (int64_t x = first; x < last; x++)
                if (line[x - (dx0 - sx0)] != BMP_UNSET) out[x] = line[x - (dx0 - sx0)];
        } else if (plain) {
            int storage = int(source.bottomUp ? source.height - 1 - row : row);
            BMP_DecodeRow(source, storage, int(first - (dx0 - sx0)), int(last - first), out + first);
        } else {
            BMP_PaintRow(columns, &lines, row, smooth ? &rows.taps[i] : nullptr, source, out,
                         &first, &last);
            // Every row maps to the same columns: none inside, unless the stream skipped them.
            if (first >= last && !source.runLength) return 0;
            if (first >= last) continue;
        }
        r = {std::min(r.left, LONG(first)), std::min(r.top, LONG(y)), std::max(r.right, LONG(last)),
             LONG(y + 1)};
    }
    if (r.left >= r.right) return 0;
    *changed = r;
    return copied;
}

// CreateDIBitmap: a bitmap of the header's width and height at the DC's scale (the factor in use
// without a DC); with CBM_INIT filled from the bits as `info` describes them (1, 4, 8, 16, 24, 32
// bits per pixel, bottom-up or top-down, rows padded to 4 bytes; or an RLE8 or RLE4 stream,
// BMP_DecodeRle), enlarged to the scale as BMP_Paint enlarges a one-to-one copy; the pixels an
// RLE stream skips stay as the new bitmap has them, black, as on Windows. Null when the
// header or the format is refused or the size is absurd.
HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                              const BITMAPINFO* info, UINT usage) {
    DCOBJ* model = dc ? DC_FromHandle(dc) : nullptr;
    if ((dc && !model) || !header || header->biSize < 40) return nullptr;
    int64_t height = header->biHeight;
    BMP_SOURCE source;
    if ((init & CBM_INIT) && !BMP_Open(info, bits, usage, model, &source)) return nullptr;
    int scale = model ? DC_Scale(model) : SCALE_Current();
    BITMAPOBJ* bitmap = BMP_Create(header->biWidth, height < 0 ? -height : height, scale);
    if (!bitmap || !(init & CBM_INIT)) return reinterpret_cast<HBITMAP>(bitmap);
    int rows = std::min(bitmap->height, source.height);
    int columns = std::min(bitmap->width, source.width);
    RECT changed;
    BMP_Paint(BMP_Surface(bitmap), source, 0, columns, 0, rows, 0, columns, 0, rows,
              scale % SCALE_ONE != 0, &changed);
    return reinterpret_cast<HBITMAP>(bitmap);
}

// ---------------------------------------------------------------------------------------------
// Block transfers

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
    if (x0 >= x1 || y0 >= y1) return TRUE;
    for (int64_t row = y0; row < y1; row++)
        std::fill_n(surface.pixels + (y + row) * surface.width + x + x0, x1 - x0, pixel);
    DC_Touched(dest, RECT{LONG(x + x0), LONG(y + y0), LONG(x + x1), LONG(y + y1)});
    return TRUE;
}

// A device rectangle of a block transfer: its position and size in device pixels.
struct BMP_BLOCK {
    int64_t x, y, width, height;
};

static BMP_BLOCK BMP_DeviceBlock(int x, int y, int width, int height, POINT origin, int scale) {
    int64_t left = int64_t(x) - origin.x, top = int64_t(y) - origin.y;
    int64_t dx = SCALE_ToDevice(left, scale), dy = SCALE_ToDevice(top, scale);
    return {dx, dy, SCALE_ToDevice(left + width, scale) - dx, SCALE_ToDevice(top + height, scale) - dy};
}

// Copies device pixels one to one; the rectangles are of one size.
static void BMP_CopyBlock(DCOBJ* target, const SURFACE& to, const BMP_BLOCK& d, const SURFACE& from,
                          const BMP_BLOCK& s) {
    int64_t x0, x1, y0, y1;
    BMP_ClipSpan(d.x, to.width, s.x, from.width, d.width, &x0, &x1);
    BMP_ClipSpan(d.y, to.height, s.y, from.height, d.height, &y0, &y1);
    if (x0 >= x1 || y0 >= y1) return;
    bool upward = to.pixels == from.pixels && d.y > s.y;  // copy the last row first
    for (int64_t i = 0; i < y1 - y0; i++) {
        int64_t row = upward ? y1 - 1 - i : y0 + i;
        std::memmove(to.pixels + (d.y + row) * to.width + d.x + x0,
                     from.pixels + (s.y + row) * from.width + s.x + x0,
                     size_t(x1 - x0) * sizeof(uint32_t));
    }
    DC_Touched(target, RECT{LONG(d.x + x0), LONG(d.y + y0), LONG(d.x + x1), LONG(d.y + y1)});
}

// Copies device pixels between rectangles of different sizes (surfaces of different scales, or
// edges that a fractional scale rounds differently): each destination pixel from the source pixel
// under its centre; within one surface through a copy, so that overlapping rectangles read the old
// pixels.
static void BMP_StretchBlock(DCOBJ* target, const SURFACE& to, const BMP_BLOCK& d,
                             const SURFACE& from, const BMP_BLOCK& s) {
    int64_t left = std::max<int64_t>(d.x, 0), right = std::min<int64_t>(d.x + d.width, to.width);
    int64_t top = std::max<int64_t>(d.y, 0), bottom = std::min<int64_t>(d.y + d.height, to.height);
    if (left >= right || top >= bottom || s.width <= 0 || s.height <= 0) return;
    std::vector<int64_t> columns;
    for (int64_t x = left; x < right; x++)
        columns.push_back(BMP_MapPixel(x, SCALE_ONE, d.x, d.x + d.width, s.x, s.x + s.width));
    std::vector<uint32_t> copy;
    if (to.pixels == from.pixels) copy.assign(from.pixels, from.pixels + size_t(from.width) * from.height);
    const uint32_t* pixels = copy.empty() ? from.pixels : copy.data();
    RECT changed = {LONG(right), LONG(bottom), LONG(left), LONG(top)};
    for (int64_t y = top; y < bottom; y++) {
        int64_t row = BMP_MapPixel(y, SCALE_ONE, d.y, d.y + d.height, s.y, s.y + s.height);
        if (row < 0 || row >= from.height) continue;
        for (int64_t x = left; x < right; x++) {
            int64_t column = columns[size_t(x - left)];
            if (column < 0 || column >= from.width) continue;
            to.pixels[y * to.width + x] = pixels[size_t(row * from.width + column)];
            changed = {std::min(changed.left, LONG(x)), std::min(changed.top, LONG(y)),
                       std::max(changed.right, LONG(x + 1)), std::max(changed.bottom, LONG(y + 1))};
        }
    }
    if (changed.left < changed.right) DC_Touched(target, changed);
}

// BitBlt: SRCCOPY, BLACKNESS and WHITENESS (other raster operations fail). The rectangles are
// logical and map to device pixels on each side; where those differ in size (the surfaces have
// different scales) the source is stretched, each pixel from the one under its centre. Both
// rectangles are clipped to their surfaces, a pixel being copied only where source and destination
// both exist; source and destination may overlap in one bitmap. Drawing on the screen DC fails.
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
    DCOBJ* target = DC_FromHandle(dest);
    SURFACE to;
    if (!target || !DC_Surface(target, &to)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    BMP_BLOCK d = BMP_DeviceBlock(x, y, width, height, target->windowOrigin, to.scale);
    if (rop == BLACKNESS || rop == WHITENESS)
        return BMP_Fill(target, to, d.x, d.y, d.width, d.height,
                        rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
    DCOBJ* origin = DC_FromHandle(source);
    SURFACE from;
    if (rop != SRCCOPY || !origin || !DC_Surface(origin, &from)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BMP_BLOCK s = BMP_DeviceBlock(sourceX, sourceY, width, height, origin->windowOrigin, from.scale);
    if (d.width == s.width && d.height == s.height)
        BMP_CopyBlock(target, to, d, from, s);
    else
        BMP_StretchBlock(target, to, d, from, s);
    return TRUE;
}

// StretchDIBits: copies the source rectangle of a DIB onto the destination rectangle, one to one
// or stretched (nearest neighbour; opposite signs of the extents mirror), at the DC's scale as
// BMP_Paint enlarges. A run-length encoded DIB is decoded as CreateDIBitmap decodes it; the pixels
// its stream skips are left as they were, as Windows leaves them. For a bottom-up DIB,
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
    // Edges: destination logical relative to the DC's origin, source in pixels from the picture's
    // top left. A negative extent reaches back from its start pixel, which it includes (x + w - 1
    // with -w mirrors [x, x + w)).
    int64_t dx0 = int64_t(destX) - target->windowOrigin.x + (destWidth < 0), dx1 = dx0 + destWidth;
    int64_t dy0 = int64_t(destY) - target->windowOrigin.y + (destHeight < 0),
            dy1 = dy0 + destHeight;
    int64_t sx0 = int64_t(sourceX) + (sourceWidth < 0), sx1 = sx0 + sourceWidth;
    int64_t sy = int64_t(sourceY) + (sourceHeight < 0);
    int64_t sy0 = source.bottomUp ? source.height - sy - sourceHeight : sy,
            sy1 = sy0 + sourceHeight;
    bool oneToOne = destWidth == sourceWidth && destHeight == sourceHeight && destWidth > 0 &&
                    destHeight > 0;
    RECT changed;
    int64_t copied = BMP_Paint(to, source, dx0, dx1, dy0, dy1, sx0, sx1, sy0, sy1,
                               oneToOne && to.scale % SCALE_ONE != 0, &changed);
    if (copied > 0) DC_Touched(target, changed);
    return int(copied);
}
