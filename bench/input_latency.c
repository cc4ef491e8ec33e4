/* Input to pixels, seen from outside: an X client that sends input to a window with XTest and
 * polls a region of the window's pixels until they change. It prints one time per step, in
 * microseconds, from the input's flush to the first image that differs.
 *   bench_input_latency WINDOW hover|key|click STEPS AX AY BX BY RX RY RW RH
 * hover moves the pointer to A and B in turn; key parks it at A and presses Down and Up in turn;
 * click presses and releases the first button at A. A, B and the region R are in the window's
 * coordinates. XTest comes from libXtst, loaded at run time. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);
typedef int (*FakeKey)(Display*, unsigned int, Bool, unsigned long);
typedef int (*FakeButton)(Display*, unsigned int, Bool, unsigned long);

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static void Sleep(int ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static char* Grab(Display* d, Window w, int x, int y, int width, int height, size_t* size) {
    XImage* image = XGetImage(d, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image) return NULL;
    *size = (size_t)image->bytes_per_line * (size_t)image->height;
    char* bytes = malloc(*size);
    memcpy(bytes, image->data, *size);
    XDestroyImage(image);
    return bytes;
}

int main(int argc, char** argv) {
    if (argc != 12) {
        fprintf(stderr, "usage: %s WINDOW hover|key|click STEPS AX AY BX BY RX RY RW RH\n", argv[0]);
        return 2;
    }
    Window window = strtoul(argv[1], NULL, 0);
    const char* mode = argv[2];
    int steps = atoi(argv[3]), v[8];
    for (int i = 0; i < 8; i++) v[i] = atoi(argv[4 + i]);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    FakeMotion motion = xtst ? (FakeMotion)dlsym(xtst, "XTestFakeMotionEvent") : NULL;
    FakeKey key = xtst ? (FakeKey)dlsym(xtst, "XTestFakeKeyEvent") : NULL;
    FakeButton button = xtst ? (FakeButton)dlsym(xtst, "XTestFakeButtonEvent") : NULL;
    Display* d = XOpenDisplay(NULL);
    if (!motion || !key || !button || !d) {
        fprintf(stderr, "%s: no display or no XTest\n", argv[0]);
        return 1;
    }
    int originX = 0, originY = 0;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &originX, &originY, &child);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    motion(d, -1, originX + v[0], originY + v[1], 0);
    XSync(d, False);
    Sleep(100);
    KeyCode down = XKeysymToKeycode(d, XK_Down), up = XKeysymToKeycode(d, XK_Up);
    int failed = 0;
    for (int step = -1; step < steps; step++) { /* the first step is a warm-up */
        size_t size = 0, now = 0;
        char* before = Grab(d, window, v[4], v[5], v[6], v[7], &size);
        if (!before) return 1;
        int second = (step + 2) % 2 == 0;
        if (strcmp(mode, "hover") == 0) {
            motion(d, -1, originX + v[second ? 2 : 0], originY + v[second ? 3 : 1], 0);
        } else if (strcmp(mode, "key") == 0) {
            KeyCode k = second ? up : down;
            key(d, k, True, 0);
            key(d, k, False, 0);
        } else {
            button(d, 1, True, 0);
            button(d, 1, False, 0);
        }
        XFlush(d);
        double start = Now(), end = 0;
        while (Now() - start < 2e6) {
            char* after = Grab(d, window, v[4], v[5], v[6], v[7], &now);
            int changed = after && (now != size || memcmp(before, after, size) != 0);
            free(after);
            if (changed) {
                end = Now();
                break;
            }
        }
        free(before);
        if (step < 0) {
        } else if (end) {
            printf("%.0f\n", end - start);
        } else {
            failed++;
        }
        fflush(stdout);
        Sleep(40);  /* the rest of the step's painting, then the next from rest */
    }
    if (failed) fprintf(stderr, "%s: %d of %d steps changed nothing\n", argv[0], failed, steps);
    XCloseDisplay(d);
    return failed == steps;
}
