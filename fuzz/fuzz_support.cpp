#include "fuzz_support.h"

#include "linux/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

static std::string FUZZ_folder;
static unsigned FUZZ_serial;
static bool FUZZ_yes;
static const char* FUZZ_savePath;
static int FUZZ_boxes;

static int FUZZ_MessageBox(HWND, LPCSTR, LPCSTR, UINT type) {
    ++FUZZ_boxes;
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

// Nothing a fuzzed menu names is ever started.
static HINSTANCE FUZZ_ShellExecute(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
}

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

void FUZZ_Remove(const std::string& programPath) {
    std::error_code ignored;
    fs::remove(programPath.substr(2), ignored);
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
