// Calls for tests that run the real window code in-process on SDL's headless drivers. Most read
// state back; the others change how the layer behaves, each for the test that asks: they stand in
// for another program or the window manager (TEST_SetActiveWindow, the TEST_Push calls), run the
// queue (TEST_PumpMessages), inject allocation faults, switch off the profile cache or end its
// burst of reads. No shipped tool calls them.
#pragma once

#include "linux/init.h"  // PLATFORM_Init and PLATFORM_Shutdown, which every such test calls
#include "winapi.h"

#include <cstdint>
#include <string>
#include <vector>

// A window's client pixels as the screen shows them, 0x00RRGGBB, rows top-down: device pixels, so
// at a drawing scale (PLATFORM_SetScale) the width and height are the client size at the scale.
// False for a bad handle.
bool TEST_ReadClient(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);
// One client pixel (device pixel, as TEST_ReadClient counts them) as a COLORREF (0x00BBGGRR);
// CLR_INVALID outside the client area.
COLORREF TEST_ClientPixel(HWND window, int x, int y);

// Live objects of the layer, for leak checks.
struct TEST_COUNTS {
    int windows;
    int deviceContexts;
    int gdiObjects;  // bitmaps, fonts, palettes, brushes (stock objects excluded)
    int memoryBlocks;  // GlobalAlloc and LocalAlloc blocks
    int files;  // open OpenFile and CreateFileA handles
};
TEST_COUNTS TEST_Counts(void);

// Makes another program's window the active one (null) or gives the activation back to a window,
// as a focus change of the desktop would.
void TEST_SetActiveWindow(HWND window);

// Queues input as the desktop would deliver it, through the same SDL event path as real input.
// window null means the window that has the keyboard focus. Key codes are virtual keys (VK_*).
// Mouse positions are in the window's client area in device pixels, as the desktop gives them
// (the client pixels at scale 1).
void TEST_PushMouseMove(HWND window, int x, int y);
void TEST_PushMouseButton(HWND window, int button, bool down, int x, int y);  // 1 left, 3 right
void TEST_PushKey(HWND window, int virtualKey, bool down);
// A key of the keypad ('0' to '9', '.', '\r' for Enter) with NumLock on or off, and the text the
// desktop's layout makes of it (none for a key that makes none); text typed, in UTF-8, as the
// desktop delivers it right after a key press (TEST_PushKey) or on its own.
void TEST_PushKeypadKey(HWND window, char key, bool numLock, bool down);
void TEST_PushText(HWND window, const char* utf8);
void TEST_PushClose(HWND window);  // the window manager's close button

// Every NotifyWinEvent call from now on is also given to listener (null: none), as an in-context
// WinEvent hook of the program's own process would get it. PLATFORM_Shutdown removes it.
typedef void (*TEST_WINEVENTPROC)(DWORD event, HWND window, LONG objectId, LONG childId);
void TEST_ListenWinEvents(TEST_WINEVENTPROC listener);

// Dispatches every message that is waiting (posted messages, input, paints) without blocking.
// Returns the number dispatched; stops early at WM_QUIT, which it leaves in the queue.
int TEST_PumpMessages(void);
// The cursor last set for the pointer (GetCursor), as shown on the screen.
HCURSOR TEST_ShownCursor(void);

// Makes memory allocation fail the way it fails when memory runs out, to reach the failure paths:
// every GlobalAlloc, GlobalReAlloc and LocalAlloc asking for more than limitBytes fails, and the
// next failCount allocations of any size fail. TEST_ResetAllocationFaults() lifts both.
void TEST_SetAllocationLimit(size_t limitBytes);
void TEST_FailNextAllocations(int failCount);
void TEST_ResetAllocationFaults(void);

// Replaces the starting of programs and documents by ShellExecuteA (the program, or xdg-open for
// a document, folder or URL; argv[0] is a path) with a call that gets the arguments and the folder
// and answers 0 or an errno as the start would; null puts the real start back. What ShellExecuteA
// decides before it starts anything is unchanged: for the fuzz targets, which must start nothing
// a fuzzed menu names.
using TEST_SPAWN = int (*)(const std::vector<std::string>& args, const std::string& folder);
void TEST_SetSpawn(TEST_SPAWN spawn);

// Makes the profile reader answer every file (win.ini aside) as it does when it runs out of
// memory reading it: as a file that cannot be read, every value the default. False lifts it.
void TEST_SetProfileOutOfMemory(bool failing);

// Turns the profile reader's cache of parsed files off (every GetPrivateProfileStringA reads and
// parses its file again, the answers unchanged) or back on; for measuring what the cache saves.
void TEST_SetProfileCache(bool enabled);

// How many times the profile reader has asked the file system for a file (once per name and burst
// of reads at most); for the tests of that rule.
unsigned long long TEST_ProfileLookups(void);
// Ends the profile reader's burst of reads, as the program's next message would: for test
// fixtures that write the files the code under test reads next.
void TEST_EndProfileBurst(void);

// ANSI bytes as text drawing reads them in a code page (1252, 1250, 1251, 1253, 1254, 932, 936,
// 949, 950; any other is read as 1252): what each character becomes, U+FFFD for bytes that are
// not a character.
std::u32string TEST_AnsiToUnicode(const char* bytes, int length, UINT codePage);
