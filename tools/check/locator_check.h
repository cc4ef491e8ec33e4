// The locator file of a medium, .\inst.ini in the current folder: an error when the launcher would
// find no definition file for a language, and warnings about its entries.
#pragma once

#include "check/report.h"

#include <string>

// Checks the locator file, named name in the output; the report's languages are its entries.
FileReport CheckLocator(const std::string& name);

// Whether the language code is of a language with a double-byte code page (Japanese, Chinese,
// Korean), whose characters can look like UTF-8.
bool DoubleByteLanguage(const std::string& code);
