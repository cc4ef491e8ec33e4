#include "check/text_scan.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

static bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

int Utf8Sequence(const unsigned char* p, const unsigned char* end, unsigned* code) {
    unsigned char c = p[0];
    int length = c >= 0xC2 && c <= 0xDF   ? 2
                 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4
                                          : 0;
    if (length == 0 || end - p < length) return 0;
    for (int i = 1; i < length; i++) {
        if (!Continuation(p[i])) return 0;
    }
    unsigned char second = p[1];
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    *code = c & (0xFF >> (length + 1));
    for (int i = 1; i < length; i++) *code = (*code << 6) | (p[i] & 0x3F);
    return length;
}

static std::string Utf8Warning(const unsigned char* p, int length, unsigned code) {
    std::string bytes;
    for (int i = 0; i < length; i++) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", p[i]);
        bytes += hex;
    }
    char point[16];
    std::snprintf(point, sizeof point, "U+%04X", code);
    return "text in UTF-8 (bytes " + bytes + " for " + point +
           "): the launcher reads the file in the ANSI code page (Windows-1252 for Western "
           "languages), where these bytes are " +
           std::to_string(length) + " characters; save the file as Windows-1252 (ANSI)";
}

// A comment: the first character other than a blank or a tab is ";".
static bool IsComment(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == ';';
}

static const char kCrText[] =
    "a line ends in a CR without an LF: the launcher's checks read everything up to the next LF "
    "as one line, where Windows' reader sees several; save the file with CR LF line ends";

// 0x80 in each byte of x that is zero, 0 in the others (exact: no carry crosses a byte).
static uint64_t ZeroBytes(uint64_t x) {
    const uint64_t low = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & low) + low) | x | low);
}

// The bytes worth a look: a CR that no LF follows, and, when high is set, a byte of 0x80 or
// above (which can start a UTF-8 sequence).
static bool Worth(const unsigned char* b, size_t n, size_t p, bool high) {
    return (high && b[p] >= 0x80) || (b[p] == '\r' && (p + 1 == n || b[p + 1] != '\n'));
}

// The first byte worth a look at p or after it, or n; eight bytes at a time where none is.
static size_t NextWorth(const unsigned char* b, size_t n, size_t p, bool high) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highBits = high ? 0x8080808080808080ull : 0;
    for (;;) {
        while (p + 9 <= n) {
            uint64_t word, next;
            std::memcpy(&word, b + p, 8);
            std::memcpy(&next, b + p + 1, 8);  // byte i of next follows byte i of word
            uint64_t lone = ZeroBytes(word ^ (ones * '\r')) & ~ZeroBytes(next ^ (ones * '\n'));
            if (lone | (word & highBits)) break;
            p += 8;
        }
        size_t stop = p + 9 <= n ? p + 8 : n;
        for (; p < stop; p++) {
            if (Worth(b, n, p, high)) return p;
        }
        if (p >= n) return n;
    }
}

std::vector<ByteWarning> ScanBytes(const LineIndex& index, bool utf8) {
    std::vector<ByteWarning> warnings;
    std::string_view bytes = index.bytes;
    bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark) {
        warnings.push_back(
            {1, "bom",
             "the file starts with a UTF-8 byte order mark, which the launcher's checks "
             "read as part of the first line; save the file as Windows-1252 (ANSI), "
             "without a byte order mark"});
    }
    utf8 = utf8 && !mark;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    // The lines are numbered as the bytes worth a look are found, from the LF bytes before them.
    int line = 1;
    size_t lineStart = 0, counted = 0;
    int utf8Line = 0, crLine = 0;  // the last line looked at for each warning
    std::vector<ByteWarning> crs;
    for (size_t p = NextWorth(b, n, 0, utf8); p < n; p = NextWorth(b, n, p + 1, utf8)) {
        while (const void* lf = std::memchr(b + counted, '\n', p - counted)) {
            counted = static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) + 1;
            lineStart = counted;
            line++;
        }
        counted = p;
        if (b[p] == '\r') {
            if (crLine != line) crs.push_back({line, "cr", kCrText});
            crLine = line;
            continue;
        }
        if (utf8Line == line) continue;  // the first sequence of a line is the one named
        utf8Line = line;
        const void* lf = std::memchr(b + p, '\n', n - p);
        size_t end = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) : n;
        if (lf && end > p && b[end - 1] == '\r') end--;
        if (IsComment(bytes.substr(lineStart, end - lineStart))) continue;
        for (size_t q = p; q < end; q++) {
            unsigned code;
            int length = Utf8Sequence(b + q, b + end, &code);
            if (length) {
                warnings.push_back({line, "utf-8", Utf8Warning(b + q, length, code)});
                break;
            }
        }
    }
    // Each line's UTF-8 warning comes before its CR warning.
    std::vector<ByteWarning> merged;
    merged.reserve(warnings.size() + crs.size());
    size_t c = 0;
    for (ByteWarning& w : warnings) {
        while (c < crs.size() && crs[c].line < w.line) merged.push_back(std::move(crs[c++]));
        merged.push_back(std::move(w));
    }
    while (c < crs.size()) merged.push_back(std::move(crs[c++]));
    return merged;
}
