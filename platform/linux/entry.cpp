// main() of the Linux executables: starts the layer, calls the program's WinMain as Windows'
// start-up code does, and returns its result.
#include "linux/init.h"
#include "linux/internal.h"

#include <cstring>
#include <string>

// The module's instance handle: any non-null value names the program's own module (its
// resources); this one points at a byte of the program, as an HINSTANCE points at its image.
// Nothing is ever read or written through it.
static const char ENTRY_module = 0;

// One argument quoted as the C runtime splits a Windows command line: arguments with a blank, a
// tab or a quote (or empty ones) in quotes; a quote escaped with a backslash, and the
// backslashes before a quote or the closing quote doubled.
static void ENTRY_AppendArgument(std::string* line, const char* arg) {
    if (*arg && !std::strpbrk(arg, " \t\"")) {
        *line += arg;
        return;
    }
    *line += '"';
    size_t backslashes = 0;
    for (const char* p = arg; *p; p++) {
        if (*p == '\\') {
            backslashes++;
            continue;
        }
        line->append(*p == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        *line += *p;
    }
    line->append(backslashes * 2, '\\');
    *line += '"';
}

// WinMain gets what Windows gives a program started without STARTUPINFO settings: a non-null
// instance, no previous instance, the command line after the program's name, and SW_SHOWDEFAULT.
int main(int argc, char** argv) {
    PLATFORM_HandleSignals();
    FONT_StartLoading();
    // Without a display the program cannot show anything: it ends as X programs do, with the
    // one line PLATFORM_Init printed and status 1.
    if (!PLATFORM_Init()) return 1;
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1) commandLine += ' ';
        ENTRY_AppendArgument(&commandLine, argv[i]);
    }
    auto instance = reinterpret_cast<HINSTANCE>(const_cast<char*>(&ENTRY_module));
    int result = WinMain(instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
    PLATFORM_Shutdown();
    return result;
}
