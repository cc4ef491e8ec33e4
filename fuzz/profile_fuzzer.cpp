// The profile-string reader on a fuzzed INI file, with the queries the program makes and the
// list queries: every section the file names, every key of those sections, each read into
// buffers of several sizes that end exactly where the allocation ends, so that a write past the
// size or a missing NUL is caught. The first line of the input is also asked for as a section and
// the second as a key, with blanks and case changed.
#include "fuzz_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(false);
    return 0;
}

static const DWORD kSizes[] = {1, 2, 3, 10, 20, 256};
static const DWORD kValueSizes[] = {1, 3, 10};
constexpr size_t kMostNames = 8;  // sections of a file, and keys of a section, asked for

// One query into a buffer of exactly size bytes. Returns what was read, for further queries.
static std::string Query(const char* section, const char* key, const char* fallback, DWORD size,
                         const char* file) {
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 0x5A, size);
    DWORD result = GetPrivateProfileStringA(section, key, fallback, buffer.get(), size, file);
    FUZZ_CHECK(result < size);
    FUZZ_CHECK(buffer[result] == '\0');
    if (section && key) {  // a value: no NUL inside it
        FUZZ_CHECK(std::strlen(buffer.get()) == result);
        return std::string(buffer.get(), result);
    }
    // A list: names each ended by a NUL, the list by a second one (Win32 cuts it to size - 2).
    // A section without keys, or a buffer of 2, answers with the default (cut as a value is).
    size_t length = fallback ? std::strlen(fallback) : 0;
    bool plain = section && result <= length && std::memcmp(buffer.get(), fallback, result) == 0 &&
                 (result == length || result == size - 1);
    // The count leaves out the final NUL only: the last name's own NUL comes before it, unless
    // the list was cut, when two NULs end the buffer.
    if (size >= 2 && !plain) {
        FUZZ_CHECK(result <= size - 2);
        bool cut = result == size - 2 && buffer[result + 1] == '\0';
        FUZZ_CHECK(result == 0 ? buffer[1] == '\0' : buffer[result - 1] == '\0' || cut);
    }
    return std::string(buffer.get(), result);
}

// The names of a list answer.
static std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The same name as a caller may spell it: other case, blanks around it.
static std::string Respelled(const std::string& name) {
    std::string out = " " + name + "\t";
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

static void QuerySection(const std::string& section, const char* file) {
    std::vector<std::string> keys = Names(Query(section.c_str(), nullptr, "none", 4096, file));
    Query(section.c_str(), nullptr, "", 2, file);
    for (size_t k = 0; k < keys.size() && k < kMostNames; ++k) {
        std::string value =
            Query(section.c_str(), keys[k].c_str(), "\"quoted default\"", 256, file);
        for (DWORD size : kValueSizes) {
            std::string cut = Query(section.c_str(), keys[k].c_str(), "", size, file);
            FUZZ_CHECK(value.compare(0, cut.size(), cut) == 0);  // a shorter buffer keeps a prefix
        }
        Query(Respelled(section).c_str(), Respelled(keys[k]).c_str(), nullptr, 256, file);
    }
}

// The first two lines of the input, for asking about names the file may not hold.
static void FirstLines(const uint8_t* data, size_t size, std::string* first, std::string* second) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    size_t end = text.find('\n');
    *first = text.substr(0, std::min<size_t>(end, 300));
    if (end != std::string::npos) {
        size_t next = text.find('\n', end + 1);
        *second = text.substr(end + 1, std::min<size_t>(next - end - 1, 300));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TEST_COUNTS before = TEST_Counts();
    std::string path = FUZZ_WriteInput(data, size, ".ini");
    const char* file = path.c_str();
    std::vector<std::string> sections = Names(Query(nullptr, nullptr, "", 8192, file));
    for (DWORD cut : kSizes) Query(nullptr, nullptr, "", cut, file);
    for (size_t s = 0; s < sections.size() && s < kMostNames; ++s) QuerySection(sections[s], file);

    std::string first, second;
    FirstLines(data, size, &first, &second);
    for (DWORD cut : kSizes) Query(first.c_str(), second.c_str(), "  fallback  ", cut, file);
    Query(first.c_str(), nullptr, "none", 256, file);
    Query("Main", "Items", "", 256, file);
    Query("Main", "ItemColor", "NOCOLOR", 10, file);
    Query("ERROR", "ErrorTitle", "", 20, file);
    FUZZ_CheckCounts(before);
    FUZZ_Remove(path);
    return 0;
}
