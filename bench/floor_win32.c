/* The floor of the Windows start figure: the least a Win32 program does to show a menu's picture.
 * It loads the BMP, opens a window of the launcher's style and size (the picture's, 20 pixels
 * higher for the caption), centred as the launcher centres its own, and paints the picture; it
 * runs until ended.
 *   floor_win32.exe PICTURE.bmp */
#include <windows.h>

static HBITMAP picture;
static int width, height;

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, picture);
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    (void)previous;
    picture = (HBITMAP)LoadImageA(NULL, line, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    BITMAP info;
    if (!picture || !GetObjectA(picture, sizeof info, &info)) return 1;
    width = info.bmWidth;
    height = info.bmHeight;
    WNDCLASSA cls = {0};
    cls.lpfnWndProc = Procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    cls.lpszClassName = "floor";
    RegisterClassA(&cls);
    HWND window = CreateWindowExA(0, "floor", "floor", WS_SYSMENU | WS_MINIMIZEBOX,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height - 20) / 2, width,
                                  height + 20, NULL, NULL, instance, NULL);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
