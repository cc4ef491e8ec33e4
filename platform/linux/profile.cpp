// Profile strings: GetPrivateProfileStringA and GetProfileStringA over INI files parsed once and
// kept while their size and modification time stay the same.
//
// The reader follows Win32's observable rules: any run of CR and LF ends a line; lines are
// trimmed of 0x09-0x0D, 0x1A and blanks; "[name]" (the last ']' closes it) starts a section and
// lines before the first one form the section ""; the first '=' splits name and value, a line
// without one is a name without value; there are no comments; names compare ignoring ASCII case;
// the first section and the first entry of a name win; a NUL byte cuts the name or value it
// stands in.
#include "linux/internal.h"
#include "linux/testing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

struct PROFILE_ENTRY {
    std::string name;
    std::string value;
    bool hasValue = false;  // the line had an '='
};

struct PROFILE_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
// Folded name -> index of the first section or entry of that name.
using PROFILE_INDEX = std::unordered_map<std::string, size_t, PROFILE_HASH, std::equal_to<>>;

struct PROFILE_SECTION {
    std::string name;
    std::vector<PROFILE_ENTRY> entries;  // in file order
    PROFILE_INDEX index;
};

struct PROFILE_FILE {
    std::string path;  // the native name it was read through
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    UINT codePage = 0;                      // ANSI code page the text was converted to and read in
    std::vector<PROFILE_SECTION> sections;  // [0] is "", the lines before the first header
    PROFILE_INDEX index;
};

constexpr size_t PROFILE_cacheSize = 8;

// The family's state.
struct PROFILE_STATE {
    std::vector<std::unique_ptr<PROFILE_FILE>> cache;  // most recently used first
    PROFILE_FILE winIni;      // Linux has no win.ini: the one value it answers
    std::string winIniText;   // the text winIni was parsed from
    std::string scratch;      // the folded name of the current lookup
    bool caching = true;      // off only while a benchmark measures the reader without it
};
static PROFILE_STATE PROFILE_state;

// ---------------------------------------------------------------------------------------------
// Text

static bool PROFILE_IsBlank(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' ';
}

static std::string_view PROFILE_Trim(std::string_view text) {
    while (!text.empty() && PROFILE_IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && PROFILE_IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

static std::string_view PROFILE_CutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

static bool PROFILE_IsLead(UINT codePage, unsigned char c) {
    return c >= 0x81 && CP_IsLeadByte(codePage, c);
}

// ASCII letters to lower case; the second byte of a double-byte character stays as it is.
static const std::string& PROFILE_Fold(std::string_view name, UINT codePage, std::string* folded) {
    folded->assign(name);
    for (size_t i = 0; i < folded->size(); i++) {
        unsigned char c = (*folded)[i];
        if (PROFILE_IsLead(codePage, c)) i++;
        else if (c >= 'A' && c <= 'Z') (*folded)[i] = static_cast<char>(c + ('a' - 'A'));
    }
    return *folded;
}

// The position of the last ']' after the opening '[', or npos.
static size_t PROFILE_LastBracket(std::string_view line, UINT codePage) {
    size_t last = std::string_view::npos;
    for (size_t i = 1; i < line.size(); i++) {
        unsigned char c = line[i];
        if (PROFILE_IsLead(codePage, c)) i++;
        else if (c == ']') last = i;
    }
    return last;
}

// ---------------------------------------------------------------------------------------------
// Byte-order marks: UTF-8 and UTF-16 files are converted to the ANSI code page before parsing.

// A file's text in the ANSI code page: UTF-8 after EF BB BF, UTF-16 after FF FE (little-endian)
// or FE FF (big-endian); every other file's bytes pass through.
static std::string PROFILE_Decode(std::string bytes, UINT codePage) {
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return CP_Utf8ToAnsi(text.substr(3), codePage);
    if (text.substr(0, 2) == "\xFF\xFE") return CP_Utf16ToAnsi(text.substr(2), false, codePage);
    if (text.substr(0, 2) == "\xFE\xFF") return CP_Utf16ToAnsi(text.substr(2), true, codePage);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Parsing

static void PROFILE_AddSection(PROFILE_FILE* file, std::string_view name) {
    std::string folded;
    file->index.emplace(PROFILE_Fold(name, file->codePage, &folded), file->sections.size());
    file->sections.emplace_back();
    file->sections.back().name = name;
}

static void PROFILE_AddEntry(PROFILE_FILE* file, std::string_view line) {
    PROFILE_SECTION& section = file->sections.back();
    PROFILE_ENTRY entry;
    size_t equals = line.find('=');  // '=' is never the second byte of a double-byte character
    if (equals == std::string_view::npos) {
        entry.name = PROFILE_CutAtNul(line);
    } else {
        entry.name = PROFILE_CutAtNul(PROFILE_Trim(line.substr(0, equals)));
        entry.value = PROFILE_CutAtNul(PROFILE_Trim(line.substr(equals + 1)));
        entry.hasValue = true;
    }
    std::string folded;
    PROFILE_Fold(entry.name, file->codePage, &folded);
    section.index.emplace(std::move(folded), section.entries.size());
    section.entries.push_back(std::move(entry));
}

static void PROFILE_ParseLine(PROFILE_FILE* file, std::string_view line) {
    if (line.empty()) return;
    if (line[0] == '[') {
        size_t close = PROFILE_LastBracket(line, file->codePage);
        if (close != std::string_view::npos) {
            PROFILE_AddSection(file, PROFILE_CutAtNul(PROFILE_Trim(line.substr(1, close - 1))));
            return;
        }
    }
    PROFILE_AddEntry(file, line);
}

static void PROFILE_Parse(PROFILE_FILE* file, std::string_view text) {
    file->sections.clear();
    file->index.clear();
    PROFILE_AddSection(file, "");
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') pos++;
        std::string_view line = text.substr(start, pos - start);
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) pos++;
        PROFILE_ParseLine(file, PROFILE_Trim(line));
    }
}

// ---------------------------------------------------------------------------------------------
// The cache

static bool PROFILE_SameFile(const PROFILE_FILE& file, const struct stat& info, UINT codePage) {
    return file.device == info.st_dev && file.inode == info.st_ino && file.size == info.st_size &&
           file.modified.tv_sec == info.st_mtim.tv_sec &&
           file.modified.tv_nsec == info.st_mtim.tv_nsec && file.codePage == codePage;
}

static bool PROFILE_ReadAll(int fd, std::string* bytes) {
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        bytes->append(chunk, static_cast<size_t>(got));
    }
}

// Reads and parses a regular file; null when it cannot be read. The identity recorded is the
// one from before reading, so a change while reading shows at the next call.
static std::unique_ptr<PROFILE_FILE> PROFILE_Load(const std::string& path, UINT codePage) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // never waits on a FIFO
    if (fd < 0) return nullptr;
    struct stat info;
    std::string bytes;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && PROFILE_ReadAll(fd, &bytes);
    close(fd);
    if (!ok) return nullptr;
    auto file = std::make_unique<PROFILE_FILE>();
    file->path = path;
    file->device = info.st_dev;
    file->inode = info.st_ino;
    file->size = info.st_size;
    file->modified = info.st_mtim;
    file->codePage = codePage;
    PROFILE_Parse(file.get(), PROFILE_Decode(std::move(bytes), codePage));
    return file;
}

// The native name of a Windows-style one and the file's identity; false when there is no such
// file. A name found as written costs one lookup; only the others are resolved component by
// component (PATH_ToNative), which gives the same file for the names found as written.
static bool PROFILE_Find(LPCSTR fileName, std::string* path, struct stat* info) {
    if (PATH_Direct(fileName, path) && stat(path->c_str(), info) == 0) return true;
    *path = PATH_ToNative(fileName);
    return !path->empty() && stat(path->c_str(), info) == 0;
}

// The parsed file for a Windows-style name, from the cache while the file's identity, size and
// modification time are those it was read with; null when there is no readable file. The cache
// knows files by their identity, so every name of a file finds its entry.
static const PROFILE_FILE* PROFILE_Open(LPCSTR fileName) {
    std::vector<std::unique_ptr<PROFILE_FILE>>& cache = PROFILE_state.cache;
    if (!PROFILE_state.caching) cache.clear();
    std::string path;
    struct stat info;
    if (!PROFILE_Find(fileName, &path, &info) || !S_ISREG(info.st_mode)) return nullptr;
    UINT codePage = GetACP();
    auto cached = std::find_if(cache.begin(), cache.end(), [&](const auto& file) {
        return file->device == info.st_dev && file->inode == info.st_ino;
    });
    if (cached != cache.end()) {
        if (PROFILE_SameFile(**cached, info, codePage)) {
            std::rotate(cache.begin(), cached, cached + 1);
            return cache.front().get();
        }
        cache.erase(cached);
    }
    std::unique_ptr<PROFILE_FILE> file;
    try {
        file = PROFILE_Load(path, codePage);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!file) return nullptr;
    if (cache.size() == PROFILE_cacheSize) cache.pop_back();
    cache.insert(cache.begin(), std::move(file));
    return cache.front().get();
}

// Linux has no win.ini. The one value the program reads from it, [intl] sLanguage, comes from the
// POSIX locale; everything else is absent.
static const PROFILE_FILE* PROFILE_WinIni(void) {
    std::string text = "[intl]\r\nsLanguage=" + LOCALE_LanguageCode() + "\r\n";
    UINT codePage = GetACP();
    if (PROFILE_state.winIniText != text || PROFILE_state.winIni.codePage != codePage) {
        PROFILE_state.winIniText = text;
        PROFILE_state.winIni.codePage = codePage;
        PROFILE_Parse(&PROFILE_state.winIni, text);
    }
    return &PROFILE_state.winIni;
}

// ---------------------------------------------------------------------------------------------
// Answers

// The query's name is trimmed first, except when Win32 lists a section's keys (a null key).
static const PROFILE_SECTION* PROFILE_FindSection(const PROFILE_FILE* file, LPCSTR name,
                                                  bool trim) {
    if (!file) return nullptr;
    std::string_view wanted = trim ? PROFILE_Trim(name) : std::string_view(name);
    auto found = file->index.find(PROFILE_Fold(wanted, file->codePage, &PROFILE_state.scratch));
    return found == file->index.end() ? nullptr : &file->sections[found->second];
}

static const PROFILE_ENTRY* PROFILE_FindEntry(const PROFILE_FILE* file,
                                              const PROFILE_SECTION* section, LPCSTR key) {
    if (!section) return nullptr;
    PROFILE_Fold(PROFILE_Trim(key), file->codePage, &PROFILE_state.scratch);
    auto found = section->index.find(PROFILE_state.scratch);
    return found == section->index.end() ? nullptr : &section->entries[found->second];
}

// A value (or default) of two or more characters quoted with the same character at both ends
// loses the pair. The copy is cut to size - 1 characters, except that Win32 gives n - 1 characters
// of a quoted value of inner length n read into a buffer of n + 1.
static DWORD PROFILE_CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
        if (!value.empty() && size == value.size() + 1) value.remove_suffix(1);
    }
    size_t count = std::min<size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// The default loses its trailing blanks (never its first character); null stands for "".
static DWORD PROFILE_CopyDefault(LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    std::string_view value = defaultValue ? defaultValue : "";
    while (value.size() > 1 && value.back() == ' ') value.remove_suffix(1);
    return PROFILE_CopyValue(value, buffer, size);
}

// A list of names, each NUL-terminated, ended by a second NUL. When it does not fit, Win32 cuts
// it to size - 2 characters, ends it with two NULs and returns size - 2.
static DWORD PROFILE_CopyList(const std::vector<std::string_view>& names, LPSTR buffer,
                              DWORD size) {
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (std::string_view name : names) list.append(name).push_back('\0');
    if (list.size() <= size - 2) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty()) buffer[1] = '\0';
        return static_cast<DWORD>(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}

// Names of the sections; "" (the lines before the first header, or "[]") is not listed.
static std::vector<std::string_view> PROFILE_SectionNames(const PROFILE_FILE* file) {
    std::vector<std::string_view> names;
    if (!file) return names;
    for (const PROFILE_SECTION& section : file->sections) {
        if (!section.name.empty()) names.push_back(section.name);
    }
    return names;
}

// Names of a section's entries that have a value, as Win32 lists them: not those without '=',
// not those starting with ';', and not the empty name, which would end the list.
static std::vector<std::string_view> PROFILE_KeyNames(const PROFILE_SECTION* section) {
    std::vector<std::string_view> names;
    if (!section) return names;
    for (const PROFILE_ENTRY& entry : section->entries) {
        bool listed = entry.hasValue && !entry.name.empty() && entry.name[0] != ';';
        if (listed) names.push_back(entry.name);
    }
    return names;
}

static DWORD PROFILE_Answer(const PROFILE_FILE* file, LPCSTR section, LPCSTR key,
                            LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    if (!section) return PROFILE_CopyList(PROFILE_SectionNames(file), buffer, size);
    const PROFILE_SECTION* found = PROFILE_FindSection(file, section, key != nullptr);
    if (!key) {
        std::vector<std::string_view> names = PROFILE_KeyNames(found);
        if (!names.empty() && size > 2) return PROFILE_CopyList(names, buffer, size);
    }
    const PROFILE_ENTRY* entry = key ? PROFILE_FindEntry(file, found, key) : nullptr;
    if (entry && entry->hasValue) return PROFILE_CopyValue(entry->value, buffer, size);
    return PROFILE_CopyDefault(defaultValue, buffer, size);
}

// GetPrivateProfileStringA: Win32's answers for values, defaults, size 0, and the lists for a null
// section (section names) or a null key (the section's keys; the default when it has none or the
// buffer holds no name, size 2). Differs: an entry with an empty name is left out of the key list,
// where Win32 puts an empty string that ends the list early. A null file reads win.ini as on
// Win32 (see GetProfileStringA). Differs: a bare file name is looked for in the current directory,
// not in the Windows directory; a missing file sets ERROR_FILE_NOT_FOUND and answers as empty.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                      DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0) return 0;
    const PROFILE_FILE* file = fileName ? PROFILE_Open(fileName) : PROFILE_WinIni();
    if (!file) SetLastError(ERROR_FILE_NOT_FOUND);
    return PROFILE_Answer(file, section, key, defaultValue, buffer, size);
}

// GetProfileStringA: Win32 reads the user's win.ini. Linux has none: [intl] sLanguage answers the
// language of the POSIX locale (LOCALE_LanguageCode) and every other value is absent, with the same
// copying, cutting and return rules as GetPrivateProfileStringA.
DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, nullptr);
}

void TEST_SetProfileCache(bool enabled) {
    PROFILE_state.caching = enabled;
    if (!enabled) PROFILE_state.cache.clear();
}
