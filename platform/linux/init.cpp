// The layer as a whole: starting and stopping it (PLATFORM_Init, PLATFORM_Shutdown) and ending it
// on a signal (PLATFORM_HandleSignals).
#include "linux/init.h"

#include "linux/internal.h"

#include <SDL.h>

#include <clocale>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <pthread.h>
#include <unistd.h>

// The family's state.
struct INIT_STATE {
    bool initialised = false;  // SDL video is running
};
static INIT_STATE INIT_state;

static const char* INIT_Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The display asked for, for the message of a launcher that cannot open it.
static std::string INIT_DisplayName(void) {
    if (const char* x = INIT_Variable("DISPLAY")) return std::string("\"") + x + "\"";
    if (const char* wayland = INIT_Variable("WAYLAND_DISPLAY"))
        return std::string("\"") + wayland + "\" (Wayland)";
    return "(DISPLAY is not set)";
}

// The drivers of the displays the environment names, so that SDL tries those alone; null when it
// names none.
static const char* INIT_DisplayDrivers(void) {
    bool x = INIT_Variable("DISPLAY"), wayland = INIT_Variable("WAYLAND_DISPLAY");
    return x && wayland ? "x11,wayland" : x ? "x11" : wayland ? "wayland" : nullptr;
}

static bool INIT_Headless(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// SDL video with plain window surfaces (no OpenGL: a much faster start), the first click on an
// inactive window delivered, no automatic capture while a button is held (only SetCapture
// captures, as on Win32), no signal handlers of SDL's own (PLATFORM_HandleSignals has the
// launcher's), not ending when the last window closes, and the screen saver left alone (a Win32
// program does not hold it off). A headless driver runs only when SDL_VIDEODRIVER names it (the
// tools and tests do): with none named, a display that cannot be opened fails, with the one line
// an X program prints, where SDL would quietly pick its offscreen driver.
bool PLATFORM_Init(void) {
    if (INIT_state.initialised) return true;
    // SDL opens the display's input method as it starts, in a UTF-8 locale so that every
    // character typed comes through; the locale is put back afterwards, so that the window's
    // WM_NAME keeps the type the program's locale gives it.
    std::string locale = CP_UseUtf8Locale();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool named = INIT_Variable("SDL_VIDEODRIVER");
    if (!named) {
        const char* drivers = INIT_DisplayDrivers();
        if (!drivers) {
            PLATFORM_Warn("cannot open display %s", INIT_DisplayName().c_str());
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    }
    int started = SDL_Init(SDL_INIT_VIDEO);
    setlocale(LC_CTYPE, locale.c_str());
    if (started != 0) {
        if (named) PLATFORM_Warn("cannot start SDL video: %s", SDL_GetError());
        else PLATFORM_Warn("cannot open display %s", INIT_DisplayName().c_str());
        return false;
    }
    if (!named && INIT_Headless(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        PLATFORM_Warn("cannot open display %s", INIT_DisplayName().c_str());
        return false;
    }
    SDL_StartTextInput();  // typed characters come as the layout makes them (sdlevent.cpp)
    SCALE_Start(SDL_GetCurrentVideoDriver());
    INIT_state.initialised = true;
    return true;
}

// The windows go first: their destruction still sends messages and frees their device contexts
// and menus. Then each family that follows the windows forgets its state.
void PLATFORM_Shutdown(void) {
    A11Y_Shutdown();
    WIN_Shutdown();
    FOCUS_Shutdown();
    PAINT_Shutdown();
    MSG_Shutdown();
    EVENT_Shutdown();
    CURSOR_Shutdown();
    TESTING_Shutdown();
    SCALE_Shutdown();
    if (INIT_state.initialised) SDL_Quit();
    INIT_state = {};
}

// The watcher: waits for one of the signals, ends the helper processes (a box's or a dialog's)
// and ends the program at once, whatever the main thread is waiting for.
static void INIT_WatchSignals(sigset_t signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    SHELL_EndHelpers();
    _exit(128 + signal);
}

void PLATFORM_HandleSignals(void) {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread(INIT_WatchSignals, signals).detach();
}
