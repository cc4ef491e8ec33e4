// A tiny Windows program that the launch scenario has the launcher start: it writes "started"
// and its command line to marker.txt in its current directory (through marker.tmp, so that a
// reader never sees half of it) and ends with status 0; 1 when the file cannot be written.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    FILE* file = std::fopen("marker.tmp", "wb");
    if (!file) return 1;
    std::fprintf(file, "started %s", commandLine ? commandLine : "");
    if (std::fclose(file) != 0) return 1;
    return MoveFileA("marker.tmp", "marker.txt") ? 0 : 1;
}
