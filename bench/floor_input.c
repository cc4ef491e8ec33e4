/* The floor of the input-latency figures: the least an SDL2 program does to answer a hover, a key
 * step and a click with pixels. It shows the picture in a window of its size, waits with SDL's own
 * wait, and on each event paints at once and presents only what changed:
 *   - the pointer over one of the two boxes given: that box filled, the other cleared;
 *   - Down or Up: the two boxes swap;
 *   - a button press: the whole window in the picture's inverse, or back (a language switch
 *     redraws everything).
 *   bench_floor_input PICTURE.bmp X Y W H X2 Y2   (the two boxes: same size, second at X2,Y2) */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>

static SDL_Surface *picture, *inverse;

static void Box(SDL_Surface* surface, const SDL_Rect* r, int lit, int inverted) {
    if (lit) SDL_FillRect(surface, r, SDL_MapRGB(surface->format, 255, 204, 64));
    else SDL_BlitSurface(inverted ? inverse : picture, r, surface, &(SDL_Rect){r->x, r->y, 0, 0});
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: %s PICTURE.bmp X Y W H X2 Y2\n", argv[0]);
        return 2;
    }
    SDL_Rect boxes[2] = {{atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])}, {0, 0, 0, 0}};
    boxes[1] = (SDL_Rect){atoi(argv[6]), atoi(argv[7]), boxes[0].w, boxes[0].h};
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !(picture = SDL_LoadBMP(argv[1]))) {
        fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          picture->w, picture->h, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface) {
        fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    picture = SDL_ConvertSurface(picture, surface->format, 0);
    inverse = SDL_ConvertSurface(picture, surface->format, 0);
    Uint32* p = inverse->pixels;
    for (int i = 0; i < inverse->pitch / 4 * inverse->h; i++) p[i] ^= 0x00FFFFFF;
    SDL_BlitSurface(picture, NULL, surface, NULL);
    SDL_UpdateWindowSurface(window);
    int lit = -1, inverted = 0;
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        int was = lit;
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_MOUSEMOTION) {
            SDL_Point at = {e.motion.x, e.motion.y};
            lit = SDL_PointInRect(&at, &boxes[0]) ? 0 : SDL_PointInRect(&at, &boxes[1]) ? 1 : lit;
        } else if (e.type == SDL_KEYDOWN &&
                   (e.key.keysym.sym == SDLK_DOWN || e.key.keysym.sym == SDLK_UP)) {
            lit = lit == 0 ? 1 : 0;
        } else if (e.type == SDL_MOUSEBUTTONDOWN) {
            inverted = !inverted;
            SDL_BlitSurface(inverted ? inverse : picture, NULL, surface, NULL);
            for (int i = 0; i < 2; i++) Box(surface, &boxes[i], i == lit, inverted);
            SDL_UpdateWindowSurface(window);
            continue;
        }
        if (lit == was) continue;
        for (int i = 0; i < 2; i++) Box(surface, &boxes[i], i == lit, inverted);
        SDL_UpdateWindowSurfaceRects(window, boxes, 2);
    }
    SDL_Quit();
    return 0;
}
