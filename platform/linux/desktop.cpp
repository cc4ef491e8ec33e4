// The desktop in use: the real one unless a test has installed its own.
#include "linux/desktop.h"

#include "linux/internal.h"

static const DESKTOP DESKTOP_real = {MSGBOX_Real, COMMDLG_RealOpen, COMMDLG_RealSave,
                                     SHELL_RealExecute};

// The family's state.
struct DESKTOP_STATE {
    const DESKTOP* current = &DESKTOP_real;  // the desktop in use
};
static DESKTOP_STATE DESKTOP_state;

const DESKTOP* DESKTOP_Real(void) { return &DESKTOP_real; }
const DESKTOP* DESKTOP_Get(void) { return DESKTOP_state.current; }
void DESKTOP_Set(const DESKTOP* desktop) {
    DESKTOP_state.current = desktop ? desktop : &DESKTOP_real;
}
