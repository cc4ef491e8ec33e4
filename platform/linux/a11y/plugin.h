// What the layer and its accessibility plugin (lib/libinimenu-a11y.so, loaded with dlopen) tell
// each other. The plugin puts one window of the program on AT-SPI through ATK and the ATK bridge;
// it keeps GLib and ATK to itself, and the layer keeps SDL to itself: between them there are only
// these plain calls and the window's IAccessible (winapi.h).
#pragma once

#include "winapi.h"

#include <poll.h>

// The layer's side, for the plugin: the window's accessible object and the window's own facts.
struct A11Y_HOST {
    // The window's WM_GETOBJECT answer for OBJID_CLIENT with a reference, null when there is none.
    IAccessible* (*object)(HWND window);
    // A text of the program's ANSI code page in UTF-8, into utf8 (size bytes, cut to fit).
    void (*toUtf8)(const char* text, char* utf8, int size);
    // GetWindowTextA, GetWindowRect, GetActiveWindow, IsWindowEnabled, IsWindowVisible, IsIconic.
    int (*windowText)(HWND window, LPSTR text, int size);
    BOOL (*windowRect)(HWND window, RECT* rect);
    HWND (*activeWindow)(void);
    BOOL (*isEnabled)(HWND window);
    BOOL (*isVisible)(HWND window);
    BOOL (*isIconic)(HWND window);
};

// The plugin's side, filled in by A11Y_Start.
struct A11Y_PLUGIN {
    // An accessibility event of the layer (NotifyWinEvent's arguments).
    void (*event)(DWORD event, HWND window, LONG objectId, LONG childId);
    // The plugin's main context as a source of the layer's one wait: prepare before the wait
    // (true: something is ready now; *timeout lowered to what the context needs), query for its
    // descriptors (how many it has, those that fit written to fds), check after the wait with what
    // poll() returned for them (true: dispatch), dispatch.
    bool (*prepare)(int* timeout);
    int (*query)(pollfd* fds, int capacity, int* timeout);
    bool (*check)(pollfd* fds, int count);
    void (*dispatch)(void);
    // Takes the program off the desktop's accessibility bus.
    void (*stop)(void);
};

// The plugin's one entry point, found with dlsym. Puts window (a shown top-level window) on the
// accessibility bus: false when it cannot (no session bus, the bridge fails), with the reason in
// why (size bytes).
extern "C" {
typedef bool (*A11Y_START)(const A11Y_HOST* host, HWND window, A11Y_PLUGIN* plugin, char* why,
                           int size);
}
#define A11Y_START_NAME "inimenu_a11y_start"
#define A11Y_PLUGIN_FILE "libinimenu-a11y.so"
