#include "check/text_scan.h"

#include <cstdio>

static bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence of two to four bytes at p (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0; its code point in *code.
static int Utf8Sequence(const unsigned char* p, const unsigned char* end, unsigned* code) {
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

static bool IsComment(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == ';';
}

static void ScanLine(const std::string& text, int line, bool utf8, std::vector<ByteWarning>* out) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = begin + text.size();
    utf8 = utf8 && !IsComment(text);
    for (const unsigned char* p = begin; utf8 && p < end; p++) {
        unsigned code;
        int length = Utf8Sequence(p, end, &code);
        if (length) {
            out->push_back({line, "utf-8", Utf8Warning(p, length, code)});
            break;
        }
    }
    if (text.find('\r') != std::string::npos) {
        out->push_back(
            {line, "cr",
             "a line ends in a CR without an LF: the launcher's checks read everything up "
             "to the next LF as one line, where Windows' reader sees several; save the "
             "file with CR LF line ends"});
    }
}

std::vector<ByteWarning> ScanBytes(const LineIndex& index, bool utf8) {
    std::vector<ByteWarning> warnings;
    bool mark = index.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (mark) {
        warnings.push_back(
            {1, "bom",
             "the file starts with a UTF-8 byte order mark, which the launcher's checks "
             "read as part of the first line; save the file as Windows-1252 (ANSI), "
             "without a byte order mark"});
    }
    for (size_t n = 1; n <= index.lineStarts.size(); n++) {
        std::string text = LineText(index, static_cast<int>(n));
        if (n == 1 && mark) text.erase(0, 3);
        ScanLine(text, static_cast<int>(n), utf8 && !mark, &warnings);
    }
    return warnings;
}
