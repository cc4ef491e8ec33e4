#include "app/wndproc.h"

INT_PTR CALLBACK About(HWND dialog, UINT message, WPARAM wParam, [[maybe_unused]] LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return 1;  // the focus goes to the OK button
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}
