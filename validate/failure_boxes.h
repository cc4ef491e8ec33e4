// What the user learns of a failed validation: the boxes, and the saving of the log to a file of
// the user's choice. Every box has no owner window, the caption "ERROR" and the error icon.
#pragma once

#include "winapi.h"

#include "validate/error_log.h"

// The text of a load failure: "can't find ini file" for ValidationNoPath, "Open file %s failed."
// with filePath for ValidationOpenFailed, "" for any other outcome. Cut to fit size bytes.
void FormatLoadFailure(ValidationOutcome outcome, const char* filePath, char* buffer, int size);

// Shows the load failure's text in an OK box (nothing for other outcomes).
void ShowLoadFailure(ValidationOutcome outcome, const char* filePath);

// The fatal report after error 100 or 101: an OK box naming filePath, then SaveErrorLog.
void ShowFatalReport(const char* filePath);

// The report after counted errors: a Yes/No box with the log, CR LF and a summary naming
// errorCount and filePath; Yes calls SaveErrorLog. A log longer than 32 KB is shown by its first
// whole entries that fit, then a line "..."; the saved log is whole. No box when memory for its
// text cannot be had.
void ShowErrorReport(const char* filePath);

// Lets the user choose a file ("Save log file"; the folder must exist, the file need not, an
// existing file is replaced only after asking) and writes errorLog into it, without a NUL and
// without a CR LF after the last entry. A cancel does nothing; a file that cannot be created gives
// the box "Save file %s failed.". The default name comes from screenState.definitionPath.
void SaveErrorLog(void);

// The default log name (at most 259 characters) for a definition path: from its first backslash
// on, or the whole path when it has none, less the last four characters; "errors" when that would
// leave nothing.
void DefaultLogName(const char* definitionPath, char name[260]);
