// Starting and stopping the Linux layer: what main() does around the program's WinMain, and what
// the tests and tools that run the real window code in-process do around their work.
#pragma once

// Initialises the layer as the program's main() does: SDL video on the display, or with the
// driver SDL_VIDEODRIVER names (dummy or offscreen for the tools and tests). Returns false, after
// one line on stderr, when SDL cannot start, and when no driver is named and no display can be
// opened. Safe to call more than once. On a display it takes the drawing scale that the
// environment asks for (INIMENU_SCALE, else GDK_SCALE, else Xft.dpi / 96; 1 on headless drivers).
bool PLATFORM_Init(void);
// Sets the drawing scale of the windows made from now on, for a tool that renders headless (whose
// driver has no screen) or tests: a decimal factor from 1 to 8 ("1.5"), rounded to quarter steps,
// kept whatever the environment says and whatever the size of the screen. False, with nothing
// changed, for any other text. PLATFORM_Shutdown forgets it.
bool PLATFORM_SetScale(const char* factor);
// Destroys every window still alive (with its messages), forgets the queue, the input held, the
// cursors and the classes, and shuts SDL down. PLATFORM_Init may start the layer again after it.
void PLATFORM_Shutdown(void);
// Has SIGTERM, SIGINT and SIGHUP end the program promptly in every state, a modal box or dialog
// up included: its helper processes are killed and the process ends with status 128 + the
// signal's number, as a shell reports a program a signal ended. The signals are blocked in the
// calling thread and taken by a thread of their own, so call it first in main(), before any other
// thread starts. Programs that ShellExecuteA started are left running.
void PLATFORM_HandleSignals(void);
