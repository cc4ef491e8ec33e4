// The program-wide record of the one menu screen. There is exactly one, it lives as long as the
// program, and every subsystem reads and writes its fields directly on the program's one thread.
#pragma once

#include "winapi.h"

#include "state/format.h"

struct MenuNode;  // menu/tree.h: the record owns the tree, but this layer never looks inside it

// An element of the current menu: 0..19 an item, 21 the Exit element, -1 nothing, -2 forced
// refresh (never produced by hit testing).
typedef int HitCode;
constexpr HitCode kHitExit = 21;
constexpr HitCode kHitNothing = -1;
constexpr HitCode kHitRefresh = -2;

struct ScreenState {
    char definitionPath[256];  // the menu definition file in use; empty when none was found
    char previousPath[256];    // the path in use before a language switch
    MenuNode* root;            // owned
    MenuNode* current;         // names a node of root's tree
    HitCode hovered = kHitRefresh;  // the element highlighted now
    // The font slots, in slot order (FontSlot).
    HFONT itemFont;
    HFONT explainFont;
    HFONT exitFont;
    HFONT staticText1Font;
    HFONT staticTextFont;
    HFONT vendorFont;
    HFONT productFont;
    // The background picture: DIB (header, colour table, pixels), palette, screen bitmap.
    HGLOBAL dibBlock;
    WORD bitsOffset;
    HPALETTE palette;
    HPALETTE savedPalette;
    HBITMAP screenBitmap;
    int backgroundLoaded;
    char backgroundName[256];
    char reportedBackground[256];  // the picture whose load failure was last reported
    int screenWidth;
    int screenHeight;
    RECT explainRect;
    // Texts of the screen and of the error boxes.
    char hoverColour[10];
    char staticText[256];
    char staticText1[256];
    char vendorName[256];
    char productName[256];
    char windowTitle[256];
    char errorTitle[20];
    char error4Text[256];
    TEXTMETRICA textMetrics;
    HCURSOR handCursor;
    HCURSOR savedCursor;
    HINSTANCE instance;
};

extern ScreenState screenState;

// The font of a slot; null for an empty slot or kSlotNone.
HFONT SlotFont(FontSlot slot);
// The address of a slot's field, for creating and deleting the fonts in slot order; null for
// kSlotNone.
HFONT* SlotField(FontSlot slot);

// Puts the record into its program-start state: everything zero, empty or null, hovered -2.
void ResetScreenState(void);
