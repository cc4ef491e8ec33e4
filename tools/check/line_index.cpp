#include "check/line_index.h"

#include "winapi.h"

#include <cstring>

bool ReadLineIndex(const char* path, LineIndex* index) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(file, nullptr);
    std::string bytes(size == INVALID_FILE_SIZE ? 0 : size, '\0');
    DWORD got = 0;
    bool ok = size != INVALID_FILE_SIZE &&
              (size == 0 || (ReadFile(file, bytes.data(), size, &got, nullptr) && got == size));
    CloseHandle(file);
    if (ok) IndexLines(std::move(bytes), index);
    return ok;
}

// The profile reader's blanks: tab to carriage return, the old end-of-file byte and the space.
static bool IsBlank(char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; }

static std::string Trimmed(const char* start, size_t length) {
    const char* nul = static_cast<const char*>(std::memchr(start, '\0', length));
    if (nul) length = static_cast<size_t>(nul - start);  // a zero byte cuts the name
    size_t begin = 0, end = length;
    while (begin < end && IsBlank(start[begin])) begin++;
    while (end > begin && IsBlank(start[end - 1])) end--;
    return std::string(start + begin, end - begin);
}

// One line of the profile reader's view: a header or a key of the section last opened.
static void IndexLine(LineIndex* index, const char* text, size_t length, int line) {
    std::string trimmed = Trimmed(text, length);
    if (trimmed.empty()) return;
    size_t close = trimmed.rfind(']');
    if (trimmed[0] == '[' && close != std::string::npos) {
        index->sections.push_back({Trimmed(trimmed.data() + 1, close - 1), line, {}});
        index->firstSection.emplace(UpperName(index->sections.back().name),
                                    index->sections.size() - 1);
        return;
    }
    size_t equals = trimmed.find('=');
    index->sections.back().keys.push_back(
        {Trimmed(trimmed.data(), equals == std::string::npos ? trimmed.size() : equals), line});
}

void IndexLines(std::string bytes, LineIndex* index) {
    index->bytes = std::move(bytes);
    index->lineStarts.assign(1, 0);
    index->sections.assign(1, IndexedSection{"", 0, {}});
    index->firstSection.clear();
    const std::string& text = index->bytes;
    // A UTF-8 byte order mark makes the profile reader decode the file; it is not part of a name.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 1, startLine = 1;
    for (size_t i = start; i <= text.size(); i++) {
        bool end = i == text.size() || text[i] == '\r' || text[i] == '\n';
        if (!end) continue;
        if (i > start) IndexLine(index, text.data() + start, i - start, startLine);
        if (i < text.size() && text[i] == '\n') {
            line++;
            index->lineStarts.push_back(i + 1);
        }
        start = i + 1;
        startLine = line;
    }
}

std::string UpperName(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

bool SameName(const std::string& a, const std::string& b) { return UpperName(a) == UpperName(b); }

static const IndexedSection* FindSection(const LineIndex& index, const char* section) {
    auto found = index.firstSection.find(UpperName(Trimmed(section, std::strlen(section))));
    return found == index.firstSection.end() ? nullptr : &index.sections[found->second];
}

int LineOfSection(const LineIndex& index, const char* section) {
    const IndexedSection* found = FindSection(index, section);
    return found ? found->line : 0;
}

int LineOfKey(const LineIndex& index, const char* section, const char* key) {
    const IndexedSection* found = FindSection(index, section);
    if (!found) return 0;
    std::string name = Trimmed(key, std::strlen(key));
    for (const IndexedKey& entry : found->keys) {
        if (SameName(entry.name, name)) return entry.line;
    }
    return 0;
}

std::string LineText(const LineIndex& index, int line) {
    if (line < 1 || static_cast<size_t>(line) > index.lineStarts.size()) return {};
    size_t start = index.lineStarts[line - 1];
    bool lineFeed = static_cast<size_t>(line) < index.lineStarts.size();
    size_t end = lineFeed ? index.lineStarts[line] - 1 : index.bytes.size();
    if (lineFeed && end > start && index.bytes[end - 1] == '\r') end--;  // the CR of a CR LF
    return index.bytes.substr(start, end - start);
}
