// The lines of a menu file with the place of every section and key, found as the profile reader
// finds them, so that a finding names the line that causes it. Lines are numbered by their LF
// bytes, as editors and the launcher's checks number them.
//
// Only a finding asks where a line is, so the index is made on the first question: the file as
// read is all that a file without findings costs. Names are views of the bytes; a question
// allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct IndexedKey {
    std::string_view name;  // trimmed, as written
    int line;
};

struct IndexedSection {
    std::string_view name;  // trimmed, as written; "" for the lines before the first header
    int line;               // the header's line; 0 for the lines before the first header
    size_t firstKey;        // its keys: keys[firstKey] up to the next section's firstKey
};

struct LineIndex {
    std::string bytes;  // the file as read

    // Made on the first question (the index is filled in as it is asked, hence mutable).
    struct Made {
        bool haveLines = false;
        bool haveSections = false;
        std::vector<size_t> lineStarts;        // where each line starts: n at lineStarts[n - 1]
        std::vector<IndexedSection> sections;  // in file order, the lines before any header first
        std::vector<IndexedKey> keys;          // every key line, in file order
        // The first section of each name, by its ProfileNameKey (format/section_match.h).
        std::unordered_map<std::string, size_t> firstSection;
    };
    mutable Made made;

    // The views of an index point into its own bytes, which a copy or a move does not take
    // along (a short string moves by copying): the index is made again when asked.
    LineIndex() = default;
    LineIndex(const LineIndex& other) : bytes(other.bytes) {}
    LineIndex(LineIndex&& other) noexcept : bytes(std::move(other.bytes)) { other.made = Made(); }
    LineIndex& operator=(const LineIndex& other) {
        if (this != &other) bytes = other.bytes, made = Made();
        return *this;
    }
    LineIndex& operator=(LineIndex&& other) noexcept {
        if (this != &other) bytes = std::move(other.bytes), made = Made(), other.made = Made();
        return *this;
    }
};

// Reads the file path, found as the launcher's file calls find it (a Windows path, relative to
// the current folder), and indexes it. False when it cannot be read.
bool ReadLineIndex(const char* path, LineIndex* index);

// Indexes bytes held in memory. Any run of CR and LF ends a line, blanks and controls around a line
// are not part of it, a header is what HeaderName (format/section_match.h) takes for one, and any
// other line is a key, up to its first "=" (the profile reader has no comments).
void IndexLines(std::string bytes, LineIndex* index);

// The number of lines: one more than the LF bytes.
size_t LineCount(const LineIndex& index);

// The line of the first section named section, as the profile reader matches section names
// (format/section_match.h); 0 when there is none.
int LineOfSection(const LineIndex& index, const char* section);

// The line of the first key named key in the first section named section, the one the profile
// reader answers from; 0 when there is none.
int LineOfKey(const LineIndex& index, const char* section, const char* key);

// The bytes of line n without its line end; "" for a line outside the file. The view lasts as
// long as the index's bytes.
std::string_view LineView(const LineIndex& index, int line);

// Whether two names are equal without regard to the case of the letters A to Z (file names), and
// a hash that such names share.
bool SameName(std::string_view a, std::string_view b);
struct FoldedHash {
    size_t operator()(std::string_view name) const;
};
