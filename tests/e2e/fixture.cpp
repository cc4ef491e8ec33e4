// A tiny Win32 program that the end-to-end harness drives to prove its own parts (windows by title,
// geometry, pixels, mouse, keys, message boxes, exit status) on both builds, independently of the
// launcher. The first word of the command line picks what it does:
//   window  a window "inimenu e2e fixture" of 300 by 220 at (100, 50): the left half of its client
//           area red, the right half blue. A left click paints a green 10 by 10 square at the click
//           and sets the title to "clicked X Y"; the Escape key destroys the window and the
//           program ends with status 3.
//   box     a message box "fixture box text", caption "Fixture Box", error icon, OK button; the
//           program ends with status 7 when it is answered with OK, 8 otherwise.
//   say F   a message box with an OK button and no icon whose caption is the first line of file F
//           and whose text is the rest (after its CR LF): a box drawn as the program's own boxes
//           are, for comparing pictures of boxes. Ends with status 7 after OK, 8 otherwise, 2
//           when F cannot be read.
// Anything else ends at once with status 2.
#include "winapi.h"

#include <cstdio>
#include <cstring>

namespace {

const char kClass[] = "InimenuE2EFixture";
const char kTitle[] = "inimenu e2e fixture";

struct Mark {
    bool shown;
    int x, y;
} mark;

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT rect = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Paint(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    Fill(dc, 0, 0, client.right / 2, client.bottom, RGB(255, 0, 0));
    Fill(dc, client.right / 2, 0, client.right, client.bottom, RGB(0, 0, 255));
    if (mark.shown) Fill(dc, mark.x, mark.y, mark.x + 10, mark.y + 10, RGB(0, 255, 0));
    ReleaseDC(window, dc);
}

void Click(HWND window, LPARAM position) {
    mark = {true, LOWORD(position), HIWORD(position)};
    char title[64];
    std::snprintf(title, sizeof title, "clicked %d %d", mark.x, mark.y);
    SetWindowTextA(window, title);
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK FixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_LBUTTONUP:
            Click(window, lParam);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(3);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

int RunWindow(HINSTANCE instance, int showCommand) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FixtureProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClass;
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, kClass, kTitle, WS_SYSMENU | WS_MINIMIZEBOX, 100, 50, 300,
                                  220, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int Say(const char* fileName) {
    static char content[1024];
    FILE* file = std::fopen(fileName, "rb");
    if (!file) return 2;
    size_t length = std::fread(content, 1, sizeof content - 1, file);
    std::fclose(file);
    content[length] = '\0';
    char* text = std::strstr(content, "\r\n");
    if (!text) return 2;
    *text = '\0';
    // As a program that has drawn before its box: the fonts are loaded, so that no helper thread of
    // the Linux layer is busy while SDL's box forks the process.
    HDC dc = GetDC(nullptr);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(nullptr, dc);
    return MessageBoxA(nullptr, text + 2, content, MB_OK) == IDOK ? 7 : 8;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    const char* mode = commandLine ? commandLine : "";
    while (*mode == ' ') mode++;
    if (std::strncmp(mode, "window", 6) == 0) return RunWindow(instance, showCommand);
    if (std::strncmp(mode, "box", 3) == 0) {
        int answer = MessageBoxA(nullptr, "fixture box text", "Fixture Box", MB_ICONERROR | MB_OK);
        return answer == IDOK ? 7 : 8;
    }
    if (std::strncmp(mode, "say ", 4) == 0) return Say(mode + 4);
    return 2;
}
