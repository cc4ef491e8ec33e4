// Starting and stopping the Linux layer: what main() does around the program's WinMain, and what
// the tests and tools that run the real window code in-process do around their work.
#pragma once

// Initialises the layer as the program's main() does: SDL video with the driver named by
// SDL_VIDEODRIVER ("offscreen" when none is set and there is no display). Returns false when SDL
// cannot start. Safe to call more than once.
bool PLATFORM_Init(void);
// Destroys every window still alive (with its messages), forgets the queue, the input held, the
// cursors and the classes, and shuts SDL down. PLATFORM_Init may start the layer again after it.
void PLATFORM_Shutdown(void);
