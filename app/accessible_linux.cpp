// SDL2 offers no bridge to the desktop's accessibility services, so a screen reader sees the
// window and its title only; the object WM_GETOBJECT would give is Windows' own.
#include "app/accessible.h"

LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId) {
    return DefWindowProcA(window, WM_GETOBJECT, flags, objectId);
}
