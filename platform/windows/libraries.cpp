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

#include <string>

namespace {

// A function of a system library, the library loaded on the first call; null when it cannot be.
FARPROC LibraryFunction(HMODULE* module, const char* library, const char* name) {
    if (!*module) {
        char folder[MAX_PATH];
        UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        *module = LoadLibraryA((std::string(folder) + "\\" + library).c_str());
        if (!*module) return nullptr;
    }
    return GetProcAddress(*module, name);
}

HMODULE dialogs = nullptr, shell = nullptr;

template <class Function>
Function DialogFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(LibraryFunction(&dialogs, "comdlg32.dll", name)));
}

constexpr DWORD kInitializationFailed = 0x0002;  // CDERR_INITIALIZATION
constexpr WORD kControlsManifest = 2;            // the boxes' manifest resource (inimenu.rc)

// The common controls' activation context, active while a box or dialog is up.
class Controls {
public:
    Controls() {
        static HANDLE context = Make();
        if (context != INVALID_HANDLE_VALUE && !ActivateActCtx(context, &cookie_)) cookie_ = 0;
    }
    ~Controls() {
        if (cookie_) DeactivateActCtx(0, cookie_);
    }
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

private:
    static HANDLE Make() {
        ACTCTXA request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.hModule = GetModuleHandleA(nullptr);
        request.lpResourceName = MAKEINTRESOURCEA(kControlsManifest);
        return CreateActCtxA(&request);
    }
    ULONG_PTR cookie_ = 0;
};

}  // namespace

int WINAPI LIBRARY_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Controls controls;
    return (MessageBoxA)(owner, text, caption, type);
}

INT_PTR WINAPI LIBRARY_DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner,
                                       DLGPROC procedure, LPARAM parameter) {
    Controls controls;
    return (DialogBoxParamA)(instance, name, owner, procedure, parameter);
}

BOOL WINAPI LIBRARY_GetOpenFileNameA(LPOPENFILENAMEA dialog) {
    using Call = BOOL(WINAPI*)(LPOPENFILENAMEA);
    static Call call = DialogFunction<Call>("GetOpenFileNameA");
    Controls controls;
    return call ? call(dialog) : FALSE;
}

BOOL WINAPI LIBRARY_GetSaveFileNameA(LPOPENFILENAMEA dialog) {
    using Call = BOOL(WINAPI*)(LPOPENFILENAMEA);
    static Call call = DialogFunction<Call>("GetSaveFileNameA");
    Controls controls;
    return call ? call(dialog) : FALSE;
}

DWORD WINAPI LIBRARY_CommDlgExtendedError(void) {
    using Call = DWORD(WINAPI*)(void);
    if (!dialogs) return 0;  // no dialog has been asked for
    static Call call = DialogFunction<Call>("CommDlgExtendedError");
    return call ? call() : kInitializationFailed;
}

HINSTANCE WINAPI LIBRARY_ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                       LPCSTR directory, INT showCommand) {
    using Call = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static Call call = reinterpret_cast<Call>(
        reinterpret_cast<void*>(LibraryFunction(&shell, "shell32.dll", "ShellExecuteA")));
    if (!call) return reinterpret_cast<HINSTANCE>(INT_PTR(SE_ERR_DLLNOTFOUND));
    return call(owner, verb, file, parameters, directory, showCommand);
}
