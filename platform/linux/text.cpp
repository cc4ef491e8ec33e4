// Text output: DrawTextA's formatting (lines, word breaks, alignment, prefixes, tabs, clipping),
// TextOutA and GetTextExtentPoint32A. Bytes are ANSI in the code page GetACP() names and are
// converted whole before anything is measured, so a double-byte character is never split.
//
// At a drawing scale text is laid out in logical pixels with the font's own metrics and advances,
// so that lines break, clip and stand where they do at scale 1, and drawn as GDI scaling draws it:
// each glyph rasterised afresh at the scaled size and placed at the device position of its logical
// pen position.
#include "linux/internal.h"

#include <algorithm>
#include <cstring>

struct TEXT_CHAR {
    char32_t character;
    bool underlined;  // marked by a '&' prefix
};

struct TEXT_LINE {
    size_t start, end;  // characters [start, end) are drawn
    int width;
};

struct TEXT_LAYOUT {
    FONTOBJ* font = nullptr;
    FONT_METRICS metrics{};
    UINT format = 0;
    int tabWidth = 0;  // 0: tabs are not expanded
    std::vector<TEXT_CHAR> chars;
    std::vector<TEXT_LINE> lines;
};

static bool TEXT_IsBreak(char32_t c) { return c == U'\r' || c == U'\n'; }
static bool TEXT_IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Full-width characters (CJK ideographs, kana, Hangul, full-width forms): a line may break
// before and after each, as Windows breaks double-byte text.
static bool TEXT_IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Texts are cut at this many characters and coordinates kept within this range, so that no sum
// of widths and positions can overflow.
constexpr size_t TEXT_MAX_CHARS = 65536;
constexpr LONG TEXT_MAX_COORD = LONG(1) << 28;

static LONG TEXT_Clamp(LONG v) { return std::clamp(v, -TEXT_MAX_COORD, TEXT_MAX_COORD); }
static RECT TEXT_ClampRect(const RECT& r) {
    return {TEXT_Clamp(r.left), TEXT_Clamp(r.top), TEXT_Clamp(r.right), TEXT_Clamp(r.bottom)};
}

// The characters of the text; without DT_NOPREFIX '&' marks the next character and "&&" is one
// '&' (a '&' at the very end is dropped).
static void TEXT_Decode(const char* text, int length, bool prefixes, std::vector<TEXT_CHAR>* out) {
    std::u32string unicode = CP_ToUnicode(text, length, GetACP());
    if (unicode.size() > TEXT_MAX_CHARS) unicode.resize(TEXT_MAX_CHARS);
    for (size_t i = 0; i < unicode.size(); i++) {
        if (prefixes && unicode[i] == U'&') {
            if (++i >= unicode.size()) break;
            out->push_back({unicode[i], unicode[i] != U'&'});
            continue;
        }
        out->push_back({unicode[i], false});
    }
}

// The advance of character i with the pen x pixels from the line's start. Control characters
// take no room; with tab expansion a tab moves to the next stop.
static int TEXT_Advance(TEXT_LAYOUT& layout, size_t i, int x) {
    char32_t c = layout.chars[i].character;
    if (c == U'\t' && layout.tabWidth > 0) return (x / layout.tabWidth + 1) * layout.tabWidth - x;
    if (c < 0x20) return 0;
    const FONT_GLYPH* glyph = FONT_GetGlyph(layout.font, c);
    return glyph ? glyph->advance : 0;
}

// Lays out one paragraph (no CR or LF inside). With word breaking, a line ends before the word
// that would pass maxWidth; the blanks at the break belong to neither line, and a word wider
// than the line stands alone on its line, unbroken.
static void TEXT_BreakParagraph(TEXT_LAYOUT& layout, size_t start, size_t end, bool wordBreak,
                                int maxWidth) {
    size_t i = start;
    do {
        TEXT_LINE line = {i, i, 0};
        bool hasWord = false;
        size_t j = i;
        int x = 0;
        while (j < end) {
            int wx = x;
            size_t word = j;
            while (word < end && TEXT_IsBlank(layout.chars[word].character))
                wx += TEXT_Advance(layout, word++, wx);
            size_t wordEnd = word;
            if (wordEnd < end && TEXT_IsWide(layout.chars[wordEnd].character)) {
                wx += TEXT_Advance(layout, wordEnd++, wx);
            } else {
                while (wordEnd < end && !TEXT_IsBlank(layout.chars[wordEnd].character) &&
                       !TEXT_IsWide(layout.chars[wordEnd].character))
                    wx += TEXT_Advance(layout, wordEnd++, wx);
            }
            if (wordBreak && hasWord && wordEnd > word && wx > maxWidth) {
                j = word;  // the next line starts with this word
                break;
            }
            hasWord = hasWord || wordEnd > word;
            line.end = j = wordEnd;
            line.width = x = wx;
        }
        layout.lines.push_back(line);
        i = j;
    } while (i < end);
}

// Splits the text into lines: at CR, LF and CR LF unless DT_SINGLELINE, and with DT_WORDBREAK
// between words at the rectangle's width. A break at the very end starts no further line.
static void TEXT_Layout(TEXT_LAYOUT& layout, int maxWidth) {
    bool single = layout.format & DT_SINGLELINE;
    bool wordBreak = (layout.format & DT_WORDBREAK) && !single;
    size_t count = layout.chars.size(), start = 0;
    while (start < count) {
        size_t end = start;
        while (end < count && !(TEXT_IsBreak(layout.chars[end].character) && !single)) end++;
        TEXT_BreakParagraph(layout, start, end, wordBreak, maxWidth);
        if (end < count && layout.chars[end].character == U'\r' && end + 1 < count &&
            layout.chars[end + 1].character == U'\n')
            end++;
        start = end + 1;
        if (end + 1 == count) break;
    }
}

struct TEXT_TARGET {
    DCOBJ* dc;
    SURFACE surface;
    RECT clip;  // device pixels, inside the surface
    RECT touched;
};

// A logical coordinate (relative to the DC's origin) as a device one on the target.
static LONG TEXT_Device(const TEXT_TARGET& target, int64_t logical) {
    return LONG(std::clamp<int64_t>(SCALE_ToDevice(logical, target.surface.scale), -(1 << 30),
                                    1 << 30));
}

static void TEXT_Touch(TEXT_TARGET& target, RECT r) {
    r = {std::max(r.left, target.clip.left), std::max(r.top, target.clip.top),
         std::min(r.right, target.clip.right), std::min(r.bottom, target.clip.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    RECT& t = target.touched;
    if (t.left >= t.right)
        t = r;
    else
        t = {std::min(t.left, r.left), std::min(t.top, r.top), std::max(t.right, r.right),
             std::max(t.bottom, r.bottom)};
}

// Fills a rectangle given in logical pixels relative to the DC's origin, clipped.
static void TEXT_Fill(TEXT_TARGET& target, RECT r, uint32_t pixel) {
    r = SCALE_DeviceRect(r, {0, 0}, target.surface.scale);
    r = {std::max(r.left, target.clip.left), std::max(r.top, target.clip.top),
         std::min(r.right, target.clip.right), std::min(r.bottom, target.clip.bottom)};
    // A rectangle wholly left or right of the clip, or reversed, is empty after clipping.
    if (r.left >= r.right || r.top >= r.bottom) return;
    for (LONG y = r.top; y < r.bottom; y++)
        std::fill(target.surface.pixels + y * target.surface.width + r.left,
                  target.surface.pixels + y * target.surface.width + r.right, pixel);
    TEXT_Touch(target, r);
}

// Blends a glyph's coverage in the colour over what is below, clipped; pen and baseline in device
// pixels.
static void TEXT_Blend(TEXT_TARGET& target, const FONT_GLYPH& glyph, int penX, int baseline,
                       uint32_t colour) {
    int x0 = penX + glyph.left, y0 = baseline - glyph.top;
    RECT box = {std::max<LONG>(x0, target.clip.left), std::max<LONG>(y0, target.clip.top),
                std::min<LONG>(x0 + glyph.width, target.clip.right),
                std::min<LONG>(y0 + glyph.rows, target.clip.bottom)};
    for (LONG y = box.top; y < box.bottom; y++) {
        const uint8_t* coverage = glyph.coverage.data() + size_t(y - y0) * glyph.width;
        uint32_t* out = target.surface.pixels + y * target.surface.width;
        for (LONG x = box.left; x < box.right; x++) {
            uint32_t a = coverage[x - x0];
            if (a == 0) continue;
            uint32_t d = out[x], result = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                uint32_t s = (colour >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                result |= ((s * a + b * (255 - a) + 127) / 255) << shift;
            }
            out[x] = result;
        }
    }
    TEXT_Touch(target, box);
}

// Draws one laid-out line with its cell's top-left corner at (x, y), logical pixels relative to
// the DC's origin.
static void TEXT_DrawLine(TEXT_LAYOUT& layout, TEXT_TARGET& target, const TEXT_LINE& line, int x,
                          int y) {
    const FONT_METRICS& m = layout.metrics;
    LONG height = m.tm.tmHeight;
    if (target.dc->bkMode == OPAQUE)
        TEXT_Fill(target, RECT{x, y, x + line.width, y + height},
                  DC_Pixel(target.dc, target.dc->bkColour));
    uint32_t colour = DC_Pixel(target.dc, target.dc->textColour);
    LONG baseline = TEXT_Device(target, int64_t(y) + m.tm.tmAscent);
    int pen = 0;
    for (size_t i = line.start; i < line.end; i++) {
        int advance = TEXT_Advance(layout, i, pen);
        char32_t c = layout.chars[i].character;
        const FONT_GLYPH* glyph =
            c >= 0x20 ? FONT_GetGlyph(layout.font, c, target.surface.scale) : nullptr;
        if (glyph) TEXT_Blend(target, *glyph, TEXT_Device(target, int64_t(x) + pen), baseline, colour);
        if (layout.chars[i].underlined)
            TEXT_Fill(target,
                      RECT{x + pen, y + m.underlineTop, x + pen + advance,
                           y + m.underlineTop + m.underlineSize},
                      colour);
        pen += advance;
    }
    if (layout.font->logFont.lfUnderline)
        TEXT_Fill(target,
                  RECT{x, y + m.underlineTop, x + line.width, y + m.underlineTop + m.underlineSize},
                  colour);
    if (layout.font->logFont.lfStrikeOut)
        TEXT_Fill(target, RECT{x, y + m.strikeTop, x + line.width, y + m.strikeTop + m.strikeSize},
                  colour);
}

// The target of a drawing call: the DC's surface, clipped to `clip` (logical pixels relative to
// the DC's origin) when given.
static bool TEXT_Target(DCOBJ* dc, const RECT* clip, TEXT_TARGET* target) {
    target->dc = dc;
    if (!DC_Surface(dc, &target->surface)) return false;
    target->clip = {0, 0, target->surface.width, target->surface.height};
    if (clip) {
        RECT d = SCALE_DeviceRect(*clip, {0, 0}, target->surface.scale);
        target->clip = {std::max(target->clip.left, d.left), std::max(target->clip.top, d.top),
                        std::min(target->clip.right, d.right),
                        std::min(target->clip.bottom, d.bottom)};
    }
    target->touched = {0, 0, 0, 0};
    return true;
}

static bool TEXT_Begin(DCOBJ* dc, const char* text, int length, UINT format, TEXT_LAYOUT* layout) {
    if (!dc || !FONT_GetMetrics(dc->font, &layout->metrics)) return false;
    layout->font = dc->font;
    layout->format = format;
    if (format & DT_EXPANDTABS)
        layout->tabWidth = 8 * std::max<LONG>(1, layout->metrics.tm.tmAveCharWidth);
    if (length < 0) length = text ? int(std::strlen(text)) : 0;
    if (text) TEXT_Decode(text, length, !(format & DT_NOPREFIX), &layout->chars);
    return true;
}

// DrawTextA: formats the text in the rectangle: DT_LEFT, DT_CENTER, DT_RIGHT; DT_SINGLELINE with
// DT_TOP, DT_VCENTER or DT_BOTTOM; otherwise a line per CR, LF or CR LF, and with DT_WORDBREAK
// breaks between words at the right edge. DT_CALCRECT sets the rectangle's right and bottom to
// what the text needs and draws nothing; without DT_NOCLIP nothing is drawn outside the
// rectangle; DT_EXPANDTABS sets tab stops every 8 average character widths; DT_NOPREFIX keeps
// '&' as it is. Returns the height of the text (with DT_VCENTER or DT_BOTTOM the offset from
// the top of the rectangle to the text's bottom), 0 on failure.
int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    DCOBJ* object = DC_FromHandle(dc);
    TEXT_LAYOUT layout;
    if (!rect || !TEXT_Begin(object, text, length, format, &layout)) return 0;
    RECT box = TEXT_ClampRect(*rect);
    TEXT_Layout(layout, box.right - box.left);
    LONG lineHeight = layout.metrics.tm.tmHeight;
    LONG total = LONG(std::min<size_t>(layout.lines.size(), TEXT_MAX_CHARS)) * lineHeight;
    LONG top = box.top;
    bool single = format & DT_SINGLELINE;
    if (single && (format & DT_VCENTER))
        top = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = box.bottom - lineHeight;
    int result =
        single && (format & (DT_VCENTER | DT_BOTTOM)) ? int(top + total - box.top) : int(total);
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TEXT_LINE& line : layout.lines) widest = std::max(widest, line.width);
        rect->right = box.left + widest;
        rect->bottom = box.top + total;
        return int(total);
    }
    POINT origin = {TEXT_Clamp(object->windowOrigin.x), TEXT_Clamp(object->windowOrigin.y)};
    RECT local = {box.left - origin.x, box.top - origin.y, box.right - origin.x,
                  box.bottom - origin.y};
    TEXT_TARGET target;
    if (!TEXT_Target(object, (format & DT_NOCLIP) ? nullptr : &local, &target)) return result;
    LONG y = top - origin.y;
    for (const TEXT_LINE& line : layout.lines) {
        LONG x = local.left;
        if (format & DT_CENTER)
            x = local.left + (local.right - local.left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = local.right - line.width;
        TEXT_DrawLine(layout, target, line, x, y);
        y += lineHeight;
    }
    if (target.touched.left < target.touched.right) DC_Touched(object, target.touched);
    return result;
}

// TextOutA: one line with its cell's top-left corner at (x, y); no prefixes, no line breaks
// (control characters take no room). OPAQUE fills the text's cell with the background colour.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    DCOBJ* object = DC_FromHandle(dc);
    TEXT_LAYOUT layout;
    if (!text || length < 0 ||
        !TEXT_Begin(object, text, length, DT_NOPREFIX | DT_SINGLELINE, &layout))
        return FALSE;
    TEXT_Layout(layout, 0);
    TEXT_TARGET target;
    if (!TEXT_Target(object, nullptr, &target)) return FALSE;
    for (const TEXT_LINE& line : layout.lines)
        TEXT_DrawLine(layout, target, line, TEXT_Clamp(x) - TEXT_Clamp(object->windowOrigin.x),
                      TEXT_Clamp(y) - TEXT_Clamp(object->windowOrigin.y));
    if (target.touched.left < target.touched.right) DC_Touched(object, target.touched);
    return TRUE;
}

// GetTextExtentPoint32A: the width of the text on one line (no prefixes; control characters take
// no room) and the font's height.
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    DCOBJ* object = DC_FromHandle(dc);
    TEXT_LAYOUT layout;
    if (!size || (length > 0 && !text) || length < 0 ||
        !TEXT_Begin(object, text, length, DT_NOPREFIX | DT_SINGLELINE, &layout))
        return FALSE;
    TEXT_Layout(layout, 0);
    size->cx = layout.lines.empty() ? 0 : layout.lines[0].width;
    size->cy = layout.metrics.tm.tmHeight;
    return TRUE;
}
