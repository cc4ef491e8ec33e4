// What a start does not need, made when first needed: the dialog and shell libraries (a start
// shows no file dialog and starts no program, and importing comdlg32 and shell32 made the loader
// map them, and what they import, before the first frame), and the common controls' activation
// context of the boxes and dialogs (in the application manifest, its dependency cost every start
// about 7 ms under Wine). Each library is loaded by its full path in the system folder, never from
// the program's own folder on the medium. The calls answer as the real ones fail when the library
// cannot be loaded; without the activation context the boxes show in the classic look.
#include "winapi.h"

#undef MessageBoxA
#undef DialogBoxParamA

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
HANDLE controlsContext = nullptr;  // null: not made yet

constexpr DWORD kInitializationFailed = 0x0002;  // CDERR_INITIALIZATION
constexpr WORD kControlsManifest = 2;            // the boxes' manifest resource (inimenu.rc)

// The common controls' activation context, active while a box or dialog is up: ControlsOn
// returns the cookie that ControlsOff takes (0: none was activated). Plain calls, not an object
// with a destructor, whose unwinding would bring in the C++ library's run time.
ULONG_PTR ControlsOn(void) {
    if (!controlsContext) {
        ACTCTXA request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.hModule = GetModuleHandleA(nullptr);
        request.lpResourceName = MAKEINTRESOURCEA(kControlsManifest);
        controlsContext = CreateActCtxA(&request);
    }
    ULONG_PTR cookie = 0;
    if (controlsContext == INVALID_HANDLE_VALUE || !ActivateActCtx(controlsContext, &cookie))
        return 0;
    return cookie;
}

void ControlsOff(ULONG_PTR cookie) {
    if (cookie) DeactivateActCtx(0, cookie);
}

}  // namespace

int WINAPI LIBRARY_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ULONG_PTR controls = ControlsOn();
    int answer = (MessageBoxA)(owner, text, caption, type);
    ControlsOff(controls);
    return answer;
}

INT_PTR WINAPI LIBRARY_DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner,
                                       DLGPROC procedure, LPARAM parameter) {
    ULONG_PTR controls = ControlsOn();
    INT_PTR result = (DialogBoxParamA)(instance, name, owner, procedure, parameter);
    ControlsOff(controls);
    return result;
}

BOOL WINAPI LIBRARY_GetOpenFileNameA(LPOPENFILENAMEA dialog) {
    FileDialog call = Find(&openDialog, &dialogs, "comdlg32.dll", "GetOpenFileNameA");
    if (!call) return FALSE;
    ULONG_PTR controls = ControlsOn();
    BOOL chosen = call(dialog);
    ControlsOff(controls);
    return chosen;
}

BOOL WINAPI LIBRARY_GetSaveFileNameA(LPOPENFILENAMEA dialog) {
    FileDialog call = Find(&saveDialog, &dialogs, "comdlg32.dll", "GetSaveFileNameA");
    if (!call) return FALSE;
    ULONG_PTR controls = ControlsOn();
    BOOL chosen = call(dialog);
    ControlsOff(controls);
    return chosen;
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
