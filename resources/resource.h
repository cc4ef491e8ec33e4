// Identifiers of the program's resources, grouped by kind. Included by the resource script
// (through the C preprocessor of windres, or inimenu-rescomp on Linux) and by the program's code,
// so it holds plain object-like #defines only. The script spells named resources as bare names (a
// quoted name would run into the string before it); the string macros are for the program's code.
#pragma once

// Icons (named)
#define IDI_SETUP "SETUP"

// Cursors (numbered)
#define IDCUR_HAND 104

// Dialogs (named)
#define IDD_ABOUTBOX "AboutBox"

// Controls of the About box. The OK button is IDOK (1) of the system headers.
#define IDC_ABOUTTEXT (-1)

// Commands of the main window's system menu
#define IDM_ABOUT 1
