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

static bool PATH_SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); i++) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return !a[i] && i == b.size();
}

// The entry of a folder whose name equals `name` without regard to ASCII case; when several do,
// the smallest in byte order, so that the answer does not depend on the folder's order.
static bool PATH_FindIgnoringCase(const std::string& folder, const std::string& name,
                                  std::string* found) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (!PATH_SameIgnoringCase(entry->d_name, name)) continue;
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

// Appends one component to an absolute path held as parts. `existing` counts the leading parts
// known to exist; below a part that does not exist nothing is looked up.
static void PATH_Append(std::vector<std::string>* parts, size_t* existing, std::string name) {
    if (name == ".") return;
    if (name == "..") {
        if (!parts->empty()) parts->pop_back();
        if (*existing > parts->size()) *existing = parts->size();
        return;
    }
    PATH_StripTrailing(&name);
    if (name.empty()) return;
    if (*existing == parts->size()) {
        std::string folder = PATH_Join(*parts);
        std::string match;
        if (PATH_Exists(folder + (parts->empty() ? "" : "/") + name)) {
            ++*existing;
        } else if (PATH_FindIgnoringCase(folder, name, &match)) {
            name = match;
            ++*existing;
        }
    }
    parts->push_back(name);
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
    std::string path = windowsPath;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    std::vector<std::string> parts;
    if (windowsPath[0] == '\\') PATH_Split(PATH_FileSystemRoot(), &parts);
    else if (path[0] != '/') PATH_Split(PATH_CurrentDirectory(), &parts);
    size_t existing = parts.size();
    std::vector<std::string> names;
    PATH_Split(path, &names);
    for (std::string& name : names) PATH_Append(&parts, &existing, std::move(name));
    std::string native = PATH_Join(parts);
    if (path.back() == '/' && native != "/") native += '/';
    return native;
}

bool PATH_Direct(const char* windowsPath, std::string* native) {
    if (!windowsPath || !*windowsPath || windowsPath[0] == '\\') return false;
    native->assign(windowsPath);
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

// GetCurrentDirectoryA: Win32's size rules; the path is the native one. Fails with 0 and
// ERROR_FILE_NOT_FOUND when the current directory no longer exists.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string path = PATH_CurrentDirectory();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return PATH_CopyOut(path, size, buffer);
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

// GetModuleFileNameA: the native path of the program's executable, for the program's own module
// (null or its instance; the Linux program has no other modules). As on Windows since XP, a
// buffer too small gets the path cut to size - 1 characters and a NUL, the result is size and the
// error ERROR_INSUFFICIENT_BUFFER. Fails with 0 when the system cannot tell the path.
DWORD WINAPI GetModuleFileNameA([[maybe_unused]] HMODULE module, LPSTR buffer, DWORD size) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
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

// GetFullPathNameA: the absolute, normalised native path of a Windows-style name, with Win32's
// size rules; filePart points at the last component, or is null when the name ends with a
// separator. An empty name fails with ERROR_INVALID_NAME, as on Win32.
DWORD WINAPI GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string path = PATH_ToNative(fileName);
    DWORD result = PATH_CopyOut(path, size, buffer);
    if (filePart && result == path.size()) {
        size_t slash = path.rfind('/');
        *filePart = slash + 1 < path.size() ? buffer + slash + 1 : nullptr;
    }
    return result;
}
