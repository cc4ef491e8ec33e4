// The locator file of a medium, .\inst.ini in the current folder: an error when the launcher would
// find no definition file for a language, and warnings about its entries.
#pragma once

#include "check/report.h"

#include <string>

// Checks the locator file, named name in the output; the report's languages are its entries.
FileReport CheckLocator(const std::string& name);
