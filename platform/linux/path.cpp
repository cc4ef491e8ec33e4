// Paths: Windows-style paths from menu files turned into native ones, the current directory, and
// full path names.
#include "linux/internal.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123
#endif

// The native current directory; empty when it cannot be had (it was removed, say).
static std::string PATH_CurrentDirectory(void) {
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

static void PATH_Split(const std::string& path, std::vector<std::string>* parts) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts->push_back(path.substr(start, end - start));
        start = end + 1;
    }
}

static std::string PATH_Join(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path;
}

// Win32 drops the trailing dots and blanks of a name ("readme.txt. " is "readme.txt").
static void PATH_StripTrailing(std::string* name) {
    while (!name->empty() && (name->back() == '.' || name->back() == ' ')) name->pop_back();
}

static unsigned char PATH_AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 'a' - 'A') : c;
}

// A name as it is compared without regard to case: ASCII letters folded byte by byte, or, for a
// name in UTF-8 with other characters, the lower-case form of each letter of the alphabets the
// ANSI code pages hold (Latin, Greek, Cyrillic), as Windows' file systems fold them.
static std::u32string PATH_Folded(std::string_view name, bool unicode) {
    std::u32string folded;
    if (unicode) {
        for (char32_t c : CP_Utf8ToUnicode(name)) folded.push_back(STRING_ToLower(c));
    } else {
        for (char c : name) folded.push_back(PATH_AsciiLower(static_cast<unsigned char>(c)));
    }
    return folded;
}

static bool PATH_IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The entry of a folder whose name equals `name` without regard to case (letters of every
// alphabet when unicode, else ASCII letters only); when several do, the smallest in byte order,
// so that the answer does not depend on the folder's order.
static bool PATH_FindIgnoringCase(const std::string& folder, const std::string& name, bool unicode,
                                  std::string* found) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    std::u32string wanted = PATH_Folded(name, unicode);
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (PATH_Folded(candidate, unicode) != wanted) continue;
        if (!any || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

static bool PATH_Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The native name of one component in a folder that exists: its UTF-8 form first, as written and
// then without regard to case; then the bytes as they were written (media whose names are held in
// an ANSI code page), the same two ways. False when none exists.
static bool PATH_FindName(const std::string& folder, const std::string& name, UINT codePage,
                          std::string* found) {
    std::string utf8 = CP_AnsiToUtf8(name, codePage);
    std::string prefix = folder == "/" ? folder : folder + "/";
    bool ascii = utf8 == name && PATH_IsAscii(name);
    for (int form = 0; form < (ascii ? 1 : 2); form++) {
        const std::string& candidate = form == 0 ? utf8 : name;
        if (form == 1 && candidate == utf8) break;
        if (PATH_Exists(prefix + candidate)) {
            *found = candidate;
            return true;
        }
        if (PATH_FindIgnoringCase(folder, candidate, form == 0 && !ascii, found)) return true;
    }
    return false;
}

// Appends one component (ANSI, in the code page) to an absolute path held as parts. `existing`
// counts the leading parts known to exist; below a part that does not exist nothing is looked
// up, and a name that does not exist is kept in its UTF-8 form (the name a new file gets).
static void PATH_Append(std::vector<std::string>* parts, size_t* existing, std::string name,
                        UINT codePage) {
    if (name == ".") return;
    if (name == "..") {
        if (!parts->empty()) parts->pop_back();
        if (*existing > parts->size()) *existing = parts->size();
        return;
    }
    PATH_StripTrailing(&name);
    if (name.empty()) return;
    std::string native;
    if (*existing == parts->size() && PATH_FindName(PATH_Join(*parts), name, codePage, &native))
        ++*existing;
    else
        native = CP_AnsiToUtf8(name, codePage);
    parts->push_back(native);
}

// The components of a Windows path in the code page: split at '\' and '/', except where the
// byte is the trail byte of a double-byte character (0x5C is one in 932, 936 and 950).
static void PATH_SplitWindows(std::string_view path, UINT codePage,
                              std::vector<std::string>* parts) {
    std::string name;
    for (size_t i = 0; i < path.size(); i++) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (CP_IsLeadByte(codePage, c) && i + 1 < path.size()) {
            name += path[i];
            name += path[++i];
        } else if (c == '\\' || c == '/') {
            if (!name.empty()) parts->push_back(std::move(name));
            name.clear();
        } else {
            name += path[i];
        }
    }
    if (!name.empty()) parts->push_back(std::move(name));
}

// Whether the last byte of a Windows path is a separator (not the trail byte of a character).
static bool PATH_EndsWithSeparator(std::string_view path, UINT codePage) {
    bool separator = false;
    for (size_t i = 0; i < path.size(); i++) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        separator = c == '\\' || c == '/';
        if (CP_IsLeadByte(codePage, c) && i + 1 < path.size()) i++, separator = false;
    }
    return separator;
}

// ---------------------------------------------------------------------------------------------
// Names without an ANSI form

// A native folder whose name has no ANSI form (a mount point /media/<user> in another script, say)
// comes back from the layer with '?' for the characters the code page lacks, as Windows gives
// it; the layer remembers which native path each such text stood for, so that the program's paths
// built on it (the current folder handed to the shell, the recovery's argument) lead back there.
struct PATH_GIVEN {
    std::string ansi;
    std::string native;
};

// The family's state: the texts given out for names without an ANSI form, the newest last.
struct PATH_STATE {
    std::vector<PATH_GIVEN> given;
};
static PATH_STATE PATH_state;

constexpr size_t PATH_kGivenKept = 16;

std::string PATH_ToAnsi(const std::string& native) {
    std::string ansi;
    if (CP_AnsiForm(native, GetACP(), &ansi)) return ansi;
    if (!CP_IsUtf8(native)) ansi = native;  // bytes of some code page: given as they are
    if (ansi == native) return ansi;
    std::erase_if(PATH_state.given, [&](const PATH_GIVEN& g) { return g.ansi == ansi; });
    if (PATH_state.given.size() >= PATH_kGivenKept) PATH_state.given.erase(PATH_state.given.begin());
    PATH_state.given.push_back({ansi, native});
    return ansi;
}

// The native path a given text at the start of path stands for, with the length of that text;
// null when path starts with none. The text must end where a component ends (trailing dots and
// blanks aside, which Win32 drops: ".\" joins a command to a folder).
static const PATH_GIVEN* PATH_GivenPrefix(std::string_view path, size_t* length) {
    for (auto g = PATH_state.given.rbegin(); g != PATH_state.given.rend(); ++g) {
        if (path.substr(0, g->ansi.size()) != g->ansi) continue;
        size_t end = g->ansi.size();
        while (end < path.size() && (path[end] == '.' || path[end] == ' ')) end++;
        if (end == path.size() || path[end] == '\\' || path[end] == '/') {
            *length = g->ansi.size();
            return &*g;
        }
    }
    return nullptr;
}

// The root of the file system that holds the current directory, its mount point: the highest
// folder above it on the same device. A rooted Windows path (\images\top.bmp) names the root of
// the current drive, which is the medium the menu runs from; this is that medium's root. "/" when
// the current directory cannot be had.
static std::string PATH_FileSystemRoot(void) {
    std::string folder = PATH_CurrentDirectory();
    struct stat here;
    if (folder.empty() || stat(folder.c_str(), &here) != 0) return "/";
    while (folder != "/") {
        size_t slash = folder.rfind('/');
        std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
        struct stat above;
        if (stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev) break;
        folder = parent;
    }
    return folder;
}

// Relative paths start at the current directory, which exists; a path rooted with a backslash
// (no drive) starts at the root of the current directory's file system, as on Windows at the root
// of the current drive, and one starting with '/' is a native absolute path. "." and ".." are
// resolved by name as Win32 resolves them, not through symbolic links. Returns "" for an empty
// path.
std::string PATH_ToNative(const char* windowsPath) {
    if (!windowsPath || !*windowsPath) return {};
    UINT codePage = GetACP();
    std::string_view path = windowsPath;
    std::vector<std::string> parts;
    size_t given = 0;
    if (const PATH_GIVEN* g = PATH_GivenPrefix(path, &given)) {
        PATH_Split(g->native, &parts);
        path.remove_prefix(given);
    } else if (path[0] == '\\') {
        PATH_Split(PATH_FileSystemRoot(), &parts);
    } else if (path[0] != '/') {
        PATH_Split(PATH_CurrentDirectory(), &parts);
    }
    size_t existing = parts.size();
    std::vector<std::string> names;
    PATH_SplitWindows(path, codePage, &names);
    for (std::string& name : names) PATH_Append(&parts, &existing, std::move(name), codePage);
    std::string native = PATH_Join(parts);
    if (PATH_EndsWithSeparator(path, codePage) && native != "/") native += '/';
    return native;
}

bool PATH_Direct(const char* windowsPath, std::string* native) {
    if (!windowsPath || !*windowsPath || windowsPath[0] == '\\') return false;
    size_t given = 0;
    if (!PATH_state.given.empty() && PATH_GivenPrefix(windowsPath, &given)) return false;
    native->assign(windowsPath);
    // In UTF-8 a backslash is always a separator: the trail bytes of the code page are gone.
    if (!PATH_IsAscii(*native)) *native = CP_AnsiToUtf8(*native, GetACP());
    size_t start = 0;
    for (size_t i = 0; i <= native->size(); i++) {
        char c = i < native->size() ? (*native)[i] : '/';
        if (c != '/' && c != '\\') continue;
        if (i < native->size()) (*native)[i] = '/';
        std::string_view name(native->data() + start, i - start);
        bool trailing = !name.empty() && (name.back() == '.' || name.back() == ' ');
        if (trailing && name != ".") return false;  // "..", "name." and "name " need resolving
        start = i + 1;
    }
    return true;
}

// Win32: the length without the NUL when the path fits, else the size needed with the NUL and
// the buffer untouched.
static DWORD PATH_CopyOut(const std::string& path, DWORD size, LPSTR buffer) {
    if (!buffer || size < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// GetCurrentDirectoryA: Win32's size rules; the path is the native one in the ANSI code page
// (PATH_ToAnsi). Fails with 0 and ERROR_FILE_NOT_FOUND when the current directory no longer
// exists.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string path = PATH_CurrentDirectory();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return PATH_CopyOut(PATH_ToAnsi(path), size, buffer);
}

// SetCurrentDirectoryA: a Windows-style path, resolved as every path is; fails with
// ERROR_PATH_NOT_FOUND when it names no folder that can be entered.
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (!path || !*path || chdir(PATH_ToNative(path).c_str()) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    PROFILE_EndBurst();  // relative names now mean other files
    return TRUE;
}

// GetModuleFileNameA: the native path of the program's executable in the ANSI code page, for the program's own module
// (null or its instance; the Linux program has no other modules). As on Windows since XP, a
// buffer too small gets the path cut to size - 1 characters and a NUL, the result is size and the
// error ERROR_INSUFFICIENT_BUFFER. Fails with 0 when the system cannot tell the path.
DWORD WINAPI GetModuleFileNameA([[maybe_unused]] HMODULE module, LPSTR buffer, DWORD size) {
    char link[4096];
    ssize_t linkLength = readlink("/proc/self/exe", link, sizeof link - 1);
    if (linkLength <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::string ansi = PATH_ToAnsi(std::string(link, size_t(linkLength)));
    const char* path = ansi.c_str();
    size_t length = ansi.size();
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD copied = static_cast<DWORD>(length) < size ? static_cast<DWORD>(length) : size - 1;
    std::memcpy(buffer, path, copied);
    buffer[copied] = '\0';
    if (copied < static_cast<DWORD>(length)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return copied;
}

// GetFullPathNameA: the absolute, normalised native path of a Windows-style name (in ANSI), with Win32's
// size rules; filePart points at the last component, or is null when the name ends with a
// separator. An empty name fails with ERROR_INVALID_NAME, as on Win32.
DWORD WINAPI GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string path = PATH_ToAnsi(PATH_ToNative(fileName));
    DWORD result = PATH_CopyOut(path, size, buffer);
    if (filePart && result == path.size()) {
        size_t slash = path.rfind('/');
        *filePart = slash + 1 < path.size() ? buffer + slash + 1 : nullptr;
    }
    return result;
}
