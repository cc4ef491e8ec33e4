// The entry of the launcher. The command line is not used; the exit status is always 0.
#include "winapi.h"

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance,
                   [[maybe_unused]] LPSTR commandLine, int showCommand) {
    return RunLauncher(instance, previousInstance, showCommand);
}
