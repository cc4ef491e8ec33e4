// The desktop: the small record of functions through which the Linux layer shows message boxes and
// file dialogs and launches programs and documents. Its default is the real desktop (SDL message
// boxes, zenity or kdialog, posix_spawn and xdg-open); tests install a scripted desktop that answers
// boxes and dialogs and records launches, so that in-process tests drive the real window procedure
// without a person. The public calls (MessageBoxA, GetOpenFileNameA, GetSaveFileNameA,
// ShellExecuteA) keep their Win32 bookkeeping (owner disabled while modal, argument checks) and
// hand the rest to the desktop in use.
#pragma once

#include "winapi.h"

struct DESKTOP {
    // Shows a modal box; returns the button chosen (IDOK, IDYES, ...). The owner is already disabled.
    int (*messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // Runs an open or save dialog on an already checked record; returns non-zero with the chosen
    // path in lpstrFile, 0 when cancelled (CommDlgExtendedError then tells why, 0 for a cancel).
    BOOL (*openFileName)(LPOPENFILENAMEA dialog);
    BOOL (*saveFileName)(LPOPENFILENAMEA dialog);
    // Carries out ShellExecuteA; returns its result (above 32 success, else an SE_ERR_ code).
    HINSTANCE (*shellExecute)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, INT showCommand);
};

// The real desktop.
const DESKTOP* DESKTOP_Real(void);
// The desktop in use.
const DESKTOP* DESKTOP_Get(void);
// Installs a desktop; null puts the real one back. The record must outlive its use.
void DESKTOP_Set(const DESKTOP* desktop);
