/* The floor of the start-up figure: the least a program does to show a menu's picture with SDL2.
 * It opens a window of the picture's size, copies the BMP onto the window surface, presents it
 * once and ends at once, as the launcher does under INIMENU_EXIT_AFTER_FIRST_PRESENT=1; with
 * --stay it keeps the window up until it is ended (the first frame seen from outside). The
 * surface is not backed by OpenGL, as the launcher's is not (SDL_HINT_FRAMEBUFFER_ACCELERATION).
 *   bench_floor_sdl PICTURE.bmp [--stay] */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--stay") != 0)) {
        fprintf(stderr, "usage: %s PICTURE.bmp [--stay]\n", argv[0]);
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    SDL_Surface* picture = SDL_LoadBMP(argv[1]);
    if (!picture) {
        fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          picture->w, picture->h, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface || SDL_BlitSurface(picture, NULL, surface, NULL) != 0 ||
        SDL_UpdateWindowSurface(window) != 0) {
        fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    if (argc == 3)
        for (;;) pause();
    _Exit(0);
}
