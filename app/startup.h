// The start-up sequence: the window class, the definition file for the user's language, and the
// main window at the size of the background picture.
#pragma once

#include "winapi.h"

#include "screen/background.h"
#include "validate/error_log.h"

// Registers the class "InstallWClass"; returns its atom, 0 on failure.
ATOM RegisterMainClass(HINSTANCE instance);

// When the current folder holds no locator file .\inst.ini that can be read and the program's
// own folder holds one, makes the program's folder the current folder (a shortcut with another
// "Start in" folder, or a terminal elsewhere). Returns 1 when it changed the current folder, else 0
// (nothing changes; the locator is then looked for where it always is).
int UseProgramFolder(void);

// Sets screenState.definitionPath from the locator file .\inst.ini for the user's language (the
// "enu" entry when the language has none), or to the empty string when no entry names a file that
// can be opened for reading. Cannot fail.
void LocateDefinition(void);

// The step of the start-up that failed.
enum StartUpStep {
    StartUpClass,       // the window class cannot be registered
    StartUpChecks,      // the definition file fails the checks (outcome)
    StartUpTree,        // the menu tree cannot be built
    StartUpPicture,     // [Main] Background cannot be used (fault; the window is not made)
    StartUpWindow,      // the window cannot be made
    StartUpWindowPicture,  // the window's picture cannot be taken into use (Error3)
};

struct StartUpFailure {
    StartUpStep step;
    ValidationOutcome outcome;  // of the checks, for StartUpChecks; errorLog holds their log
    PictureFault fault;         // for StartUpPicture
};

// What the start-up is given. With failed null, each failure shows the launcher's own box (the
// validation's report, "ini file error", [ERROR] Error2 or Error3); else failed is called instead,
// with context, and no box is shown.
struct StartUp {
    HINSTANCE instance = nullptr;
    HINSTANCE previousInstance = nullptr;  // the class is registered only without one
    int showCommand = SW_SHOWNORMAL;
    // The definition file to show; null: the one the locator names, after UseProgramFolder.
    const char* definitionPath = nullptr;
    void (*failed)(const StartUpFailure& failure, void* context) = nullptr;
    void* context = nullptr;
};

// The start-up steps in order: the window class, the definition file (the locator's or the one
// given), its checks, the menu tree, and the main window with its first screen. Returns the
// window, shown; null when a step failed, after its box or the call of failed, with the tree it
// built released.
HWND StartLauncher(const StartUp& startUp);

// Reads the background picture, creates the main window centred on the screen with a client area
// of the picture's size (the window procedure reads the screen texts and fonts while it is
// created), extends its system menu with "About...", shows it and paints the first screen on that
// picture. Returns 1 when the window exists and is shown, 0 otherwise: a background that cannot be
// used (missing, not a BMP file the loader reads, cut short) shows [ERROR] Error2 first.
int CreateMainWindow(HINSTANCE instance, int showCommand);

// The whole program: StartLauncher with the launcher's boxes, then the message loop until the
// window is destroyed. Always returns 0 when the start-up fails.
int RunLauncher(HINSTANCE instance, HINSTANCE previousInstance, int showCommand);
