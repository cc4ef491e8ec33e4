// The desktop in use: the real one unless a test has installed its own.
#include "linux/desktop.h"

#include "linux/internal.h"

static const DESKTOP DESKTOP_real = {MSGBOX_Real, COMMDLG_RealOpen, COMMDLG_RealSave,
                                     SHELL_RealExecute};
static const DESKTOP* DESKTOP_current = &DESKTOP_real;

const DESKTOP* DESKTOP_Real(void) { return &DESKTOP_real; }
const DESKTOP* DESKTOP_Get(void) { return DESKTOP_current; }
void DESKTOP_Set(const DESKTOP* desktop) { DESKTOP_current = desktop ? desktop : &DESKTOP_real; }
