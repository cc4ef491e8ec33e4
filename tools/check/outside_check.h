// References that leave the medium: a relative path whose ".." components climb above the
// current folder, the medium's root, names a file beside the menu's folder, which a medium made
// from that folder does not hold. Each is an error at its line, of the kind "outside".
#pragma once

#include "check/findings.h"

#include <string_view>

// Whether the path climbs above the folder it is relative to ("..\setup.exe",
// ".\docs\..\..\setup.exe"); a drive, a share or a path from the root is not relative to it.
bool LeavesMedium(std::string_view path);

// The locator file's definition paths (report->languages).
void CheckOutsideLocator(FileReport* report);

// The pictures, commands and language files of the definition file's tree.
struct MenuFile;
void CheckOutsideMenu(FileReport* report, const MenuFile& file);
