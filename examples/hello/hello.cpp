// hello.exe: the demo's "small program" on Windows. It shows one message box and ends; when it is
// given a command line (the menu's recovery passes the path of the command that failed), the box
// shows it too. On Linux the demo folder holds a script of the same name instead.
#include "winapi.h"

#include <cstdio>

int WINAPI WinMain([[maybe_unused]] HINSTANCE instance, [[maybe_unused]] HINSTANCE previous,
                   LPSTR commandLine, [[maybe_unused]] int showCommand) {
    char text[512];
    const char* given = commandLine ? commandLine : "";
    if (given[0]) {
        std::snprintf(text, sizeof text,
                      "Hello from the inimenu demo!\n\nThis program was started with:\n%s", given);
    } else {
        std::snprintf(text, sizeof text,
                      "Hello from the inimenu demo!\n\nThe menu started this small program with "
                      "the shell's \"open\" verb.");
    }
    MessageBoxA(nullptr, text, "Hello", MB_OK | MB_ICONINFORMATION);
    return 0;
}
