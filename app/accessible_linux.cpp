// SDL2 offers no bridge to the desktop's accessibility services, so a screen reader finds nothing
// of the window; the accessible model (app/accessible_model.h) is there for one.
#include "app/accessible.h"

LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId) {
    return DefWindowProcA(window, WM_GETOBJECT, flags, objectId);
}
