#include "fuzz_support.h"

#include "linux/desktop.h"
#include "linux/internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

static std::string FUZZ_folder;
static unsigned FUZZ_serial;
static bool FUZZ_yes;
static const char* FUZZ_savePath;
static int FUZZ_boxes;

static bool FUZZ_realShell;
static int FUZZ_spawns;

static int FUZZ_MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ++FUZZ_boxes;
    // Without a display the real box is one line on stderr; its answer is the closed box's.
    if (FUZZ_realShell) MSGBOX_Real(owner, text, caption, type);
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return FUZZ_yes ? IDYES : IDNO;
        default: return IDOK;
    }
}

static BOOL FUZZ_OpenDialog(LPOPENFILENAMEA) { return FALSE; }

static BOOL FUZZ_SaveDialog(LPOPENFILENAMEA dialog) {
    if (!FUZZ_savePath || std::strlen(FUZZ_savePath) >= dialog->nMaxFile) return FALSE;
    std::strcpy(dialog->lpstrFile, FUZZ_savePath);
    return TRUE;
}

// Nothing a fuzzed menu names is ever started: either every launch fails at once, or the real
// call finds the program or document and its start is only counted.
static int FUZZ_Spawn(const std::vector<std::string>& args, const std::string&) {
    FUZZ_CHECK(!args.empty() && !args[0].empty());
    ++FUZZ_spawns;
    return 0;
}

static HINSTANCE FUZZ_ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                   LPCSTR directory, INT show) {
    if (FUZZ_realShell) return SHELL_RealExecute(owner, verb, file, parameters, directory, show);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
}

void FUZZ_UseRealShell(void) {
    FUZZ_realShell = true;
    TEST_SetSpawn(FUZZ_Spawn);
}

int FUZZ_SpawnCount(void) { return FUZZ_spawns; }

static const DESKTOP FUZZ_desktop = {FUZZ_MessageBox, FUZZ_OpenDialog, FUZZ_SaveDialog,
                                     FUZZ_ShellExecute};

static void FUZZ_RemoveFolder(void) {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(FUZZ_folder, ignored);
}

void FUZZ_Init(bool windows) {
    std::string pattern = (fs::temp_directory_path() / "inimenu-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("inimenu fuzz: mkdtemp");
        std::abort();
    }
    FUZZ_folder = pattern;
    fs::current_path(FUZZ_folder);
    std::atexit(FUZZ_RemoveFolder);
    DESKTOP_Set(&FUZZ_desktop);
    if (windows) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!PLATFORM_Init()) {
            std::fprintf(stderr, "inimenu fuzz: the Linux layer does not start\n");
            std::abort();
        }
    }
}

std::string FUZZ_WriteInput(const uint8_t* data, size_t size, const char* extension) {
    std::string name = "in" + std::to_string(++FUZZ_serial) + extension;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "inimenu fuzz: cannot write %s\n", name.c_str());
        std::abort();
    }
    return ".\\" + name;
}

// Inputs are deleted sixteen inputs late. A file made just after another was deleted can get its
// inode, and within one tick of the file system's clock also its modification time; of the same
// size, it would then be the same file to the profile reader, which would answer from what it
// parsed before, depending on timing. The reader keeps eight files, so by the time a file is
// deleted none it holds can share its inode.
static std::deque<std::string> FUZZ_written;

void FUZZ_Remove(const std::string& programPath) {
    FUZZ_written.push_back(programPath.substr(2));
    if (FUZZ_written.size() <= 16) return;
    std::error_code ignored;
    fs::remove(FUZZ_written.front(), ignored);
    FUZZ_written.pop_front();
}

void FUZZ_SetAnswers(bool yes, const char* savePath) {
    FUZZ_yes = yes;
    FUZZ_savePath = savePath;
    FUZZ_boxes = 0;
}

int FUZZ_BoxCount(void) { return FUZZ_boxes; }

void FUZZ_Fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}

void FUZZ_CheckCounts(const TEST_COUNTS& before) {
    TEST_COUNTS after = TEST_Counts();
    FUZZ_CHECK(after.windows == before.windows);
    FUZZ_CHECK(after.deviceContexts == before.deviceContexts);
    FUZZ_CHECK(after.gdiObjects == before.gdiObjects);
    FUZZ_CHECK(after.memoryBlocks == before.memoryBlocks);
    FUZZ_CHECK(after.files == before.files);
}

static void Put(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bottom-up picture with a colour table for up to 8 bits; pixels in a diagonal pattern.
static std::string Picture(int width, int height, int bits, bool rle) {
    int colours = bits <= 8 ? 1 << bits : 0;
    int stride = (bits * width + 31) / 32 * 4;
    std::string pixels;
    if (rle) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += 8) pixels += {8, static_cast<char>((x + y) & 0xFF)};
            pixels += {0, 0};
        }
        pixels += {0, 1};
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride; ++x) pixels.push_back(static_cast<char>((x * 7 + y * 3) & 0xFF));
    }
    std::string out = "BM";
    int offset = 14 + 40 + 4 * colours;
    Put(&out, static_cast<uint32_t>(offset + pixels.size()), 4);
    Put(&out, 0, 4);
    Put(&out, static_cast<uint32_t>(offset), 4);
    for (uint32_t field : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        Put(&out, field, 4);
    Put(&out, 1, 2);
    Put(&out, static_cast<uint32_t>(bits), 2);
    for (uint32_t field : {rle ? 1u : 0u, static_cast<uint32_t>(pixels.size()), 2835u, 2835u,
                           static_cast<uint32_t>(colours), 0u})
        Put(&out, field, 4);
    for (int i = 0; i < colours; ++i) Put(&out, static_cast<uint32_t>(i * 0x010305), 4);
    return out + pixels;
}

static void WriteMediumFile(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

void FUZZ_WriteMedium(void) {
    WriteMediumFile("top.bmp", Picture(96, 72, 8, false));
    WriteMediumFile("sub.bmp", Picture(96, 72, 24, false));
    WriteMediumFile("rle.bmp", Picture(96, 72, 8, true));
    WriteMediumFile("small.bmp", Picture(40, 30, 4, false));
    WriteMediumFile("bad.bmp", "BM not a picture");
    WriteMediumFile("setup.sh", "#!/bin/sh\nexit 0\n");
    chmod("setup.sh", 0755);
    WriteMediumFile("readme.txt", "read me\n");
    mkdir("folder", 0755);
}
