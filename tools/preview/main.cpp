// inimenu-preview: renders a menu screen exactly as the launcher draws it, headless, into a PNG.
//
//   inimenu-preview [--menu NAME[/NAME...]] [--hover N|exit] [--root DIR] [--out FILE.png] DEFINITION.ini
//
// It runs the launcher's own start-up (validation, menu tree, window creation and first paint) on
// SDL's dummy video driver, then enters the sub-menus named by their section names, then points at
// an element as the mouse would, and writes the window's client area.
#include "winapi.h"

#include "app/startup.h"
#include "state/format.h"
#include "state/screen_state.h"
#include "linux/desktop.h"
#include "linux/init.h"
#include "linux/testing.h"
#include "menu/tree.h"
#include "nav/activate.h"
#include "screen/text_element.h"
#include "validate/check.h"

#include "png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static const char kUsage[] =
    "usage: inimenu-preview [--menu NAME[/NAME...]] [--hover N|exit] [--root DIR] [--out FILE.png] "
    "DEFINITION.ini\n"
    "Renders the menu screen of a definition file as the launcher draws it.\n"
    "  --menu PATH   enter the sub-menus named by their section names, separated by '/'\n"
    "  --hover WHAT  point at item N (counted from 0) or at the Exit element\n"
    "  --root DIR    the folder the launcher would run in (default: the definition's folder)\n"
    "  --out FILE    the PNG to write (default: the definition's name with .png)\n";

struct Options {
    std::string definition;
    std::string menuPath;
    std::string hover;
    std::string root;
    std::string out;
};

// Boxes are written to stderr instead of being shown; nothing is chosen and nothing is started.
static int QuietBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption && caption[0] ? caption : "message", text ? text : "");
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}
static BOOL QuietDialog(LPOPENFILENAMEA) { return FALSE; }
static HINSTANCE QuietLaunch(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
    std::fprintf(stderr, "inimenu-preview: would open %s\n", file ? file : "");
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}
static const DESKTOP kQuietDesktop = {QuietBox, QuietDialog, QuietDialog, QuietLaunch};

static bool ParseArguments(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--menu") {
            if (!value(&options->menuPath)) return false;
        } else if (arg == "--hover") {
            if (!value(&options->hover)) return false;
        } else if (arg == "--root") {
            if (!value(&options->root)) return false;
        } else if (arg == "--out") {
            if (!value(&options->out)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (options->definition.empty()) {
            options->definition = arg;
        } else {
            return false;
        }
    }
    return !options->definition.empty();
}

static HWND FindMainWindow(void) {
    // The launcher keeps no handle of its window; the window is the active one after start-up.
    return GetActiveWindow();
}

static int ChildBySection(const MenuNode* node, const std::string& name) {
    for (int i = 0; i < node->childCount; ++i) {
        if (node->children[i] && lstrcmpiA(node->children[i]->section, name.c_str()) == 0) return i;
    }
    return -1;
}

static bool EnterMenus(HWND window, const std::string& path) {
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        int index = ChildBySection(screenState.current, name);
        if (index < 0 || screenState.current->children[index]->childCount == 0) {
            std::fprintf(stderr, "inimenu-preview: no sub-menu \"%s\" in [%s]\n", name.c_str(),
                         screenState.current->section);
            return false;
        }
        HDC dc = GetDC(window);
        ActivateHit(window, dc, index);
        ReleaseDC(window, dc);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

static bool PointAt(HWND window, const std::string& what) {
    const MenuNode* current = screenState.current;
    const char* value = nullptr;
    if (what == "exit") {
        value = current->exit;
    } else {
        char* end = nullptr;
        long index = std::strtol(what.c_str(), &end, 10);
        if (end && *end == '\0' && index >= 0 && index < current->childCount && current->children[index])
            value = current->children[index]->itemName;
    }
    if (!value || !value[0]) {
        std::fprintf(stderr, "inimenu-preview: no element \"%s\" to point at\n", what.c_str());
        return false;
    }
    HDC dc = GetDC(window);
    TextSpec spec = {};
    MeasureTextSpec(dc, value, &spec);
    ReleaseDC(window, dc);
    int x = (spec.rect.left + spec.rect.right) / 2;
    int y = (spec.rect.top + spec.rect.bottom) / 2;
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return true;
}

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code error;
    fs::path definition = fs::absolute(options.definition, error);
    if (error || !fs::is_regular_file(definition, error)) {
        std::fprintf(stderr, "inimenu-preview: cannot read %s\n", options.definition.c_str());
        return 2;
    }
    fs::path root = options.root.empty() ? definition.parent_path() : fs::absolute(options.root, error);
    std::string out = options.out.empty() ? fs::path(options.definition).replace_extension(".png").string()
                                          : options.out;
    out = fs::absolute(out, error).string();
    fs::current_path(root, error);
    if (error) {
        std::fprintf(stderr, "inimenu-preview: cannot enter %s\n", root.c_str());
        return 2;
    }

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!PLATFORM_Init()) {
        std::fprintf(stderr, "inimenu-preview: cannot start the video layer\n");
        return 2;
    }
    DESKTOP_Set(&kQuietDesktop);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(0x400000));
    lstrcpynA(screenState.definitionPath, definition.c_str(), sizeof screenState.definitionPath);

    int status = 1;
    if (!RegisterMainClass(instance) || !ValidateDefinition(screenState.definitionPath)) {
        // The validator's report went to stderr.
    } else if (!LoadMenuTree()) {
        QuietBox(nullptr, kTreeFailedText, kErrorCaption, MB_OK);
    } else if (CreateMainWindow(instance, SW_SHOWNORMAL)) {
        HWND window = FindMainWindow();
        bool ok = window && EnterMenus(window, options.menuPath) &&
                  (options.hover.empty() || PointAt(window, options.hover));
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (ok && TEST_ReadClient(window, &pixels, &width, &height)) {
            std::string failure = WritePng(out, pixels, width, height);
            if (failure.empty()) {
                std::printf("%s\n", out.c_str());
                status = 0;
            } else {
                std::fprintf(stderr, "inimenu-preview: %s\n", failure.c_str());
            }
        }
    }
    PLATFORM_Shutdown();
    return status;
}
