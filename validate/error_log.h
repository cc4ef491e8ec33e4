// The error log of one validation: one text entry per error found, with its built-in text, and the
// error report's program-wide state (errorCount, errorLog).
#pragma once

#include "winapi.h"

// Error codes of the validator; ErrorTexts holds the text of code 100 + k at index k.
constexpr int kErrorTooManyMain = 100;       // fatal
constexpr int kErrorNoMain = 101;            // fatal
constexpr int kErrorMissingBracket = 102;
constexpr int kErrorMissingEquals = 103;
constexpr int kErrorUndefinedKey = 104;
constexpr int kErrorUnusedItem = 110;        // an Items name without an unreferenced header
constexpr int kErrorUndefinedItem = 111;     // a header that no Items name references
constexpr int kErrorNoErrorSection = 112;
constexpr int kErrorOutsideSection = 113;    // a key line before the first header; not counted
constexpr int kErrorMissingKey = 114;
constexpr int kFirstErrorCode = 100;
constexpr int kLastErrorCode = 114;

// The built-in texts. " " means the code has no text of its own.
extern const char* const ErrorTexts[kLastErrorCode - kFirstErrorCode + 1];

// One growable text of entries joined by CR LF (none after the last). text is null while empty.
struct ErrorLog {
    HGLOBAL block;
    char* text;     // the locked block, NUL-terminated
    DWORD length;   // bytes of the entries, without the NUL
    DWORD capacity;  // bytes of the block
    int entries;
};

extern int errorCount;    // errors counted so far in this validation
extern ErrorLog errorLog;  // the entries of this validation

// Adds the entry "ERROR: line N " + the code's text (unless it is " ") + detail (unless null) to
// errorLog. The detail is copied as it is, never used as a format. When memory for the grown log
// cannot be had, the entry is dropped and the earlier entries are kept.
void AppendError(int code, int lineNumber, const char* detail);

// Releases the log's memory and leaves it empty.
void ReleaseErrorLog(void);

// The log's text; "" when it is empty.
const char* ErrorLogText(void);
