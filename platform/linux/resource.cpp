// The program's resources: the table the executable carries (made from its resource script by
// inimenu-rescomp), lookups by type and name, and decoding of the .ico and .cur files it holds.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>

// A program linked without a resource table (most tests) has none; the executable's generated
// table is a strong definition and replaces this one at link time.
extern "C" __attribute__((weak)) const RES_TABLE* RES_Table(void) {
    static const RES_TABLE empty = {nullptr, 0, nullptr, 0};
    return &empty;
}

// The number of "#104"-style or MAKEINTRESOURCE names, else -1. As in Win32, a string that is '#'
// and decimal digits names the numbered resource.
static long RESOURCE_Number(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<long>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != '#' || !name[1]) return -1;
    long number = 0;
    for (const char* p = name + 1; *p; p++) {
        if (*p < '0' || *p > '9' || number > 0xFFFF) return -1;
        number = number * 10 + (*p - '0');
    }
    return number <= 0xFFFF ? number : -1;
}

// Win32 compares resource names and types without regard to case (ASCII letters).
static bool RESOURCE_NameMatches(const char* tableName, LPCSTR name) {
    if (!tableName || !name) return false;
    const long wanted = RESOURCE_Number(name);
    const long have = RESOURCE_Number(tableName);
    if (wanted >= 0 || have >= 0) return wanted == have;
    for (;; tableName++, name++) {
        char a = *tableName, b = *name;
        if (a >= 'a' && a <= 'z') a -= 32;
        if (b >= 'a' && b <= 'z') b -= 32;
        if (a != b) return false;
        if (!a) return true;
    }
}

const RES_FILE* RES_FindFile(const char* type, LPCSTR name) {
    const RES_TABLE* table = RES_Table();
    if (!table || !type || !name) return nullptr;
    for (int i = 0; i < table->fileCount; i++) {
        const RES_FILE& file = table->files[i];
        if (RESOURCE_NameMatches(file.type, type) && RESOURCE_NameMatches(file.name, name))
            return &file;
    }
    return nullptr;
}

const RES_DIALOG* RES_FindDialog(LPCSTR name) {
    const RES_TABLE* table = RES_Table();
    if (!table || !name) return nullptr;
    for (int i = 0; i < table->dialogCount; i++) {
        if (RESOURCE_NameMatches(table->dialogs[i].name, name)) return &table->dialogs[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// .ico and .cur files: a 6-byte directory header (reserved 0, type 1 icon or 2 cursor, count), 16
// bytes per entry (width, height, colours, reserved, planes or hot spot x, bit count or hot spot y,
// size, offset), then each image: a BITMAPINFOHEADER whose height counts the XOR bitmap and the
// AND mask together, the colour table, the XOR bitmap and the AND mask, rows bottom-up.

static unsigned RESOURCE_U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
static uint32_t RESOURCE_U32(const unsigned char* p) {
    return RESOURCE_U16(p) | (static_cast<uint32_t>(RESOURCE_U16(p + 2)) << 16);
}

struct RESOURCE_ENTRY {
    const unsigned char* image = nullptr;  // the image's bytes inside the file
    uint32_t size = 0;
    int width = 0;  // from the directory (0 stands for 256)
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    bool png = false;
};

// Entry i of the directory, when its image lies wholly inside the file.
static bool RESOURCE_Entry(const unsigned char* data, size_t size, int i, RESOURCE_ENTRY* entry) {
    const unsigned char* e = data + 6 + 16 * i;
    const uint32_t length = RESOURCE_U32(e + 8);
    const uint32_t offset = RESOURCE_U32(e + 12);
    if (offset > size || length > size - offset || length < 8) return false;
    entry->image = data + offset;
    entry->size = length;
    entry->width = e[0] ? e[0] : 256;
    entry->height = e[1] ? e[1] : 256;
    entry->hotX = static_cast<int>(RESOURCE_U16(e + 4));
    entry->hotY = static_cast<int>(RESOURCE_U16(e + 6));
    entry->png = std::memcmp(entry->image, "\x89PNG\r\n\x1a\n", 8) == 0;
    return true;
}

// The bit count an entry's image header gives (0 when the header is not readable).
static int RESOURCE_EntryBits(const RESOURCE_ENTRY& entry) {
    if (entry.png || entry.size < 40) return 0;
    return static_cast<int>(RESOURCE_U16(entry.image + 14));
}

// The 32 by 32 image with the most colours, else the first one that is not PNG-compressed.
static bool RESOURCE_ChooseEntry(const unsigned char* data, size_t size, RESOURCE_ENTRY* chosen) {
    const int count = static_cast<int>(RESOURCE_U16(data + 4));
    if (count == 0 || 6 + 16 * static_cast<size_t>(count) > size) return false;
    bool found = false;
    int bestBits = -1;
    for (int i = 0; i < count; i++) {
        RESOURCE_ENTRY entry;
        if (!RESOURCE_Entry(data, size, i, &entry) || entry.png) continue;
        const bool square32 = entry.width == 32 && entry.height == 32;
        const int score = square32 ? 1000 + RESOURCE_EntryBits(entry) : -1;
        if (!found || score > bestBits) {
            *chosen = entry;
            bestBits = score;
            found = true;
        }
    }
    return found;
}

static bool RESOURCE_GetBit(const unsigned char* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// The palette index (bit counts up to 8) or the 0xAARRGGBB colour (24 and 32) of one pixel.
static uint32_t RESOURCE_Pixel(const unsigned char* row, int x, int bits) {
    switch (bits) {
        case 1: return RESOURCE_GetBit(row, x);
        case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
        case 8: return row[x];
        case 24: return 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        default: return RESOURCE_U32(row + 4 * x);
    }
}

struct RESOURCE_LAYOUT {
    int width, height, bits;
    int colours;  // entries of the colour table (24 and 32 bits may carry one too, unused)
    const unsigned char* palette;
    const unsigned char* xorBits;
    const unsigned char* andBits;  // null when a 32-bit image comes without its mask
    size_t xorStride, andStride;
};

// Checks the image header and that every part of the image lies inside the entry's bytes.
static bool RESOURCE_Layout(const RESOURCE_ENTRY& entry, RESOURCE_LAYOUT* layout) {
    const unsigned char* h = entry.image;
    if (entry.size < 40) return false;
    const uint32_t headerSize = RESOURCE_U32(h);
    const int32_t width = static_cast<int32_t>(RESOURCE_U32(h + 4));
    const int32_t doubleHeight = static_cast<int32_t>(RESOURCE_U32(h + 8));
    const int bits = static_cast<int>(RESOURCE_U16(h + 14));
    const uint32_t compression = RESOURCE_U32(h + 16);
    const uint32_t used = RESOURCE_U32(h + 32);
    if (headerSize < 40 || headerSize > entry.size || RESOURCE_U16(h + 12) != 1) return false;
    if (width < 1 || width > 256 || doubleHeight < 2 || doubleHeight > 512 || doubleHeight % 2)
        return false;
    if (compression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    const uint32_t maxColours = bits <= 8 ? 1u << bits : 256;
    if (used > maxColours) return false;
    layout->width = width;
    layout->height = doubleHeight / 2;
    layout->bits = bits;
    layout->colours = static_cast<int>(bits <= 8 && !used ? maxColours : used);
    layout->xorStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    layout->andStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t paletteEnd = headerSize + 4 * static_cast<size_t>(layout->colours);
    const size_t xorEnd = paletteEnd + layout->xorStride * layout->height;
    const size_t andEnd = xorEnd + layout->andStride * layout->height;
    if (xorEnd > entry.size || (andEnd > entry.size && bits != 32)) return false;
    layout->palette = h + headerSize;
    layout->xorBits = h + paletteEnd;
    layout->andBits = andEnd <= entry.size ? h + xorEnd : nullptr;
    return true;
}

// Colour of a palette index; an index past the table is black.
static uint32_t RESOURCE_PaletteColour(const RESOURCE_LAYOUT& layout, uint32_t index) {
    if (index >= static_cast<uint32_t>(layout.colours)) return 0xFF000000u;
    const unsigned char* q = layout.palette + 4 * index;
    return 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
}

// Keeps the Win32 masks of a monochrome image, rows top-down: the XOR bit is 1 for a light
// palette colour, so a table of white and black (either order) gives white and black pixels.
static void RESOURCE_KeepMasks(const RESOURCE_LAYOUT& layout, RES_IMAGE* image) {
    image->monochrome = true;
    image->andMask.assign(layout.andStride * layout.height, 0);
    image->xorMask.assign(layout.andStride * layout.height, 0);
    for (int y = 0; y < layout.height; y++) {
        const unsigned char* xorRow = layout.xorBits + layout.xorStride * (layout.height - 1 - y);
        const unsigned char* andRow = layout.andBits + layout.andStride * (layout.height - 1 - y);
        for (int x = 0; x < layout.width; x++) {
            const uint32_t colour = RESOURCE_PaletteColour(layout, RESOURCE_GetBit(xorRow, x));
            const int light = ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF);
            const unsigned char bit = 0x80 >> (x % 8);
            if (light >= 384) image->xorMask[y * layout.andStride + x / 8] |= bit;
            if (RESOURCE_GetBit(andRow, x)) image->andMask[y * layout.andStride + x / 8] |= bit;
        }
    }
}

// ARGB pixels: a 32-bit image's own alpha when it has any, otherwise opaque where the AND mask is
// 0 and transparent where it is 1. (An inverting pixel, AND 1 over a non-black XOR colour, cannot
// be shown in ARGB; it becomes transparent.)
static void RESOURCE_Convert(const RESOURCE_LAYOUT& layout, RES_IMAGE* image) {
    bool anyAlpha = false;
    image->argb.assign(static_cast<size_t>(layout.width) * layout.height, 0);
    for (int y = 0; y < layout.height; y++) {
        const unsigned char* row = layout.xorBits + layout.xorStride * (layout.height - 1 - y);
        for (int x = 0; x < layout.width; x++) {
            uint32_t pixel = RESOURCE_Pixel(row, x, layout.bits);
            if (layout.bits <= 8) pixel = RESOURCE_PaletteColour(layout, pixel);
            if (layout.bits == 32 && (pixel >> 24)) anyAlpha = true;
            image->argb[static_cast<size_t>(y) * layout.width + x] = pixel;
        }
    }
    if (anyAlpha) return;
    for (int y = 0; y < layout.height; y++) {
        const unsigned char* andRow =
            layout.andBits ? layout.andBits + layout.andStride * (layout.height - 1 - y) : nullptr;
        for (int x = 0; x < layout.width; x++) {
            uint32_t& pixel = image->argb[static_cast<size_t>(y) * layout.width + x];
            const bool transparent = andRow && RESOURCE_GetBit(andRow, x);
            pixel = transparent ? 0 : (pixel | 0xFF000000u);
        }
    }
}

// Reproduces what LoadIcon and LoadCursor take from an icon or cursor group: one image, chosen
// by size and colours. Differs in that PNG-compressed images (Vista and later) are not decoded,
// and a hot spot outside the image is moved to its nearest edge.
bool RES_DecodeIconFile(const unsigned char* data, size_t size, bool cursor, RES_IMAGE* image) {
    if (!data || !image || size < 6) return false;
    if (RESOURCE_U16(data) != 0 || RESOURCE_U16(data + 2) != (cursor ? 2u : 1u)) return false;
    RESOURCE_ENTRY entry;
    RESOURCE_LAYOUT layout;
    if (!RESOURCE_ChooseEntry(data, size, &entry) || !RESOURCE_Layout(entry, &layout)) return false;
    *image = RES_IMAGE();
    image->width = layout.width;
    image->height = layout.height;
    image->hotX = cursor ? std::min(entry.hotX, layout.width - 1) : layout.width / 2;
    image->hotY = cursor ? std::min(entry.hotY, layout.height - 1) : layout.height / 2;
    RESOURCE_Convert(layout, image);
    if (layout.bits == 1) RESOURCE_KeepMasks(layout, image);
    return true;
}
