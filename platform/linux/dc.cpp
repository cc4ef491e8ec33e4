// Device contexts and the objects selected into them: window DCs, the screen DC, memory DCs, the
// stock objects, selection and deletion, and the simplest drawing calls (FillRect, GetPixel).
#include "linux/internal.h"

#include <algorithm>
#include <cstring>

struct DC_STOCK;

// The family's state.
struct DC_STATE {
    std::vector<DCOBJ*> live;  // every live DC, so that a window's DCs go with it
    DC_STOCK* stock = nullptr;  // made on first use; never freed: stock objects live as long as
                                // the process
};
static DC_STATE DC_state;

// ---------------------------------------------------------------------------------------------
// Stock objects: made once, on first use, and never deleted.

struct DC_STOCK {
    BRUSHOBJ brushes[6];  // WHITE_BRUSH .. NULL_BRUSH
    FONTOBJ systemFont;
    FONTOBJ guiFont;
    PALETTEOBJ palette;
    BITMAPOBJ bitmap;  // the 1x1 monochrome bitmap of a new memory DC
};

// The 20 static colours of the system palette, as DEFAULT_PALETTE holds them.
static const PALETTEENTRY DC_staticColours[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// Brush colours by stock index; index 3 is DKGRAY_BRUSH, 5 the hollow NULL_BRUSH.
static const COLORREF DC_stockBrushColours[6] = {0xFFFFFF, 0xC0C0C0, 0x808080,
                                                 0x404040, 0x000000, 0x000000};

static DC_STOCK* DC_Stock(void) {
    if (DC_state.stock) return DC_state.stock;
    DC_STOCK* stock = DC_state.stock = new DC_STOCK;
    for (int i = 0; i < 6; i++) {
        stock->brushes[i].hdr.stock = true;
        stock->brushes[i].colour = DC_stockBrushColours[i];
        stock->brushes[i].hollow = i == NULL_BRUSH;
        OBJ_Register(&stock->brushes[i].hdr, OBJ_BRUSH);
    }
    stock->systemFont.hdr.stock = true;
    stock->systemFont.systemFont = true;
    stock->systemFont.logFont.lfHeight = 16;
    stock->systemFont.logFont.lfWidth = 7;
    stock->systemFont.logFont.lfWeight = FW_BOLD;
    std::strcpy(stock->systemFont.logFont.lfFaceName, "System");
    OBJ_Register(&stock->systemFont.hdr, OBJ_FONT);
    stock->guiFont.hdr.stock = true;
    stock->guiFont.logFont.lfHeight = -11;  // 8 points at 96 dots per inch
    std::strcpy(stock->guiFont.logFont.lfFaceName, "MS Shell Dlg");
    OBJ_Register(&stock->guiFont.hdr, OBJ_FONT);
    stock->palette.hdr.stock = true;
    stock->palette.entries.assign(DC_staticColours, DC_staticColours + 20);
    OBJ_Register(&stock->palette.hdr, OBJ_PALETTE);
    stock->bitmap.hdr.stock = true;
    stock->bitmap.width = stock->bitmap.height = 1;
    stock->bitmap.deviceWidth = stock->bitmap.deviceHeight = 1;
    stock->bitmap.pixels.assign(1, 0x000000);
    stock->bitmap.bitsPixel = 1;
    OBJ_Register(&stock->bitmap.hdr, OBJ_BITMAP);
    return stock;
}

// GetStockObject: the brushes, SYSTEM_FONT, DEFAULT_GUI_FONT and DEFAULT_PALETTE. Stock pens and
// the other stock fonts are not provided (null, as for an unknown index).
HGDIOBJ WINAPI GetStockObject(int index) {
    DC_STOCK* stock = DC_Stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &stock->brushes[index];
    switch (index) {
    case SYSTEM_FONT: return &stock->systemFont;
    case DEFAULT_GUI_FONT: return &stock->guiFont;
    case DEFAULT_PALETTE: return &stock->palette;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Device contexts

DCOBJ* DC_FromHandle(HDC dc) { return reinterpret_cast<DCOBJ*>(OBJ_Check(dc, OBJ_DC)); }

static HDC DC_Handle(DCOBJ* dc) { return reinterpret_cast<HDC>(dc); }

// A new DC with Win32's defaults: System font, default palette, white brush, opaque background,
// black text on white, origin (0, 0).
static DCOBJ* DC_Create(WND* window, bool screen, BITMAPOBJ* bitmap, int scale) {
    DC_STOCK* stock = DC_Stock();
    auto* dc = new DCOBJ;
    dc->window = window;
    dc->screen = screen;
    dc->bitmap = bitmap;
    dc->scale = scale;
    dc->font = &stock->systemFont;
    dc->palette = &stock->palette;
    dc->brush = &stock->brushes[WHITE_BRUSH];
    dc->font->selectCount++;
    dc->palette->selectCount++;
    dc->brush->selectCount++;
    OBJ_Register(&dc->hdr, OBJ_DC);
    DC_state.live.push_back(dc);
    return dc;
}

// Lets go of everything the DC holds and frees it.
static void DC_Destroy(DCOBJ* dc) {
    if (dc->bitmap && !dc->bitmap->hdr.stock) dc->bitmap->selectedInto = nullptr;
    dc->font->selectCount--;
    dc->palette->selectCount--;
    dc->brush->selectCount--;
    DC_state.live.erase(std::find(DC_state.live.begin(), DC_state.live.end(), dc));
    OBJ_Unregister(&dc->hdr);
    delete dc;
}

bool DC_Surface(DCOBJ* dc, SURFACE* surface) {
    if (dc->window) {
        surface->pixels = dc->window->pixels.data();
        surface->width = dc->window->deviceWidth;
        surface->height = dc->window->deviceHeight;
        surface->scale = dc->window->scale;
        return surface->pixels && surface->width > 0 && surface->height > 0 &&
               dc->window->pixels.size() >= size_t(surface->width) * size_t(surface->height);
    }
    if (dc->bitmap) {
        surface->pixels = dc->bitmap->pixels.data();
        surface->width = dc->bitmap->deviceWidth;
        surface->height = dc->bitmap->deviceHeight;
        surface->scale = dc->bitmap->scale;
        return true;
    }
    return false;
}

int DC_Scale(DCOBJ* dc) {
    if (dc->window) return dc->window->scale;
    if (dc->bitmap && !dc->bitmap->hdr.stock) return dc->bitmap->scale;
    return dc->scale;
}

void DC_Touched(DCOBJ* dc, const RECT& rect) {
    WND* window = dc->window;
    if (!window) return;
    RECT r = {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
              std::min<LONG>(rect.right, window->deviceWidth),
              std::min<LONG>(rect.bottom, window->deviceHeight)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (!window->dirtyAny) {
        window->dirty = r;
        window->dirtyAny = true;
        return;
    }
    window->dirty.left = std::min(window->dirty.left, r.left);
    window->dirty.top = std::min(window->dirty.top, r.top);
    window->dirty.right = std::max(window->dirty.right, r.right);
    window->dirty.bottom = std::max(window->dirty.bottom, r.bottom);
}

void DC_WindowGone(WND* window) {
    std::vector<DCOBJ*> gone;
    for (DCOBJ* dc : DC_state.live)
        if (dc->window == window) gone.push_back(dc);
    for (DCOBJ* dc : gone) DC_Destroy(dc);
}

uint32_t DC_Pixel(DCOBJ* dc, COLORREF colour) {
    if ((colour >> 24) == 0x01) {  // PALETTEINDEX(i)
        size_t index = colour & 0xFFFFu;
        if (!dc || index >= dc->palette->entries.size()) return 0x000000;
        const PALETTEENTRY& entry = dc->palette->entries[index];
        return (uint32_t(entry.peRed) << 16) | (uint32_t(entry.peGreen) << 8) | entry.peBlue;
    }
    return PIXEL_FromColorref(colour & 0xFFFFFFu);  // an RGB value; PALETTERGB is the same here
}

// GetDC: a window's DC draws into its client pixels; GetDC(NULL) is the screen, which can be
// asked about but not drawn on. Every call gives a fresh DC with default state, as a window
// without CS_OWNDC gets from Win32.
HDC WINAPI GetDC(HWND window) {
    if (!window) return DC_Handle(DC_Create(nullptr, true, nullptr, SCALE_Current()));
    WND* wnd = WIN_FromHandle(window);
    if (!wnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return DC_Handle(DC_Create(wnd, false, nullptr, wnd->scale));
}

// ReleaseDC: 1 for a window or screen DC (the window then shows what was drawn), 0 for anything
// else, memory DCs included (those need DeleteDC, as in Win32).
int WINAPI ReleaseDC(HWND window, HDC dc) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object || object->bitmap) return 0;
    WND* wnd = object->window;
    if (wnd && window && WIN_FromHandle(window) != wnd) return 0;
    DC_Destroy(object);
    if (wnd) PAINT_Present(wnd);
    return 1;
}

// CreateCompatibleDC: a memory DC holding the 1x1 monochrome stock bitmap. Every DC of the layer
// is 32 bits per pixel, so any valid DC (or null, the screen) serves as the model; the model's
// scale is the one of the bitmaps made compatible with the new DC.
HDC WINAPI CreateCompatibleDC(HDC dc) {
    DCOBJ* model = dc ? DC_FromHandle(dc) : nullptr;
    if (dc && !model) return nullptr;
    int scale = model ? DC_Scale(model) : SCALE_Current();
    return DC_Handle(DC_Create(nullptr, false, &DC_Stock()->bitmap, scale));
}

// DeleteDC: frees a memory DC; its selected bitmap becomes free to select elsewhere or delete.
// A window or screen DC handed here is released as ReleaseDC would (Win32 asks for ReleaseDC).
BOOL WINAPI DeleteDC(HDC dc) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object) return FALSE;
    WND* wnd = object->window;
    DC_Destroy(object);
    if (wnd) PAINT_Present(wnd);
    return TRUE;
}

// GetDeviceCaps: a true-colour display at 96 dots per inch: 32 bits per pixel, one plane, no
// palette (RASTERCAPS without RC_PALETTE, NUMCOLORS -1, SIZEPALETTE 0); HORZRES and VERTRES are
// the screen's for every DC, as for Win32's display-compatible DCs. At a drawing scale the answers
// stay logical, as GDI scaling gives them: the screen in logical pixels, and 96 dots per inch.
int WINAPI GetDeviceCaps(HDC dc, int index) {
    if (!DC_FromHandle(dc)) return 0;
    int width = 0, height = 0;
    switch (index) {
    case HORZRES: WINPOS_ScreenSize(&width, &height); return width;
    case VERTRES: WINPOS_ScreenSize(&width, &height); return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    // RC_BITBLT, RC_BITMAP64, RC_DI_BITMAP, RC_DIBTODEV, RC_STRETCHBLT, RC_STRETCHDIB
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
    }
}

// SetWindowOrgEx: logical point (x, y) maps to device point (0, 0) for every later drawing call.
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object) return FALSE;
    if (previous) *previous = object->windowOrigin;
    object->windowOrigin = {x, y};
    return TRUE;
}

// SetBkMode: TRANSPARENT or OPAQUE; returns the previous mode, 0 for a bad DC or mode.
int WINAPI SetBkMode(HDC dc, int mode) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = object->bkMode;
    object->bkMode = mode;
    return previous;
}

// SetTextColor / SetBkColor: return the previous colour, CLR_INVALID for a bad DC.
COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object) return CLR_INVALID;
    COLORREF previous = object->textColour;
    object->textColour = colour;
    return previous;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    DCOBJ* object = DC_FromHandle(dc);
    if (!object) return CLR_INVALID;
    COLORREF previous = object->bkColour;
    object->bkColour = colour;
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Selection and deletion

// Selecting a bitmap: memory DCs only, and a bitmap sits in one DC at a time (else null).
static HGDIOBJ DC_SelectBitmap(DCOBJ* dc, BITMAPOBJ* bitmap) {
    if (!dc->bitmap) return nullptr;
    if (!bitmap->hdr.stock && bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
    BITMAPOBJ* previous = dc->bitmap;
    if (!previous->hdr.stock) previous->selectedInto = nullptr;
    if (!bitmap->hdr.stock) bitmap->selectedInto = dc;
    dc->bitmap = bitmap;
    return previous;
}

template <typename T>
static HGDIOBJ DC_Swap(T** slot, T* object) {
    T* previous = *slot;
    previous->selectCount--;
    object->selectCount++;
    *slot = object;
    return previous;
}

// SelectObject: bitmaps, fonts and brushes; returns the object of that kind it replaces, null on
// failure. Palettes go through SelectPalette, as in Win32.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DCOBJ* target = DC_FromHandle(dc);
    if (!target || !object) return nullptr;
    if (auto* bitmap = reinterpret_cast<BITMAPOBJ*>(OBJ_Check(object, OBJ_BITMAP)))
        return DC_SelectBitmap(target, bitmap);
    if (auto* font = reinterpret_cast<FONTOBJ*>(OBJ_Check(object, OBJ_FONT)))
        return DC_Swap(&target->font, font);
    if (auto* brush = reinterpret_cast<BRUSHOBJ*>(OBJ_Check(object, OBJ_BRUSH)))
        return DC_Swap(&target->brush, brush);
    return nullptr;
}

template <typename T>
static BOOL DC_Free(T* object, bool selected) {
    if (object->hdr.stock) return TRUE;
    if (selected) return FALSE;
    OBJ_Unregister(&object->hdr);
    delete object;
    return TRUE;
}

// DeleteObject: frees a bitmap, font, brush or palette. As Win32 documents, an object that is
// still selected into a DC is not deleted (FALSE); a stock object is left alone (TRUE).
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (auto* bitmap = reinterpret_cast<BITMAPOBJ*>(OBJ_Check(object, OBJ_BITMAP)))
        return DC_Free(bitmap, bitmap->selectedInto != nullptr);
    if (auto* font = reinterpret_cast<FONTOBJ*>(OBJ_Check(object, OBJ_FONT)))
        return DC_Free(font, font->selectCount > 0);
    if (auto* brush = reinterpret_cast<BRUSHOBJ*>(OBJ_Check(object, OBJ_BRUSH)))
        return DC_Free(brush, brush->selectCount > 0);
    if (auto* palette = reinterpret_cast<PALETTEOBJ*>(OBJ_Check(object, OBJ_PALETTE)))
        return DC_Free(palette, palette->selectCount > 0);
    return FALSE;
}

static int DC_CopyOut(const void* data, int dataSize, int size, LPVOID buffer) {
    if (!buffer) return dataSize;
    if (size <= 0) return 0;
    int copied = std::min(size, dataSize);
    std::memcpy(buffer, data, copied);
    return copied;
}

// GetObjectA: a BITMAP for a bitmap (bmBits null: the bits of a device-dependent bitmap are not
// the program's), a LOGFONTA for a font, the entry count (a WORD) for a palette. With a null
// buffer, the size needed. Brushes are not described (0).
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
    if (auto* bitmap = reinterpret_cast<BITMAPOBJ*>(OBJ_Check(object, OBJ_BITMAP))) {
        BITMAP info{};
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        info.bmBitsPixel = WORD(bitmap->bitsPixel);
        info.bmWidthBytes = (bitmap->width * bitmap->bitsPixel + 15) / 16 * 2;
        info.bmPlanes = 1;
        return DC_CopyOut(&info, sizeof(info), size, buffer);
    }
    if (auto* font = reinterpret_cast<FONTOBJ*>(OBJ_Check(object, OBJ_FONT)))
        return DC_CopyOut(&font->logFont, sizeof(LOGFONTA), size, buffer);
    if (auto* palette = reinterpret_cast<PALETTEOBJ*>(OBJ_Check(object, OBJ_PALETTE))) {
        WORD count = WORD(palette->entries.size());
        return DC_CopyOut(&count, sizeof(count), size, buffer);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Simple drawing

// GetPixel: the colour at a logical point (at a scale, of the first device pixel of that logical
// pixel); CLR_INVALID outside the surface or for a screen DC.
COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    DCOBJ* object = DC_FromHandle(dc);
    SURFACE surface;
    if (!object || !DC_Surface(object, &surface)) return CLR_INVALID;
    int64_t dx = SCALE_ToDevice(int64_t(x) - object->windowOrigin.x, surface.scale);
    int64_t dy = SCALE_ToDevice(int64_t(y) - object->windowOrigin.y, surface.scale);
    if (dx < 0 || dy < 0 || dx >= surface.width || dy >= surface.height) return CLR_INVALID;
    return PIXEL_ToColorref(surface.pixels[dy * surface.width + dx]);
}

// CreateSolidBrush: a brush of one colour.
HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto* brush = new BRUSHOBJ;
    brush->colour = colour;
    OBJ_Register(&brush->hdr, OBJ_BRUSH);
    return reinterpret_cast<HBRUSH>(brush);
}

// FillRect: fills the rectangle's left and top edges but not its right and bottom ones, clipped
// to the surface. The hollow brush fills nothing. The system-colour form (COLOR_* + 1) of Win32
// is not provided.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DCOBJ* object = DC_FromHandle(dc);
    auto* fill = reinterpret_cast<BRUSHOBJ*>(OBJ_Check(brush, OBJ_BRUSH));
    SURFACE surface;
    if (!object || !rect || !fill || !DC_Surface(object, &surface)) return 0;
    if (fill->hollow) return 1;
    RECT device = SCALE_DeviceRect(*rect, object->windowOrigin, surface.scale);
    long left = std::max<long>(device.left, 0);
    long top = std::max<long>(device.top, 0);
    long right = std::min<long>(device.right, surface.width);
    long bottom = std::min<long>(device.bottom, surface.height);
    if (left >= right || top >= bottom) return 1;
    uint32_t pixel = DC_Pixel(object, fill->colour);
    for (long y = top; y < bottom; y++)
        std::fill_n(surface.pixels + y * surface.width + left, right - left, pixel);
    DC_Touched(object, RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)});
    return 1;
}

// DrawFocusRect: the rectangle's outline, one pixel wide inside its edges, with every other pixel
// inverted (the focus mark of Windows: a pattern of alternate pixels combined by XOR), so that a
// second call with the same rectangle takes it away again. The pattern keeps its place on the
// surface, where device pixel (x, y) is inverted when x + y is even; at a drawing scale the line
// is a logical pixel wide. FALSE for an empty rectangle.
BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
    DCOBJ* object = DC_FromHandle(dc);
    SURFACE surface;
    if (!object || !rect || !DC_Surface(object, &surface)) return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return FALSE;
    RECT device = SCALE_DeviceRect(*rect, object->windowOrigin, surface.scale);
    long line = std::max<long>(SCALE_ToDevice(1, surface.scale) - SCALE_ToDevice(0, surface.scale), 1);
    auto invert = [&](long left, long top, long right, long bottom) {
        left = std::max<long>(left, 0);
        top = std::max<long>(top, 0);
        right = std::min<long>(right, surface.width);
        bottom = std::min<long>(bottom, surface.height);
        for (long y = top; y < bottom; y++) {
            for (long x = left + ((left + y) & 1); x < right; x += 2)
                surface.pixels[y * surface.width + x] ^= 0x00FFFFFF;
        }
    };
    long innerTop = std::min<long>(device.top + line, device.bottom);
    long innerBottom = std::max<long>(device.bottom - line, innerTop);
    invert(device.left, device.top, device.right, innerTop);
    invert(device.left, innerBottom, device.right, device.bottom);
    invert(device.left, innerTop, std::min<long>(device.left + line, device.right), innerBottom);
    invert(std::max<long>(device.right - line, device.left + line), innerTop, device.right, innerBottom);
    DC_Touched(object, device);
    return TRUE;
}
