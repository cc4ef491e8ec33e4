// The layer's own diagnostics (PLATFORM_Warn): one line on stderr, prefixed "inimenu: ".
#include "linux/internal.h"

#include <cstdarg>
#include <cstdio>

void PLATFORM_Warn(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("inimenu: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
