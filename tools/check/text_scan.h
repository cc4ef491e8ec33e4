// Warnings about the bytes of a menu file: a UTF-8 byte order mark, text in UTF-8 where the
// launcher reads the ANSI code page, and lines that end in a CR alone.
#pragma once

#include "check/line_index.h"

#include <string>
#include <vector>

struct ByteWarning {
    int line;
    const char* kind;
    std::string text;
};

// The warnings of the file in index, in line order: the byte order mark at line 1; the first
// UTF-8 sequence of each line other than a comment, unless utf8 is false (a double-byte code page,
// whose characters can look like UTF-8) or the file has the mark; each line with a CR that no LF
// follows.
std::vector<ByteWarning> ScanBytes(const LineIndex& index, bool utf8);

// The length of the well-formed UTF-8 sequence of two to four bytes at p (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0; its code point in *code.
int Utf8Sequence(const unsigned char* p, const unsigned char* end, unsigned* code);
