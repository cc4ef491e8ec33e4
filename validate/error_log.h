// The error log of one validation: one text entry per error found, with its built-in text, and the
// error report's program-wide state (errorCount, errorLog). Each entry is also kept as a record of
// its code and line, so that tools read the log without parsing its text.
#pragma once

#include "winapi.h"

// Error codes of the validator; ErrorTexts holds the text of code 100 + k at index k.
constexpr int kErrorTooManyMain = 100;       // fatal
constexpr int kErrorNoMain = 101;            // fatal
constexpr int kErrorMissingBracket = 102;
constexpr int kErrorMissingEquals = 103;
constexpr int kErrorUndefinedKey = 104;
constexpr int kErrorBadNumber = 105;         // a V field too long or not all digits
constexpr int kErrorTextTooLong = 106;       // an S field too long
constexpr int kErrorBadHex = 107;            // an H field too long or not hexadecimal
constexpr int kErrorTooManyFields = 108;     // one field more than the type list provides
constexpr int kErrorTooFewFields = 109;      // the value ends while the type list expects a field
constexpr int kErrorUnusedItem = 110;        // an Items name without an unreferenced header
constexpr int kErrorUndefinedItem = 111;     // a header that no Items name references
constexpr int kErrorNoErrorSection = 112;
constexpr int kErrorOutsideSection = 113;    // a key line before the first header
constexpr int kErrorMissingKey = 114;
constexpr int kFirstErrorCode = 100;
constexpr int kLastErrorCode = 114;

// The built-in texts. " " means the code has no text of its own.
extern const char* const ErrorTexts[kLastErrorCode - kFirstErrorCode + 1];

// Whether an entry of this code counts in errorCount, which alone decides whether a file fails.
// 100 and 101 are fatal and never counted; 113 is not counted either, so a file whose only faults
// stand before its first header passes (its entries are dropped unseen). Every other code counts.
bool IsCountedError(int code);

// One entry of the log: its code, the line it names, and where its text stands in the log.
struct ErrorEntry {
    int code;
    int line;
    DWORD start;   // offset of the entry's text in the log's text
    DWORD length;  // bytes of the entry, without the CR LF that follows it
};

// One growable text of entries joined by CR LF (none after the last), and the entries' records.
// text and records are null while the log is empty.
struct ErrorLog {
    HGLOBAL block;
    char* text;     // the locked block, NUL-terminated
    DWORD length;   // bytes of the entries, without the NUL
    DWORD capacity;  // bytes of the block
    int entries;
    HGLOBAL recordBlock;
    ErrorEntry* records;  // the locked record block, entries long
    int recordCapacity;
};

extern int errorCount;    // errors counted so far in this validation
extern ErrorLog errorLog;  // the entries of this validation

// How one validation ended.
enum ValidationOutcome {
    ValidationPassed = 0,   // no counted error (uncounted entries may stand in the log)
    ValidationFailed,       // counted errors; errorCount and errorLog tell them
    ValidationFatal,        // 100 or 101: the log holds that one entry
    ValidationNoPath,       // the path is empty
    ValidationOpenFailed,   // the file cannot be opened, sized or wholly read
    ValidationNoMemory,
};

// The most entries a log holds: a file of damage can give millions, whose log alone would take
// hundreds of megabytes; the errors after these are counted but not logged.
constexpr int kMaxLogEntries = 100000;

// Adds the entry "ERROR: line N " + the code's text (unless it is " ") + detail (unless null) to
// errorLog. The detail is copied as it is, never used as a format. When memory for the grown log
// cannot be had, or the log holds kMaxLogEntries, the entry is dropped and the earlier entries are
// kept. Counts nothing.
void AppendError(int code, int lineNumber, const char* detail);

// What every check of the validator calls: AppendError, and one more in errorCount when the code
// counts (IsCountedError), also when the entry itself had to be dropped for want of memory.
void ReportError(int code, int lineNumber, const char* detail);

// Releases the log's memory and leaves it empty.
void ReleaseErrorLog(void);

// The log's text; "" when it is empty.
const char* ErrorLogText(void);
