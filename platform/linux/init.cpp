// The layer as a whole: starting and stopping it (PLATFORM_Init, PLATFORM_Shutdown), and its own
// diagnostics (PLATFORM_Warn).
#include "linux/init.h"

#include "linux/internal.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// The family's state.
struct INIT_STATE {
    bool initialised = false;  // SDL video is running
};
static INIT_STATE INIT_state;

static bool INIT_NoDisplay(void) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

// SDL video with plain window surfaces (no OpenGL: a much faster start), the first click on an
// inactive window delivered, no automatic capture while a button is held (only SetCapture
// captures, as on Win32), SDL_QUIT only from signals, not when the last window closes, and the
// screen saver left alone (a Win32 program does not hold it off). With no display and no driver
// named, the offscreen driver.
bool PLATFORM_Init(void) {
    if (INIT_state.initialised) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver) && INIT_NoDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        PLATFORM_Warn("cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    SDL_StopTextInput();
    INIT_state.initialised = true;
    return true;
}

// The windows go first: their destruction still sends messages and frees their device contexts
// and menus. Then each family that follows the windows forgets its state.
void PLATFORM_Shutdown(void) {
    WIN_Shutdown();
    FOCUS_Shutdown();
    PAINT_Shutdown();
    MSG_Shutdown();
    EVENT_Shutdown();
    CURSOR_Shutdown();
    TESTING_Shutdown();
    if (INIT_state.initialised) SDL_Quit();
    INIT_state = {};
}

void PLATFORM_Warn(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("inimenu: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
