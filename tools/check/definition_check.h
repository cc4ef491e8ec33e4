// Checking one definition file as the launcher started in the current folder would take it: the
// launcher's checks and their log, notes on its format errors, warnings about the file's bytes,
// the menu tree, and the checks of the menu against the medium (menu_check.h).
#pragma once

#include "check/lookup.h"
#include "check/findings.h"

#include <string>

struct DefinitionOptions {
    bool pathWarning;  // warn when path has no directory part (the path was named by the user)
    unsigned codePage;  // the code page of the file's language (check/language_rules.h)
};

// The longest definition path the launcher holds, its NUL included.
constexpr size_t kDefinitionPathSize = 256;

// Checks the definition file path, named name in the output; the report holds the menu tree of a
// file that passed.
FileReport ReportDefinitionFile(const std::string& name, const std::string& path,
                               const DefinitionOptions& options, Lookups* lookups);
