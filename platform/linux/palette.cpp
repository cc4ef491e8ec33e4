// Logical palettes. The screen is true colour, so a palette only has to be kept and selected:
// colours are drawn as the RGB values they name, and realizing maps nothing.
#include "linux/internal.h"

// CreatePalette: keeps the record's entries. Null for a missing record, a version other than
// 0x300 or no entries, as Win32 refuses those.
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* object = new PALETTEOBJ;
    object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    OBJ_Register(&object->hdr, OBJ_PALETTE);
    return reinterpret_cast<HPALETTE>(object);
}

// SelectPalette: returns the DC's previous palette (DEFAULT_PALETTE in a new DC), null for a bad
// DC or palette. A palette may be selected into several DCs; forceBackground changes nothing on
// a device without a palette.
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, [[maybe_unused]] BOOL forceBackground) {
    DCOBJ* target = DC_FromHandle(dc);
    auto* object = reinterpret_cast<PALETTEOBJ*>(OBJ_Check(palette, OBJ_PALETTE));
    if (!target || !object) return nullptr;
    PALETTEOBJ* previous = target->palette;
    previous->selectCount--;
    object->selectCount++;
    target->palette = object;
    return reinterpret_cast<HPALETTE>(previous);
}

// RealizePalette: the true-colour screen has no system palette to map entries into, so no entry
// is mapped and the result is 0, as Win32 gives on such a device; GDI_ERROR for a bad DC.
UINT WINAPI RealizePalette(HDC dc) {
    if (!DC_FromHandle(dc)) return GDI_ERROR;
    return 0;
}
