// The open and save dialogs. The public calls check the record as Win32 does and keep the owner
// disabled while the dialog is up; the real desktop runs the desktop's own file dialog program
// (zenity, else kdialog) and applies Win32's rules to the name chosen there. The title and the
// filters reach the program in UTF-8, in a UTF-8 locale (CP_HelperLocale), and the name chosen
// comes back in the ANSI code page (PATH_ToAnsi). zenity draws at the drawing scale in use
// (SCALE_HelperVariables); kdialog is left to Qt's own settings.
#include "linux/desktop.h"
#include "linux/internal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The size Win32 documents for the record without its trailing reserved fields (32-bit layout).
constexpr DWORD COMMDLG_SIZE_VERSION_400 = 76;

// The family's state.
struct COMMDLG_STATE {
    DWORD error = 0;  // CommDlgExtendedError
};
static COMMDLG_STATE COMMDLG_state;

struct COMMDLG_FILTER {
    std::string description;
    std::string patterns;  // blank-separated, as Windows matches them ("*" lists every file)
};

static bool COMMDLG_IsPattern(const std::string& text) {
    return !text.empty() && text.find_first_of("*?") != std::string::npos;
}

static COMMDLG_FILTER COMMDLG_Filter(const std::string& description, std::string patterns) {
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return {description, patterns};
}

// The entries of lpstrFilter (description, pattern string, ..., two zeros). An empty pattern
// string cannot be told from the terminating zeros, so it ends the list after its entry; such an
// entry filters by its description when that is a pattern, as "*.exe" with nothing after it reads
// to a person, and lists every file otherwise.
static std::vector<COMMDLG_FILTER> COMMDLG_Filters(LPCSTR filter) {
    std::vector<COMMDLG_FILTER> filters;
    for (const char* p = filter; p && *p;) {
        std::string description = p;
        p += description.size() + 1;
        std::string patterns = p;
        if (patterns.empty()) {
            filters.push_back(
                COMMDLG_Filter(description, COMMDLG_IsPattern(description) ? description : "*"));
            break;
        }
        filters.push_back(COMMDLG_Filter(description, patterns));
        p += patterns.size() + 1;
    }
    return filters;
}

// The absolute form, with "." and ".." taken away by the text alone, as Win32 makes full paths.
static std::string COMMDLG_Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// A path from the program: unchanged when it names something that exists (a native path), else a
// Windows path made native.
static std::string COMMDLG_NativePath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return COMMDLG_Absolute(path);
    return COMMDLG_Absolute(PATH_ToNative(path.c_str()));
}

// Where the dialog starts: the initial file name when lpstrFile holds a name (not a pattern),
// inside lpstrInitialDir when that is given; else that folder with a trailing slash; else nothing.
static std::string COMMDLG_StartPath(LPOPENFILENAMEA dialog) {
    std::string name(dialog->lpstrFile, strnlen(dialog->lpstrFile, dialog->nMaxFile));
    bool isName = !name.empty() && name.find_first_of("*?") == std::string::npos;
    std::string folder = dialog->lpstrInitialDir && *dialog->lpstrInitialDir
                             ? COMMDLG_NativePath(dialog->lpstrInitialDir)
                             : std::string();
    if (!isName) return folder.empty() ? folder : folder + "/";
    bool relative = name[0] != '/' && name[0] != '\\' && !(name.size() > 1 && name[1] == ':');
    if (relative && !folder.empty()) return COMMDLG_NativePath(folder + "/" + name);
    return COMMDLG_NativePath(name);
}

static bool COMMDLG_ListsEveryFile(const COMMDLG_FILTER& filter) {
    return filter.patterns == "*" || filter.patterns == "*.*";
}

// The filters the dialog offers, in the order the dialog programs take them (they preselect the
// first): a pattern in the file name box first, since Windows lists the files that match it (the
// program's recovery dialog opens with "*.exe" there); then the selected filter and the other
// entries of lpstrFilter, each pattern list once; and, when none lists every file, "All files"
// last, through which a Linux program, which has no .exe, can be chosen too.
static std::vector<COMMDLG_FILTER> COMMDLG_OrderedFilters(LPOPENFILENAMEA dialog) {
    std::vector<COMMDLG_FILTER> entries = COMMDLG_Filters(dialog->lpstrFilter);
    DWORD index = dialog->nFilterIndex;
    if (index > 1 && index <= entries.size()) {
        COMMDLG_FILTER chosen = entries[index - 1];
        entries.erase(entries.begin() + (index - 1));
        entries.insert(entries.begin(), chosen);
    }
    std::vector<COMMDLG_FILTER> filters;
    std::string name(dialog->lpstrFile, strnlen(dialog->lpstrFile, dialog->nMaxFile));
    if (COMMDLG_IsPattern(name) && name.find_first_of("/\\") == std::string::npos)
        filters.push_back(COMMDLG_Filter(name, name));
    for (const COMMDLG_FILTER& entry : entries) {
        bool known = std::any_of(filters.begin(), filters.end(), [&](const COMMDLG_FILTER& f) {
            return f.patterns == entry.patterns;
        });
        if (!known) filters.push_back(entry);
    }
    if (!filters.empty() && std::none_of(filters.begin(), filters.end(), COMMDLG_ListsEveryFile))
        filters.push_back({"All files", "*"});
    for (COMMDLG_FILTER& filter : filters) {  // ANSI text, which the dialog programs take in UTF-8
        filter.description = CP_ToUtf8(filter.description.c_str());
        filter.patterns = CP_ToUtf8(filter.patterns.c_str());
    }
    return filters;
}

// A pattern list as zenity matches it, without regard to case as Windows matches names (each
// letter as a bracket of both cases); "*.*", which Windows takes for every name, as "*".
static std::string COMMDLG_ZenityPatterns(const COMMDLG_FILTER& filter) {
    if (COMMDLG_ListsEveryFile(filter)) return "*";
    std::string out;
    for (char c : filter.patterns) {
        char lower = char(std::tolower(static_cast<unsigned char>(c)));
        char upper = char(std::toupper(static_cast<unsigned char>(c)));
        out += lower != upper ? std::string{'[', lower, upper, ']'} : std::string(1, c);
    }
    return out;
}

static std::vector<std::string> COMMDLG_ZenityArguments(LPOPENFILENAMEA dialog, bool save,
                                                        const std::string& start) {
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (save) args.push_back("--save");
    if (save && (dialog->Flags & OFN_OVERWRITEPROMPT)) args.push_back("--confirm-overwrite");
    if (dialog->lpstrTitle && *dialog->lpstrTitle)
        args.push_back("--title=" + CP_ToUtf8(dialog->lpstrTitle));
    if (!start.empty()) args.push_back("--filename=" + start);
    for (COMMDLG_FILTER& filter : COMMDLG_OrderedFilters(dialog)) {
        for (char& c : filter.description)
            if (c == '|') c = ' ';  // zenity's separator of name and patterns
        args.push_back("--file-filter=" + filter.description + " | " +
                       COMMDLG_ZenityPatterns(filter));
    }
    return args;
}

// kdialog's save dialog asks before replacing a file by itself; it has no option for it.
static std::vector<std::string> COMMDLG_KdialogArguments(LPOPENFILENAMEA dialog, bool save,
                                                         const std::string& start) {
    std::vector<std::string> args = {"kdialog"};
    if (dialog->lpstrTitle && *dialog->lpstrTitle) {
        args.push_back("--title");
        args.push_back(CP_ToUtf8(dialog->lpstrTitle));
    }
    args.push_back(save ? "--getsavefilename" : "--getopenfilename");
    args.push_back(start.empty() ? COMMDLG_Absolute(".") : start);
    std::string filters;
    for (const COMMDLG_FILTER& filter : COMMDLG_OrderedFilters(dialog)) {
        if (!filters.empty()) filters += "\n";
        filters += (COMMDLG_ListsEveryFile(filter) ? "*" : filter.patterns) + "|" +
                   filter.description;
    }
    if (!filters.empty()) args.push_back(filters);
    return args;
}

struct COMMDLG_PROGRAM {
    const char* name;
    std::vector<std::string> (*arguments)(LPOPENFILENAMEA dialog, bool save,
                                          const std::string& start);
    bool gtk;  // follows GDK_SCALE and GDK_DPI_SCALE
};

static const COMMDLG_PROGRAM COMMDLG_programs[] = {
    {"zenity", COMMDLG_ZenityArguments, true},
    {"kdialog", COMMDLG_KdialogArguments, false},
};

// Shows the dialog with the first program present, starting at `start` (a file or a folder with a
// trailing slash; empty for the program's default). Returns the chosen native path; empty for a
// cancel (CommDlgExtendedError 0) or a failure (CDERR_DIALOGFAILURE set).
static std::string COMMDLG_Ask(LPOPENFILENAMEA dialog, bool save, const std::string& start) {
    WND* owner = WIN_TopLevel(WIN_FromHandle(dialog->hwndOwner));
    int scale = owner ? owner->scale : SCALE_Current();
    for (const COMMDLG_PROGRAM& program : COMMDLG_programs) {
        std::string output;
        int status = 0;
        std::vector<std::string> variables = CP_HelperLocale();
        if (program.gtk) {
            std::vector<std::string> scaling = SCALE_HelperVariables(scale);
            variables.insert(variables.end(), scaling.begin(), scaling.end());
        }
        int error = SHELL_RunAndWait(program.arguments(dialog, save, start), &output, &status,
                                     variables);
        if (error == ENOENT) continue;
        if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            COMMDLG_state.error = CDERR_DIALOGFAILURE;
            return {};
        }
        if (WEXITSTATUS(status) == 1) return {};  // cancelled, or no display to show it on
        if (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }
    PLATFORM_Warn("no file dialog program (zenity or kdialog)");
    return {};
}

static size_t COMMDLG_NameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

static bool COMMDLG_Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

static bool COMMDLG_FolderExists(const std::string& path) {
    size_t start = COMMDLG_NameStart(path);
    std::string folder = start == 0 ? "." : start == 1 ? "/" : path.substr(0, start - 1);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lpstrDefExt (its first three characters, as Win32 takes them) when the name has no extension. An
// open dialog adds it only when the name as chosen does not exist, since programs on Linux have no
// extension.
static std::string COMMDLG_WithDefaultExtension(const std::string& path, LPCSTR extension,
                                                bool save) {
    if (!extension || !*extension) return path;
    if (path.find('.', COMMDLG_NameStart(path)) != std::string::npos) return path;
    if (!save && COMMDLG_Exists(path)) return path;
    return path + "." + std::string(extension, strnlen(extension, 3));
}

// Writes the chosen path (in the ANSI code page) into the record as Win32 does: lpstrFile (FNERR_BUFFERTOOSMALL with the
// size needed in its first two bytes when it does not fit), nFileOffset, nFileExtension and
// lpstrFileTitle (cut to its size).
static BOOL COMMDLG_Store(LPOPENFILENAMEA dialog, const std::string& path) {
    if (path.size() + 1 > dialog->nMaxFile || path.size() >= 0xFFFF) {
        COMMDLG_state.error = FNERR_BUFFERTOOSMALL;
        WORD needed = static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
        if (dialog->nMaxFile >= sizeof needed)
            std::memcpy(dialog->lpstrFile, &needed, sizeof needed);
        return FALSE;
    }
    std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
    size_t nameStart = COMMDLG_NameStart(path);
    size_t dot = path.find_last_of('.');
    dialog->nFileOffset = static_cast<WORD>(nameStart);
    if (dot == std::string::npos || dot < nameStart)
        dialog->nFileExtension = static_cast<WORD>(path.size());
    else
        dialog->nFileExtension = static_cast<WORD>(dot + 1 == path.size() ? 0 : dot + 1);
    if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0)
        lstrcpynA(dialog->lpstrFileTitle, path.c_str() + nameStart,
                  static_cast<int>(dialog->nMaxFileTitle));
    return TRUE;
}

// The dialog, then Win32's rules for the name chosen: the default extension, OFN_FILEMUSTEXIST
// and OFN_PATHMUSTEXIST (a name they refuse counts as a cancel, with a line on stderr), then the
// record.
// With OFN_OVERWRITEPROMPT, a name that the extension turns into an existing file's is offered in
// the dialog again, whose own question then covers that file. The current directory never
// changes, whatever OFN_NOCHANGEDIR says: the dialog is another process.
static BOOL COMMDLG_Real(LPOPENFILENAMEA dialog, bool save) {
    std::string start = COMMDLG_StartPath(dialog);
    std::string chosen;
    for (;;) {
        std::string answer = COMMDLG_Ask(dialog, save, start);
        if (answer.empty()) return FALSE;
        answer = COMMDLG_Absolute(answer);
        chosen = COMMDLG_WithDefaultExtension(answer, dialog->lpstrDefExt, save);
        bool unasked = save && (dialog->Flags & OFN_OVERWRITEPROMPT) && chosen != answer &&
                       COMMDLG_Exists(chosen);
        if (!unasked) break;
        start = chosen;
    }
    if ((dialog->Flags & OFN_FILEMUSTEXIST) && !COMMDLG_Exists(chosen)) {
        PLATFORM_Warn("file dialog: %s does not exist", chosen.c_str());
        return FALSE;
    }
    if ((dialog->Flags & OFN_PATHMUSTEXIST) && !COMMDLG_FolderExists(chosen)) {
        PLATFORM_Warn("file dialog: the folder of %s does not exist", chosen.c_str());
        return FALSE;
    }
    return COMMDLG_Store(dialog, PATH_ToAnsi(chosen));
}

BOOL COMMDLG_RealOpen(LPOPENFILENAMEA dialog) { return COMMDLG_Real(dialog, false); }
BOOL COMMDLG_RealSave(LPOPENFILENAMEA dialog) { return COMMDLG_Real(dialog, true); }

// Win32's checks of the record: a size of 76 or of the whole record (CDERR_STRUCTSIZE), a file
// buffer of at least one character (CDERR_INITIALIZATION, also for no record at all), an owner that
// is a window (CDERR_DIALOGFAILURE).
static bool COMMDLG_Check(LPOPENFILENAMEA dialog) {
    if (!dialog) {
        COMMDLG_state.error = CDERR_INITIALIZATION;
    } else if (dialog->lStructSize != COMMDLG_SIZE_VERSION_400 &&
               dialog->lStructSize != sizeof(OPENFILENAMEA)) {
        COMMDLG_state.error = CDERR_STRUCTSIZE;
    } else if (!dialog->lpstrFile || dialog->nMaxFile == 0) {
        COMMDLG_state.error = CDERR_INITIALIZATION;
    } else if (dialog->hwndOwner && !IsWindow(dialog->hwndOwner)) {
        COMMDLG_state.error = CDERR_DIALOGFAILURE;
    } else {
        COMMDLG_state.error = 0;
        return true;
    }
    return false;
}

// Checks the record, disables the owner while the desktop shows the dialog, then enables and
// activates it again, as Windows activates the owner of a closed dialog: the owner has the
// keyboard once more, which without a window manager nothing would give back. Where Windows
// enables the owner before the dialog leaves the screen, here the dialog program's window goes a
// moment before the program ends (GTK saves its recent files in between, which a busy disk can
// stretch to a fraction of a second): input of that moment is dropped with what came while the
// dialog was up, as the layer cannot see another program's window go.
static BOOL COMMDLG_Show(LPOPENFILENAMEA dialog, bool save) {
    if (!COMMDLG_Check(dialog)) return FALSE;
    HWND owner = dialog->hwndOwner;
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    const DESKTOP* desktop = DESKTOP_Get();
    BOOL chosen = save ? desktop->saveFileName(dialog) : desktop->openFileName(dialog);
    if (disabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    PROFILE_EndBurst();  // the program waited on the dialog
    return chosen;
}

// GetOpenFileNameA: non-zero with the chosen file's full path in lpstrFile; 0 for a cancel
// (CommDlgExtendedError 0) or a failure (its code). Flags honoured: OFN_FILEMUSTEXIST,
// OFN_PATHMUSTEXIST; the others that the program uses (OFN_HIDEREADONLY, OFN_NOCHANGEDIR) have
// nothing to do here. Multiple selection, hooks and templates are not supported.
BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA dialog) { return COMMDLG_Show(dialog, false); }

// GetSaveFileNameA: as GetOpenFileNameA; OFN_OVERWRITEPROMPT makes the dialog ask before an
// existing file is chosen.
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA dialog) { return COMMDLG_Show(dialog, true); }

// The error of the last dialog call: 0 after a cancel, else a CDERR_ or FNERR_ code.
DWORD WINAPI CommDlgExtendedError(void) { return COMMDLG_state.error; }
