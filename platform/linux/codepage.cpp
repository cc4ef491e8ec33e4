// ANSI bytes to Unicode, as MultiByteToWideChar converts them for the code pages the program can
// draw in. The conversion itself is iconv's; the bytes where iconv and Windows disagree are
// handled here.
#include "linux/internal.h"
#include "linux/testing.h"

#include <cerrno>
#include <iconv.h>

struct CP_CONVERTER {
    UINT codePage = 0;
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
    bool singleByte = true;
};

// Opened on first use and kept: opening a converter costs far more than a conversion. One per
// code page the layer knows (locale.cpp names them for iconv).
static CP_CONVERTER CP_converters[16];

static CP_CONVERTER* CP_Converter(UINT codePage) {
    // Any other code page is read as Windows Latin 1.
    if (!LOCALE_IconvName(codePage)) codePage = 1252;
    CP_CONVERTER* converter = CP_converters;
    while (converter->codePage != 0 && converter->codePage != codePage) ++converter;
    if (converter->codePage == 0) {
        converter->codePage = codePage;
        converter->singleByte = !LOCALE_IsLeadByte(codePage, 0x81);
        converter->handle = iconv_open("UTF-32BE", LOCALE_IconvName(codePage));
        if (converter->handle == reinterpret_cast<iconv_t>(-1))
            PLATFORM_Warn("no converter for code page %u; text is drawn as Latin 1", codePage);
    }
    return converter;
}

// Converts one character starting at text (at most `available` bytes) and returns the number of
// bytes it took, 0 when the bytes do not form a character of the code page.
static int CP_ConvertOne(CP_CONVERTER* converter, const char* text, int available,
                         char32_t* character) {
    int maxBytes = converter->singleByte ? 1 : (available < 2 ? available : 2);
    for (int bytes = 1; bytes <= maxBytes; bytes++) {
        char* in = const_cast<char*>(text);
        size_t inLeft = bytes;
        unsigned char out[8];
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        iconv(converter->handle, nullptr, nullptr, nullptr, nullptr);
        size_t result = iconv(converter->handle, &in, &inLeft, &outPtr, &outLeft);
        if (result != static_cast<size_t>(-1) && inLeft == 0 && outLeft == 4) {
            *character = (char32_t(out[0]) << 24) | (char32_t(out[1]) << 16) |
                         (char32_t(out[2]) << 8) | char32_t(out[3]);
            return bytes;
        }
        if (result == static_cast<size_t>(-1) && errno != EINVAL) return 0;  // not a character
    }
    return 0;
}

// Windows maps the bytes 0x80 to 0x9F that its single-byte code pages leave undefined (in cp1252:
// 0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 control code points of the same value; iconv rejects
// them.
static bool CP_UndefinedC1(const CP_CONVERTER* converter, unsigned char byte) {
    return converter->singleByte && byte >= 0x80 && byte <= 0x9F;
}

std::u32string CP_ToUnicode(const char* text, int length, UINT codePage) {
    std::u32string result;
    if (!text || length <= 0) return result;
    result.reserve(length);
    CP_CONVERTER* converter = CP_Converter(codePage);
    bool usable = converter->handle != reinterpret_cast<iconv_t>(-1);
    for (int i = 0; i < length;) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80 || !usable) {  // ASCII is the same in every ANSI code page
            result.push_back(byte);
            i++;
            continue;
        }
        char32_t character = 0;
        int used = CP_ConvertOne(converter, text + i, length - i, &character);
        if (used == 0) {
            result.push_back(CP_UndefinedC1(converter, byte) ? char32_t(byte) : U'\uFFFD');
            used = 1;  // a bad lead byte is replaced alone; its follower is read afresh
        } else {
            result.push_back(character);
        }
        i += used;
    }
    return result;
}

std::u32string TEST_AnsiToUnicode(const char* bytes, int length, UINT codePage) {
    return CP_ToUnicode(bytes, length, codePage);
}
