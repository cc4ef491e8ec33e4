// Starting and stopping the Linux layer: what main() does around the program's WinMain, and what
// the tests and tools that run the real window code in-process do around their work.
#pragma once

// Initialises the layer as the program's main() does: SDL video on the display, or with the
// driver SDL_VIDEODRIVER names (dummy or offscreen for the tools and tests). Returns false, after
// one line on stderr, when SDL cannot start, and when no driver is named and no display can be
// opened. Safe to call more than once.
bool PLATFORM_Init(void);
// Destroys every window still alive (with its messages), forgets the queue, the input held, the
// cursors and the classes, and shuts SDL down. PLATFORM_Init may start the layer again after it.
void PLATFORM_Shutdown(void);
