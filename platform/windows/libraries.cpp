// The dialog and shell libraries, loaded when first needed: a start shows no file dialog and
// starts no program, and importing comdlg32 and shell32 made the loader map them (and what they
// import: comctl32, winspool, compstui under Wine) before the first frame. Each library is loaded
// by its full path in the system folder, never from the program's own folder on the medium. The
// calls answer as the real ones fail when the library cannot be loaded.
#include "winapi.h"

namespace {

// A function of a system library, the library loaded on the first call; null when it cannot be.
FARPROC LibraryFunction(HMODULE* module, const char* library, const char* name) {
    if (!*module) {
        char path[MAX_PATH];
        UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length + 1 + lstrlenA(library) >= MAX_PATH) return nullptr;
        path[length] = '\\';
        lstrcpyA(path + length + 1, library);
        *module = LoadLibraryA(path);
        if (!*module) return nullptr;
    }
    return GetProcAddress(*module, name);
}

HMODULE dialogs = nullptr, shell = nullptr;

// The function of comdlg32 or shell32 kept in *function, looked up while it is not found. (No
// function-local statics: their guards would bring in the C++ library's run time.)
template <class Function>
Function Find(Function* function, HMODULE* module, const char* library, const char* name) {
    if (!*function)
        *function = reinterpret_cast<Function>(
            reinterpret_cast<void*>(LibraryFunction(module, library, name)));
    return *function;
}

using FileDialog = BOOL(WINAPI*)(LPOPENFILENAMEA);
using DialogError = DWORD(WINAPI*)(void);
using Execute = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
FileDialog openDialog = nullptr, saveDialog = nullptr;
DialogError dialogError = nullptr;
Execute execute = nullptr;

constexpr DWORD kInitializationFailed = 0x0002;  // CDERR_INITIALIZATION

}  // namespace

BOOL WINAPI LIBRARY_GetOpenFileNameA(LPOPENFILENAMEA dialog) {
    FileDialog call = Find(&openDialog, &dialogs, "comdlg32.dll", "GetOpenFileNameA");
    return call ? call(dialog) : FALSE;
}

BOOL WINAPI LIBRARY_GetSaveFileNameA(LPOPENFILENAMEA dialog) {
    FileDialog call = Find(&saveDialog, &dialogs, "comdlg32.dll", "GetSaveFileNameA");
    return call ? call(dialog) : FALSE;
}

DWORD WINAPI LIBRARY_CommDlgExtendedError(void) {
    if (!dialogs) return 0;  // no dialog has been asked for
    DialogError call = Find(&dialogError, &dialogs, "comdlg32.dll", "CommDlgExtendedError");
    return call ? call() : kInitializationFailed;
}

HINSTANCE WINAPI LIBRARY_ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                       LPCSTR directory, INT showCommand) {
    Execute call = Find(&execute, &shell, "shell32.dll", "ShellExecuteA");
    if (!call) return reinterpret_cast<HINSTANCE>(INT_PTR(SE_ERR_DLLNOTFOUND));
    return call(owner, verb, file, parameters, directory, showCommand);
}
