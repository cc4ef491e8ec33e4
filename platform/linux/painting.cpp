// Painting: the update region (InvalidateRect, ValidateRect, UpdateWindow, BeginPaint, EndPaint)
// and the present of a window's changed pixels to its SDL window surface.
//
// The update region is kept as its bounding rectangle; drawing is not clipped to it. The pixels
// changed since the last present are kept apart from it (a window's "dirty" rectangle), so that
// drawing outside WM_PAINT reaches the screen too.
#include "linux/internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The family's state.
struct PAINT_STATE {
    int exitAfterPresent = -1;  // INIMENU_EXIT_AFTER_FIRST_PRESENT; -1 not read yet
};
static PAINT_STATE PAINT_state;

// ---------------------------------------------------------------------------------------------
// The present

// The start-up benchmark sets INIMENU_EXIT_AFTER_FIRST_PRESENT=1: the process then ends with
// status 0 right after the first picture of a top-level window has reached the screen.
static void PAINT_ExitAfterFirstPresent(void) {
    if (PAINT_state.exitAfterPresent < 0) {
        const char* value = std::getenv("INIMENU_EXIT_AFTER_FIRST_PRESENT");
        PAINT_state.exitAfterPresent = value && !std::strcmp(value, "1");
    }
    if (PAINT_state.exitAfterPresent) std::_Exit(0);
}

// The changed part of the client pixels (device pixels) goes to the SDL window surface, converted
// to its format
// (the surface is fetched on every present, so a resized window gets its new one). Hidden and
// minimised windows keep their changes until they are shown.
void PAINT_Present(WND* window) {
    if (!window || !window->dirtyAny || !window->sdl || !window->visible || window->minimized)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface) return;
    RECT d = window->dirty;
    d.left = std::max<LONG>(d.left, 0);
    d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>({d.right, window->deviceWidth, surface->w});
    d.bottom = std::min<LONG>({d.bottom, window->deviceHeight, surface->h});
    window->dirtyAny = false;
    if (d.right <= d.left || d.bottom <= d.top) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const uint32_t* src = &window->pixels[size_t(d.top) * window->deviceWidth + d.left];
    auto* dst = static_cast<uint8_t*>(surface->pixels) + size_t(d.top) * surface->pitch +
                size_t(d.left) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(d.right - d.left, d.bottom - d.top, SDL_PIXELFORMAT_RGB888, src,
                      window->deviceWidth * 4, surface->format->format, dst, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect r{d.left, d.top, d.right - d.left, d.bottom - d.top};
    SDL_UpdateWindowSurfaceRects(window->sdl, &r, 1);
    PAINT_ExitAfterFirstPresent();
    A11Y_WindowPresented(window);
}

void PAINT_DirtyAll(WND* window) {
    window->dirty = {0, 0, window->deviceWidth, window->deviceHeight};
    window->dirtyAny = window->deviceWidth > 0 && window->deviceHeight > 0;
}

void PAINT_Shutdown(void) { PAINT_state = {}; }

// ---------------------------------------------------------------------------------------------
// The update region

// InvalidateRect: adds the rectangle (all of the client for NULL) to the update region. A child
// is drawn by its parent, so its invalid part goes to the parent; NULL for the window means every
// top-level window.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        std::vector<HWND> tops;
        for (WND* w : WIN_All())
            if (!w->parent) tops.push_back(WIN_Handle(w));
        for (HWND h : tops) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    RECT r = rect ? *rect : RECT{0, 0, w->clientWidth, w->clientHeight};
    r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
         std::min<LONG>(r.right, w->clientWidth), std::min<LONG>(r.bottom, w->clientHeight)};
    if (w->parent) {
        RECT p{r.left + w->windowRect.left, r.top + w->windowRect.top,
               r.right + w->windowRect.left, r.bottom + w->windowRect.top};
        return InvalidateRect(WIN_Handle(w->parent), &p, erase);
    }
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    if (!w->updateAny) {
        w->update = r;
    } else {
        w->update = {std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    }
    w->updateAny = true;
    if (erase) w->erasePending = true;
    return TRUE;
}

// ValidateRect: NULL, or a rectangle that covers the whole update region, empties it; a smaller
// one leaves the bounding rectangle as it is.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    const RECT& u = w->update;
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right &&
                  rect->bottom >= u.bottom)) {
        w->updateAny = false;
        w->erasePending = false;
    }
    return TRUE;
}

// UpdateWindow: sends WM_PAINT at once when the visible window's update region is not empty.
BOOL WINAPI UpdateWindow(HWND window) {
    WND* w = WIN_Checked(window);
    if (!w) return FALSE;
    if (w->updateAny && IsWindowVisible(window) && !w->minimized) WIN_CallProc(w, WM_PAINT);
    return TRUE;
}

// BeginPaint: takes the update region (rcPaint its bounding rectangle), sends WM_ERASEBKGND when
// an invalidation asked for it, and validates. Drawing is not clipped to the update region.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WND* w = WIN_Checked(window);
    if (!w || !paint) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    paint->rcPaint = w->updateAny ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->erasePending;
    w->updateAny = false;
    w->erasePending = false;
    paint->hdc = GetDC(window);
    if (paint->hdc && erase)
        paint->fErase = !SendMessageA(window, WM_ERASEBKGND, WPARAM(paint->hdc), 0);
    return paint->hdc;
}

// EndPaint: releases BeginPaint's device context (which shows what was drawn).
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}
