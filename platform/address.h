// Which command values the shell takes for an address rather than a file, one rule for the Linux
// layer's ShellExecuteA (which hands addresses to the desktop's opener) and the checker (which
// does not look for them as files).
#pragma once

#include <cstddef>

// True for text that starts with a URI scheme and a colon ("http:", "mailto:", "ms-settings:"): a
// letter, then letters, digits, '+', '-' or '.', two characters at least. A letter and a colon
// is a drive ("C:\setup.exe"), not an address.
inline bool IsAddress(const char* text, size_t length) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (length == 0 || !isLetter(text[0])) return false;
    size_t n = 1;
    while (n < length && (isLetter(text[n]) || (text[n] >= '0' && text[n] <= '9') ||
                          text[n] == '+' || text[n] == '-' || text[n] == '.'))
        n++;
    return n >= 2 && n < length && text[n] == ':';
}
