// Paths (Windows-style names to native ones), OpenFile and the _l calls, CreateFileA and the calls
// on its handles. The cases of native paths are the Linux layer's own; the others build for
// Windows too and run there under Wine.
#include "win32_test.h"

#ifdef _WIN32
#include "win32_files.h"
#else
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// A temporary folder made inside a given folder, removed with its content.
struct TempDirIn {
    std::string path;
    explicit TempDirIn(const std::string& parent) {
        // mkdtemp replaces the six X in place, so it needs a writable string. If it fails, `path`
        // stays empty and the destructor has nothing to remove.
        std::string pattern = parent + "/inimenu-test-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDirIn() {
        // The overload with an error code does not throw on a failed removal, which a destructor
        // must not do.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

#endif

class Files : public ::testing::Test {
protected:
    Files() : cwd_(dir_.path()), openBefore_(OpenFiles()) {
        dir_.write("Data/Sub/File.TXT", "0123456789");
    }
    ~Files() override { EXPECT_EQ(OpenFiles(), openBefore_) << "a file was left open"; }
    static int OpenFiles() {
#ifdef _WIN32
        return 0;  // Windows keeps no count a test can read
#else
        return TEST_Counts().files;
#endif
    }
    std::string Native(const std::string& relative) const { return dir_.file(relative); }

    TempDir dir_;
    ChangeDir cwd_;
    int openBefore_;
};

// Windows keeps a name's components as written, the layer gives them the case they have on the
// disk (Linux compares names with their case): on Windows a name is compared without regard to
// case, as Windows compares file names.
#ifdef _WIN32
#define EXPECT_SAME_NAME(a, b) EXPECT_STRCASEEQ(std::string(a).c_str(), std::string(b).c_str())
#else
#define EXPECT_SAME_NAME(a, b) EXPECT_EQ(std::string(a), std::string(b))
#endif

std::string FullPath(const char* name, LPSTR* filePart = nullptr) {
    char buffer[1024];
    DWORD length = GetFullPathNameA(name, sizeof buffer, buffer, filePart);
    // A result of 0 is a failure, and one of at least the buffer's size is the size needed, with
    // no path in the buffer. Both become "(failed)", which is no absolute path and so cannot equal
    // an expected one.
    return length && length < sizeof buffer ? std::string(buffer, length) : "(failed)";
}

TEST_F(Files, WindowsPathsBecomeNative) {
    LAYER_ONLY_TEST("Windows names made native paths");
    std::string folder = fs::path(dir_.path()).filename().string();
    const struct {
        std::string name;
        std::string expected;  // relative to the test's folder
    } rows[] = {
        {".\\Data\\Sub\\File.TXT", "Data/Sub/File.TXT"},
        {"data\\sub\\file.txt", "Data/Sub/File.TXT"},  // components found whatever their case
        {"DATA/SUB/FILE.TXT", "Data/Sub/File.TXT"},
        {"Data\\Sub\\File.TXT. .", "Data/Sub/File.TXT"},  // trailing dots and blanks dropped
        {"Data\\Sub \\file.txt", "Data/Sub/File.TXT"},
        {"Data\\.\\Sub\\..\\Sub\\\\file.txt", "Data/Sub/File.TXT"},
        {"..\\" + folder + "\\data", "Data"},
        {"data\\Missing\\FILE.txt", "Data/Missing/FILE.txt"},  // missing components kept as written
        {"data\\Missing.\\x", "Data/Missing/x"},
        {"data\\sub\\new.txt", "Data/Sub/new.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FullPath(row.name.c_str()), Native(row.expected));
    }
    EXPECT_EQ(FullPath((dir_.path() + "\\DATA").c_str()), Native("Data"));
}

#ifndef _WIN32  // native paths and mounts
// The mount point that holds a folder, as the system's table of mounts tells it: the longest
// mount point that the folder lies in.
std::string MountPointOf(const std::string& folder) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line, best = "/";
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        bool inside = folder == point || folder.rfind(point + "/", 0) == 0 || point == "/";
        if (inside && point.size() >= best.size()) best = point;
    }
    return best;
}

// A path rooted with a backslash names the root of the current drive on Windows, the medium the
// menu runs from: here the root of the file system that holds the current folder, not "/". A
// path starting with '/' stays a native absolute path.
TEST_F(Files, RootedPathsStartAtTheRootOfTheCurrentFileSystem) {
    std::vector<std::string> folders = {dir_.path()};
    // A folder on another file system than the system's root, when the machine has one.
    std::string shm = MountPointOf("/dev/shm");
    // Declared outside the loop so that the second folder lasts until the end of the test. It
    // stays empty when /dev/shm is no mount point of its own.
    std::optional<TempDirIn> other;
    if (shm == "/dev/shm") other.emplace("/dev/shm");
    if (other) folders.push_back(other->path);
    // The test needs a file system that is not mounted at "/", as it could not otherwise tell the
    // root of the drive from the system's root, so it fails here if there is none.
    ASSERT_GE(folders.size(), 2u) << "this machine mounts /dev/shm on a file system of its own";
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        std::string root = MountPointOf(folder);
        fs::create_directories(folder + "/Images");
        { std::ofstream(folder + "/Images/Top.bmp") << "BM"; }
        ChangeDir cd(folder + "/Images");
        // The root "/" already ends in its slash; any other mount point, such as "/dev/shm", gets
        // one added.
        EXPECT_EQ(FullPath("\\"), root == "/" ? root : root + "/") << "as C:\\ on Windows";
        // For "/dev/shm/name" below the mount point "/dev/shm" this leaves "/name". With the root
        // "/" nothing is cut, as taking off one character would lose the leading slash.
        std::string below = folder.substr(root == "/" ? 0 : root.size());  // "/name/..." in root
        // The case differs from the names on disk on purpose: the components below the drive's
        // root must be found as they are in a relative path.
        std::string rooted = below + "/images/top.BMP";
        std::replace(rooted.begin(), rooted.end(), '/', '\\');
        EXPECT_EQ(FullPath(rooted.c_str()), folder + "/Images/Top.bmp");
        OFSTRUCT info;
        HFILE file = OpenFile(rooted.c_str(), &info, OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        if (file != HFILE_ERROR) _lclose(file);
        // The same folder written with a leading '/' must come back unchanged and not be placed
        // below the mount point.
        EXPECT_EQ(FullPath((folder + "/Images").c_str()), folder + "/Images");
    }
}

// Names in menu files are ANSI text; the disc holds them in UTF-8, or, on older media, as the
// bytes the menu has. Each row: the locale (its ANSI code page), the files on the disc (UTF-8
// unless written as other bytes), the name as the menu writes it, and the file it finds.
TEST_F(Files, NamesInTheAnsiCodePageFindTheirFiles) {
    const struct {
        const char* locale;
        std::string onDisc;
        std::string written;
        std::string found;  // relative to the test's folder
    } rows[] = {
        {"fr_FR.UTF-8", "docs/Übersicht.pdf", ".\\docs\\\xDC" "bersicht.pdf", "docs/Übersicht.pdf"},
        {"fr_FR.UTF-8", "docs/Übersicht.pdf", "DOCS\\\xFC" "BERSICHT.PDF", "docs/Übersicht.pdf"},
        {"fr_FR.UTF-8", "latin/\xE9t\xE9.txt", "latin\\\xE9t\xE9.txt", "latin/\xE9t\xE9.txt"},
        {"fr_FR.UTF-8", "latin/\xC9T\xC9.txt", "LATIN\\\xC9t\xC9.TXT", "latin/\xC9T\xC9.txt"},
        {"cs_CZ.UTF-8", "obrázky/hlavní.bmp", ".\\obr\xE1zky\\hlavn\xED.bmp", "obrázky/hlavní.bmp"},
        {"ru_RU.UTF-8", "документы/файл.txt", "\xC4\xCE\xCA\xD3\xCC\xC5\xCD\xD2\xDB\\\xF4\xE0\xE9\xEB.txt",
         "документы/файл.txt"},
        {"el_GR.UTF-8", "Έγγραφα/α.txt", "\xB8\xC3\xC3\xD1\xC1\xD6\xC1\\\xC1.TXT", "Έγγραφα/α.txt"},
        // In code page 932 the second byte of 表 and ソ is 0x5C, a backslash only in ASCII.
        {"ja_JP.UTF-8", "セットアップ/表示ソフト.exe",
         ".\\\x83Z\x83" "b\x83g\x83" "A\x83" "b\x83v\\\x95\x5C\x8E\xA6\x83\x5C\x83t\x83g.exe",
         "セットアップ/表示ソフト.exe"},
        // A name that exists nowhere is the UTF-8 name a new file gets.
        {"fr_FR.UTF-8", "docs/Übersicht.pdf", "docs\\\xE9t\xE9.txt", "docs/été.txt"},
        {"ja_JP.UTF-8", "x", "\x94\x5C\\a", "能/a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written);
        ScopedEnv locale("LC_ALL", row.locale);
        TempDir disc;
        disc.write(row.onDisc, row.onDisc);
        ChangeDir cd(disc.path());
        if (row.onDisc == row.found) {
            OFSTRUCT info;
            HFILE file = OpenFile(row.written.c_str(), &info, OF_READ);
            ASSERT_NE(file, HFILE_ERROR);
            char content[64] = {};
            _lread(file, content, sizeof content - 1);
            _lclose(file);
            EXPECT_EQ(content, row.onDisc);
        } else {
            HANDLE file = CreateFileA(row.written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                fs::create_directories(fs::path(disc.file(row.found)).parent_path());
                file = CreateFileA(row.written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            }
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
            EXPECT_TRUE(fs::exists(disc.file(row.found)));
        }
    }
}

// The current folder, the full path names and OpenFile's path come back in the ANSI code page. A
// folder whose name has no ANSI form comes back with '?' for what the code page lacks, and the
// program's paths built on that text still lead there: the folder itself, a file below it, and
// the recovery's join ".\" of folder and command.
TEST_F(Files, NamesComeBackInTheAnsiCodePage) {
    ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    dir_.write("Übersicht/liesmich.txt", "x");
    dir_.write("Пользователь/disc/liesmich.txt", "x");
    {
        ChangeDir cd(Native("Übersicht"));
        char buffer[1024];
        ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
        std::string cwd = buffer;
        EXPECT_EQ(cwd.substr(cwd.size() - 10), "/\xDC" "bersicht");
        EXPECT_EQ(FullPath("liesmich.txt"), cwd + "/liesmich.txt");
        OFSTRUCT info;
        HFILE file = OpenFile((cwd + "\\liesmich.txt").c_str(), &info, OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        if (file != HFILE_ERROR) _lclose(file);
        EXPECT_EQ(info.szPathName, cwd + "/liesmich.txt");
    }
    ChangeDir cd(Native("Пользователь/disc"));
    char buffer[1024];
    ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    std::string cwd = buffer;
    EXPECT_EQ(cwd.substr(cwd.size() - 18), "/" + std::string(12, '?') + "/disc");
    for (const std::string& name : {cwd + "\\liesmich.txt", cwd + ".\\liesmich.txt"}) {
        SCOPED_TRACE(name);
        OFSTRUCT info;
        HFILE file = OpenFile(name.c_str(), &info, OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        if (file != HFILE_ERROR) _lclose(file);
    }
    ChangeDir elsewhere(dir_.path());
    EXPECT_TRUE(SetCurrentDirectoryA(cwd.c_str()));
    EXPECT_EQ(fs::current_path().string(), Native("Пользователь/disc"));
}
#endif

TEST_F(Files, FullPathNameSizeRulesAndFilePart) {
    std::string expected = Native("Data/Sub/File.TXT");
    LPSTR filePart = nullptr;
    EXPECT_SAME_NAME(FullPath("data\\sub\\file.txt", &filePart), expected);

    char buffer[1024];
    std::memset(buffer, '#', sizeof buffer);
    DWORD needed = static_cast<DWORD>(expected.size() + 1);
    EXPECT_EQ(GetFullPathNameA("data\\sub\\file.txt", needed - 1, buffer, &filePart), needed);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetFullPathNameA("data\\sub\\file.txt", needed, buffer, &filePart), needed - 1);
    EXPECT_SAME_NAME(buffer, expected);
    ASSERT_NE(filePart, nullptr);
    EXPECT_SAME_NAME(filePart, "File.TXT");
    EXPECT_EQ(GetFullPathNameA("data\\sub\\", sizeof buffer, buffer, &filePart),
              Native("Data/Sub/").size());
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}

TEST_F(Files, CurrentDirectorySizeRules) {
    std::string cwd = fs::current_path().string();
    char buffer[1024];
    std::memset(buffer, '#', sizeof buffer);
    DWORD needed = static_cast<DWORD>(cwd.size() + 1);
    // A size of 0 with no buffer is the way to ask how much room is needed.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), needed);
    EXPECT_EQ(GetCurrentDirectoryA(needed - 1, buffer), needed);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetCurrentDirectoryA(needed, buffer), needed - 1);
    EXPECT_EQ(buffer, cwd);
}

TEST_F(Files, OpenFileReadsSeeksAndCloses) {
    OFSTRUCT info;
    std::memset(&info, 0x55, sizeof info);
    HFILE file = OpenFile("data\\SUB\\file.txt", &info, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(info.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(info.nErrCode, 0);
    EXPECT_SAME_NAME(info.szPathName, Native("Data/Sub/File.TXT"));

    char bytes[32] = {};
    EXPECT_EQ(_lread(file, bytes, 4), 4u);
    EXPECT_STREQ(bytes, "0123");
    EXPECT_EQ(_lread(file, bytes, 32), 6u);  // the rest
    EXPECT_EQ(_lread(file, bytes, 32), 0u);
    EXPECT_EQ(_llseek(file, -3, FILE_END), 7);
    EXPECT_EQ(_llseek(file, 1, FILE_CURRENT), 8);
    EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
    EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_llseek(file, 0, 7), HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);

    // A closed HFILE stays invalid.
    EXPECT_EQ(_lread(file, bytes, 4), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(_lclose(12345), HFILE_ERROR);
}

TEST_F(Files, OpenFileFailuresSetTheError) {
    const struct {
        const char* name;
        UINT style;
        DWORD error;
    } rows[] = {
        {"data\\missing.txt", OF_READ, ERROR_FILE_NOT_FOUND},
        {"data\\nosuch\\file.txt", OF_READ, ERROR_PATH_NOT_FOUND},
        {"data\\sub\\file.txt\\x", OF_READ, ERROR_PATH_NOT_FOUND},  // a file is no folder
        {"data\\sub", OF_READ, ERROR_ACCESS_DENIED},                // a folder is no file
        {"data", OF_EXIST, ERROR_ACCESS_DENIED},
        {"data\\missing.txt", OF_WRITE, ERROR_FILE_NOT_FOUND},
        {"data\\nosuch\\new.txt", OF_CREATE, ERROR_PATH_NOT_FOUND},
        {"", OF_READ, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OFSTRUCT info;
        SetLastError(0);
        EXPECT_EQ(OpenFile(row.name, &info, row.style), HFILE_ERROR);
        // Wine's OpenFile answers a missing folder, a file taken for a folder and an empty name
        // as a missing file or not at all; Windows documents none of these errors.
        if (row.error == ERROR_PATH_NOT_FOUND && row.style == OF_READ &&
            TEST_LayerOnly("the error of a path that names no folder"))
            continue;
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(info.nErrCode, row.error);
    }
}

TEST_F(Files, OpenFileExistCreateAndWrite) {
    OFSTRUCT info;
    EXPECT_EQ(OpenFile("DATA\\sub\\FILE.txt", &info, OF_EXIST), 1);  // opened and closed again

    HFILE created = OpenFile("data\\new.txt", &info, OF_CREATE);
    ASSERT_NE(created, HFILE_ERROR);
    EXPECT_EQ(_lclose(created), 0);
    EXPECT_TRUE(fs::exists(Native("Data/new.txt")));

    HFILE writeOnly = OpenFile("data\\sub\\file.txt", &info, OF_WRITE);
    ASSERT_NE(writeOnly, HFILE_ERROR);
    char byte;
    EXPECT_EQ(_lread(writeOnly, &byte, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(writeOnly), 0);

    // OF_CREATE on an existing file empties it. The handle may read, so reading gives 0 bytes and
    // not the HFILE_ERROR that the write-only handle gave.
    HFILE truncating = OpenFile("data\\sub\\file.txt", &info, OF_CREATE | OF_READWRITE);
    ASSERT_NE(truncating, HFILE_ERROR);
    EXPECT_EQ(_lread(truncating, &byte, 1), 0u);
    EXPECT_EQ(_lclose(truncating), 0);
    EXPECT_EQ(fs::file_size(Native("Data/Sub/File.TXT")), 0u);
}

// Windows documents that OpenFile cannot open a path longer than the 128 bytes of OFSTRUCT; the
// layer opens it, as a menu on a deep folder would need.
TEST_F(Files, OpenFileCutsALongPathNameButOpensTheFile) {
    LAYER_ONLY_TEST("OpenFile opens a path longer than OFSTRUCT holds");
    std::string name(40, 'n');
    std::string relative = name + "/" + name + "/" + name + "/f.txt";
    dir_.write(relative, "x");
    std::string native = Native(relative);
    ASSERT_GT(native.size(), 127u);
    OFSTRUCT info;
    HFILE file = OpenFile(relative.c_str(), &info, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(std::string(info.szPathName), native.substr(0, 127));
    EXPECT_EQ(_lclose(file), 0);
}

std::string Contents(const std::string& path) { return ReadWholeFile(path); }

TEST_F(Files, CreateFileDispositions) {
    const struct {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;           // GetLastError afterwards
        const char* contents;  // the file's bytes afterwards; null: no file
    } rows[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, 183 /* ERROR_ALREADY_EXISTS */, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, 183, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {0, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.disposition) + (row.exists ? " existing" : " missing"));
        std::string path = Native("out.txt");
        fs::remove(path);
        if (row.exists) dir_.write("out.txt", "old");
        SetLastError(12345);
        HANDLE file = CreateFileA(".\\out.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  row.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        EXPECT_EQ(GetLastError(), row.error);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        EXPECT_EQ(fs::exists(path), row.contents != nullptr);
        if (row.contents) {
            EXPECT_EQ(Contents(path), row.contents);
        }
    }
    SetLastError(0);
    // TRUNCATE_EXISTING: "The calling process must open the file with the GENERIC_WRITE bit set".
    WINE_DIFFERS("TRUNCATE_EXISTING without GENERIC_WRITE fails") {
        EXPECT_EQ(CreateFileA("out.txt", GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(CreateFileA("data", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, ReadWriteSizeAndEndOfFile) {
    HANDLE file =
        CreateFileA("data\\log.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
    EXPECT_EQ(written, 11u);
    EXPECT_TRUE(WriteFile(file, "", 0, &written, nullptr));
    char bytes[32];
    DWORD read = 99;
    EXPECT_FALSE(ReadFile(file, bytes, 4, &read, nullptr));  // not open for reading
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read, 0u);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 11u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(CloseHandle(file));

    file = CreateFileA("DATA\\LOG.TXT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ReadFile(file, bytes, 5, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "hello");
    EXPECT_TRUE(SetEndOfFile(file));  // at the current position
    EXPECT_EQ(GetFileSize(file, nullptr), 5u);
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(read, 0u);  // the end of the file is not an error
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Contents(Native("Data/log.txt")), "hello");

    file = CreateFileA("data\\log.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_TRUE(CloseHandle(file));
}

#ifndef _WIN32  // the system's full device
TEST_F(Files, FullDiskIsAFailure) {
    HANDLE full = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    DWORD written = 99;
    char block[4096] = {};
    EXPECT_FALSE(WriteFile(full, block, sizeof block, &written, nullptr));
    DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) << error;
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(CloseHandle(full));
}
#endif

TEST_F(Files, StaleHandlesFailCleanly) {
    HANDLE file =
        CreateFileA("data\\sub\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    int notAFile = 0;
    HANDLE handles[] = {file, INVALID_HANDLE_VALUE, nullptr, &notAFile};
    for (HANDLE handle : handles) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
        // On Windows INVALID_HANDLE_VALUE is also the process's own pseudo-handle, which
        // CloseHandle accepts.
        if (handle == INVALID_HANDLE_VALUE && TEST_LayerOnly("INVALID_HANDLE_VALUE closed"))
            continue;
        char bytes[4];
        DWORD count = 99;
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ReadFile(handle, bytes, 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(WriteFile(handle, bytes, 4, &count, nullptr));
        EXPECT_EQ(GetFileSize(handle, nullptr), INVALID_FILE_SIZE);
        EXPECT_FALSE(SetEndOfFile(handle));
    }
}

}  // namespace
