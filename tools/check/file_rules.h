// The file as the launcher reads it: findings about the bytes and lines of a menu file that the
// profile reader and the launcher's checks take otherwise than the author meant. Each rule takes
// the file's lines (check/line_index.h) and returns its findings in line order.
#pragma once

#include "check/line_index.h"

#include <string>
#include <string_view>
#include <vector>

struct FileFinding {
    int line;
    bool error;
    const char* kind;
    std::string text;
};

// A key given a second time in one section: the profile reader answers from the first.
std::vector<FileFinding> DuplicateKeys(const LineIndex& index);

// A line of more bytes than the launcher's checks read as one line (1023 before its line end).
std::vector<FileFinding> LongLines(const LineIndex& index);

// Whether the bytes are UTF-16: a byte order mark, or zero bytes in every other place.
bool LooksUtf16(std::string_view bytes);

// Values the launcher cuts or shows otherwise than written: an ErrorTitle longer than it keeps,
// and in texts that are not text elements (WindowTitle, the [ERROR] texts) a backslash escape,
// which only the text field of a text element knows.
std::vector<FileFinding> CutValues(const LineIndex& index);

// Text in UTF-8 in a file of codePage other than 1252, where bytes of that code page can look
// like UTF-8: a line is taken for UTF-8 only when all its bytes of 0x80 and above are UTF-8, and
// (in a single-byte code page) every character they give is one of the code page's scripts, or
// (in a double-byte one) one of them needs three bytes or more.
std::vector<FileFinding> Utf8InCodePage(const LineIndex& index, unsigned codePage);

// "Windows-1250 (Central European)": how a finding advises saving a file of codePage.
std::string CodePageName(unsigned codePage);

// The byte findings of a definition file of codePage: UTF-16 once, else the byte scan's
// warnings (check/text_scan.h) judged by the code page, then the rules above.
std::vector<FileFinding> DefinitionFileRules(const LineIndex& index, unsigned codePage);

// The same for the locator file, which only the profile reader reads: UTF-16 without a byte order
// mark (with one, the profile reader decodes it and nothing is said of its bytes), a missing
// [LocalIniFileRef] header (an error at line 1), keys given twice, long lines.
std::vector<FileFinding> LocatorFileRules(const LineIndex& index);

// The note for a format error of a value in a double-byte code page whose text has a character
// ending in the byte 0x5C (a backslash) right before a comma: the checks read them as an escaped
// comma, so the value has a field too few. "" when the value has none.
std::string DoubleByteCommaNote(std::string_view value, unsigned codePage);
