// The background picture: a Windows BMP file read into the held DIB (screenState.dibBlock: the
// 40-byte information header, the colour table, the pixel rows bottom-up), its logical palette, and
// the device-dependent screen bitmap made from it.
#pragma once

#include "winapi.h"

constexpr int kDibHeaderSize = 40;
constexpr int kMaxColourEntries = 256;
// The held DIB starts as room for a header and a full colour table.
constexpr int kInitialDibBlockSize = kDibHeaderSize + 4 * kMaxColourEntries;

// Reads the picture in fileName (always screenState.backgroundName) into the held DIB, makes its
// palette and the screen bitmap, and fits the window to a picture of another size. Returns 1 when
// loaded, 0 when not: the window is then left as it was. A file that cannot be opened shows
// [ERROR] Error2, a palette that cannot be made [ERROR] Error3, each once per file name until the
// picture changes or a load succeeds; the other failures show nothing.
int LoadBackground(HWND window, HDC dc, const char* fileName);

// Replaces screenState.screenBitmap with a device-dependent bitmap made from the held DIB, whose
// locked contents are block.
void BuildScreenBitmap(HDC dc, const void* block);

// Shows the menu now current on the picture name ("NOFILE" or the picture in use keep the picture
// in use; any other name is loaded) and repaints. Every paint composes the screen on a clean copy
// of the held picture, so keeping the picture needs nothing of the held DIB here.
void SwitchBackground(HWND window, HDC dc, const char* name);

// The width and height of a picture from its information header as the window uses them: the low
// 16 bits of each, the height of a top-down picture taken without its sign.
void PictureSize(const BITMAPINFOHEADER* header, int* width, int* height);

// Moves and sizes the window for a picture of width by height on the screen of dc: outer size
// width by height + 20, centred with truncating division.
void PlaceWindow(HWND window, HDC dc, int width, int height);
