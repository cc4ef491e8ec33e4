// The start-up sequence: the window class, the definition file for the user's language, and the
// main window at the size of the background picture.
#pragma once

#include "winapi.h"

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

// Reads the background picture, creates the main window centred on the screen with a client area
// of the picture's size (the window procedure reads the screen texts and fonts while it is
// created), extends its system menu with "About...", shows it and paints the first screen on that
// picture. Returns 1 when the window exists and is shown, 0 otherwise: a background that cannot be
// used (missing, not a BMP file the loader reads, cut short) shows [ERROR] Error2 first.
int CreateMainWindow(HINSTANCE instance, int showCommand);

// The whole program: start-up, then the message loop until the window is destroyed. Every failing
// step ends it at once, after its own box where it has one. Always returns 0.
int RunLauncher(HINSTANCE instance, HINSTANCE previousInstance, int showCommand);
