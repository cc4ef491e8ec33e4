// The lines of a menu file with the place of every section and key, found as the profile reader
// finds them, so that a finding names the line that causes it. Lines are numbered by their LF
// bytes, as editors and the launcher's checks number them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

struct IndexedKey {
    std::string name;  // trimmed, as written
    int line;
};

struct IndexedSection {
    std::string name;  // trimmed, as written; "" for the lines before the first header
    int line;          // the header's line; 0 for the lines before the first header
    std::vector<IndexedKey> keys;
};

struct LineIndex {
    std::string bytes;                     // the file as read
    std::vector<size_t> lineStarts;        // where each line starts: line n at lineStarts[n - 1]
    std::vector<IndexedSection> sections;  // in file order, the lines before any header first
    std::unordered_map<std::string, size_t> firstSection;  // upper-cased name: its first section
};

// Reads the file path, found as the launcher's file calls find it (a Windows path, relative to
// the current folder), and indexes it. False when it cannot be read.
bool ReadLineIndex(const char* path, LineIndex* index);

// Indexes bytes held in memory. Any run of CR and LF ends a line, blanks and controls around a line
// are not part of it, a line that starts with "[" and holds "]" is a header, and any other line is
// a key, up to its first "=" (the profile reader has no comments).
void IndexLines(std::string bytes, LineIndex* index);

// The line of the first section named section (letter case aside, blanks around it trimmed); 0
// when there is none.
int LineOfSection(const LineIndex& index, const char* section);

// The line of the first key named key in the first section named section, the one the profile
// reader answers from; 0 when there is none.
int LineOfKey(const LineIndex& index, const char* section, const char* key);

// The bytes of line n without its line end; "" for a line outside the file.
std::string LineText(const LineIndex& index, int line);

// Whether two names are equal without regard to the case of the letters A to Z.
bool SameName(const std::string& a, const std::string& b);

// The name with the letters a to z in capitals, as names are compared.
std::string UpperName(std::string name);
