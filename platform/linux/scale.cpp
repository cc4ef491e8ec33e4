// The drawing scale: how many device pixels a logical pixel takes, chosen once from the
// environment as a desktop states the density of its screen, and the mapping of coordinates that
// every drawing call and every window uses (internal.h).
//
// The sources, in order: INIMENU_SCALE (the launcher's own), GDK_SCALE (what GTK programs follow),
// the X resource Xft.dpi over 96 (what Xft text follows), else 1. The factor is kept in quarter
// steps so that every mapping is exact integer arithmetic and a picture pixel covers a whole
// number of device pixels at every integer factor.
#include "linux/init.h"
#include "linux/internal.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The family's state.
struct SCALE_STATE {
    int scale = SCALE_ONE;
    bool fitted = false;   // from the environment: lowered for windows that do not fit
    bool fromTool = false; // set by a tool (PLATFORM_SetScale) before or after PLATFORM_Init
    bool x11 = false;      // the display is an X server, which may hold Xft.dpi
    bool xftRead = false;
    std::string xftDpi;    // the resource as read, "" for none
};
static SCALE_STATE SCALE_state;

constexpr LONG SCALE_LIMIT = LONG(1) << 30;

RECT SCALE_DeviceRect(const RECT& logical, POINT origin, int scale) {
    auto edge = [scale](int64_t v) {
        int64_t d = SCALE_ToDevice(v, scale);
        return LONG(d < -SCALE_LIMIT ? -SCALE_LIMIT : d > SCALE_LIMIT ? SCALE_LIMIT : d);
    };
    return {edge(int64_t(logical.left) - origin.x), edge(int64_t(logical.top) - origin.y),
            edge(int64_t(logical.right) - origin.x), edge(int64_t(logical.bottom) - origin.y)};
}

// A decimal number without sign or exponent, blanks around it allowed; read by hand, so that the
// locale's decimal separator does not matter.
static bool SCALE_Number(const char* text, double* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    double number = 0, unit = 1;
    bool digits = false, point = false;
    for (; (*p >= '0' && *p <= '9') || (*p == '.' && !point); p++) {
        if (*p == '.') {
            point = true;
            continue;
        }
        digits = true;
        if (point) {
            unit /= 10;
            number += (*p - '0') * unit;
        } else {
            number = number * 10 + (*p - '0');
        }
    }
    while (*p == ' ' || *p == '\t') p++;
    if (!digits || *p || !(number > 0) || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

static int SCALE_Quarters(double factor) {
    double quarters = std::floor(factor * SCALE_ONE + 0.5);
    return int(std::fmin(std::fmax(quarters, SCALE_ONE), SCALE_MAX));
}

bool SCALE_Parse(const char* text, int* scale) {
    double factor = 0;
    if (!text || !SCALE_Number(text, &factor)) return false;
    *scale = SCALE_Quarters(factor);
    return true;
}

// A variable's factor; false when it is unset or empty, or (after a line on stderr) not a factor.
static bool SCALE_FromVariable(const char* name, const char* value, int* scale) {
    if (!value || !*value) return false;
    if (SCALE_Parse(value, scale)) return true;
    PLATFORM_Warn("%s=\"%s\" is not a scale factor (a number such as 1.5); it is ignored", name,
                  value);
    return false;
}

int SCALE_Choose(const char* inimenuScale, const char* gdkScale, std::string (*xftDpi)(void)) {
    int scale = SCALE_ONE;
    if (SCALE_FromVariable("INIMENU_SCALE", inimenuScale, &scale) ||
        SCALE_FromVariable("GDK_SCALE", gdkScale, &scale))
        return scale;
    std::string dpi = xftDpi ? xftDpi() : std::string();
    double value = 0;
    if (dpi.empty()) return SCALE_ONE;
    if (!SCALE_Number(dpi.c_str(), &value)) {
        PLATFORM_Warn("the X resource Xft.dpi \"%s\" is not a number; it is ignored", dpi.c_str());
        return SCALE_ONE;
    }
    return SCALE_Quarters(value / 96);
}

// The X resource Xft.dpi of the display, read as Xft reads it (XGetDefault: the server's resource
// database, else ~/.Xdefaults), on a connection of its own. libX11 is loaded when needed, as SDL
// loads it, so that the layer has no Xlib headers (whose macros clash with Win32's names) and no
// link to it; "" when it cannot be loaded, the display not opened, or the resource is not set.
static std::string SCALE_XftDpi(void) {
    using OpenDisplay = void* (*)(const char*);
    using GetDefault = char* (*)(void*, const char*, const char*);
    using CloseDisplay = int (*)(void*);
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return {};
    auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    auto get = reinterpret_cast<GetDefault>(dlsym(library, "XGetDefault"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
    std::string dpi;
    void* display = open && get && close ? open(nullptr) : nullptr;
    if (display) {
        const char* value = get(display, "Xft", "dpi");
        if (value) dpi = value;
        close(display);
    }
    dlclose(library);
    return dpi;
}

// Xft.dpi of the display, read once ("" when it has none, or is not an X server).
static std::string SCALE_XftDpiOnce(void) {
    if (!SCALE_state.xftRead) {
        SCALE_state.xftDpi = SCALE_state.x11 ? SCALE_XftDpi() : std::string();
        SCALE_state.xftRead = true;
    }
    return SCALE_state.xftDpi;
}

std::vector<std::string> SCALE_HelperVariables(int scale) {
    if (scale <= SCALE_ONE) return {};
    int whole = scale / SCALE_ONE;
    double dpi = 0;
    double own = SCALE_Number(SCALE_XftDpiOnce().c_str(), &dpi) ? dpi / 96 : 1.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", double(scale) / SCALE_ONE / whole / own);
    return {"GDK_SCALE=" + std::to_string(whole), std::string("GDK_DPI_SCALE=") + text};
}

int SCALE_Current(void) { return SCALE_state.scale; }
bool SCALE_Fitted(void) { return SCALE_state.fitted; }

void SCALE_Set(int scale, bool fitted) {
    SCALE_state.scale = scale < SCALE_ONE ? SCALE_ONE : scale > SCALE_MAX ? SCALE_MAX : scale;
    SCALE_state.fitted = fitted;
}

void SCALE_Start(const char* videoDriver) {
    if (SCALE_state.fromTool) return;
    bool headless = !videoDriver || !std::strcmp(videoDriver, "dummy") ||
                    !std::strcmp(videoDriver, "offscreen");
    if (headless) {
        SCALE_Set(SCALE_ONE, false);
        return;
    }
    SCALE_state.x11 = !std::strcmp(videoDriver, "x11");
    SCALE_Set(SCALE_Choose(std::getenv("INIMENU_SCALE"), std::getenv("GDK_SCALE"),
                           SCALE_state.x11 ? SCALE_XftDpiOnce : nullptr),
              true);
}

void SCALE_Shutdown(void) { SCALE_state = {}; }

bool PLATFORM_SetScale(const char* factor) {
    double value = 0;
    if (!factor || !SCALE_Number(factor, &value) || value < 1 || value > SCALE_MAX / SCALE_ONE)
        return false;
    SCALE_Set(SCALE_Quarters(value), false);
    SCALE_state.fromTool = true;
    return true;
}
