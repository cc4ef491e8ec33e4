/* The first frame, seen from outside: starts a program and waits, on a connection of its own to
 * the X server, for its first top-level window that holds X,Y to be mapped and then for the window's pixel at
 * X,Y to become RRGGBB (a pixel of the picture the program shows), each channel within 6 (a
 * palette picture on a true-colour screen may come out a step off). Prints the microseconds from
 * the start to that first image, then ends the program.
 *   bench_first_frame X Y RRGGBB COMMAND [ARG...] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

/* The window may go at any time (a program that ends): its errors are ignored. */
static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: %s X Y RRGGBB COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]);
    unsigned long want = strtoul(argv[3], NULL, 16) & 0xFFFFFF;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    Window window = 0;
    double end = 0;
    while (Now() - start < 20e6) {
        if (!window) {
            XEvent e;
            XNextEvent(d, &e);
            XWindowAttributes a;
            if (e.type == MapNotify && e.xmap.event == root &&
                XGetWindowAttributes(d, e.xmap.window, &a) && a.width > x && a.height > y)
                window = e.xmap.window;  /* not a helper window (Wine maps a 1x1 one) */
            continue;
        }
        XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image) XDestroyImage(image);
        int near = 1;
        for (int shift = 0; shift < 24; shift += 8) {
            int a = (int)((pixel >> shift) & 0xFF), b = (int)((want >> shift) & 0xFF);
            near &= a - b <= 6 && b - a <= 6;
        }
        if (image && near) {
            end = Now();
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    XCloseDisplay(d);
    if (!end) {
        fprintf(stderr, "%s: no frame with %06lx at %d,%d\n", argv[0], want, x, y);
        return 1;
    }
    printf("%.0f\n", end - start);
    return 0;
}
