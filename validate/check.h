// The whole-file checks: the passes over the lines with their section state, the required keys,
// the cross-reference between Items names and section headers, and the final decision.
#pragma once

#include "winapi.h"

// How one validation ended.
enum ValidationOutcome {
    ValidationPassed = 0,   // no counted error (uncounted 113 entries may stand in the log)
    ValidationFailed,       // counted errors; errorCount and errorLog tell them
    ValidationFatal,        // 100 or 101: the log holds that one entry
    ValidationNoPath,       // the path is empty
    ValidationOpenFailed,   // the file cannot be opened, sized or wholly read
    ValidationNoMemory,
};

// Checks the required keys of the section whose upper-cased header text is sectionText ([MAIN]:
// ProductName, Exit, ExitExp, ExplainRect, Background, Items; any other: ItemName, ExecFile32, for
// which a non-empty Items counts). Each missing or empty key adds a 114 entry on lineNumber and
// counts it in errorCount. The keys are read from screenState.definitionPath.
void CheckSectionKeys(const char* sectionText, int lineNumber);
// The same, reading the keys from the section name (nameLength bytes) rather than from the text
// inside sectionText's brackets; for headers whose text was cut.
void CheckSectionKeysNamed(const char* sectionText, const char* name, int nameLength,
                           int lineNumber);
// Checks one required key of the section inside sectionText's brackets, as CheckSectionKeys does.
void CheckRequiredKey(const char* sectionText, const char* keyName, int lineNumber);

// Runs every check of filePath (which must name the file of screenState.definitionPath) and leaves
// the log in errorLog for the caller, who releases it with ReleaseErrorLog. Shows nothing.
ValidationOutcome CheckDefinition(const char* filePath);

// The launcher's validation: CheckDefinition, then the report that the outcome calls for (the
// boxes "can't find ini file" and "Open file %s failed.", the fatal report, or the error report;
// nothing when memory ran out), then the log is released. Returns 1 when the file passed, else 0.
int ValidateDefinition(const char* filePath);
