// The language findings of one definition file of a medium, on the menu tree the launcher builds
// (the report's tree): its language items that lead to a file no code in inst.ini names.
#pragma once

#include "check/lookup.h"
#include "check/findings.h"

#include <vector>

// Warns, with the kind "unlisted-language", at each such item whose file would switch (a file
// that would not has a language warning of its own).
void CheckUnlistedLanguages(FileReport* report, Lookups* lookups,
                            const std::vector<LocatorEntry>& entries);
