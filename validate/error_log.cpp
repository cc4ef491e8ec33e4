#include "validate/error_log.h"

#include <cstdio>
#include <cstring>

const char* const ErrorTexts[kLastErrorCode - kFirstErrorCode + 1] = {
    "Too many [main] section",        // 100
    "can't find [main] section",      // 101
    "missing ']'",                    // 102
    " ",                              // 103
    " ",                              // 104
    " ",                              // 105
    " ",                              // 106
    " ",                              // 107
    " ",                              // 108
    " ",                              // 109
    "Unused item: ",                  // 110
    "Undefined item: ",               // 111
    "[ERROR] title must be include",  // 112
    "Missing section define",         // 113
    " ",                              // 114
};

int errorCount;
ErrorLog errorLog;

bool IsCountedError(int code) {
    return code != kErrorTooManyMain && code != kErrorNoMain && code != kErrorOutsideSection;
}

// Makes room for one more record; false when the memory cannot be had (the records are unchanged).
static bool GrowRecords(void) {
    if (errorLog.entries < errorLog.recordCapacity) return true;
    int capacity = errorLog.recordCapacity ? errorLog.recordCapacity * 2 : 64;
    if (capacity <= errorLog.recordCapacity || capacity > 0x7FFFFFF) return false;
    SIZE_T bytes = static_cast<SIZE_T>(capacity) * sizeof(ErrorEntry);
    HGLOBAL block;
    if (!errorLog.recordBlock) {
        block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    } else {
        GlobalUnlock(errorLog.recordBlock);
        block = GlobalReAlloc(errorLog.recordBlock, bytes, GMEM_MOVEABLE);
        if (!block) {
            errorLog.records = static_cast<ErrorEntry*>(GlobalLock(errorLog.recordBlock));
            return false;
        }
    }
    if (!block) return false;
    errorLog.recordBlock = block;
    errorLog.records = static_cast<ErrorEntry*>(GlobalLock(block));
    errorLog.recordCapacity = capacity;
    return true;
}

// Makes room for extra more bytes and a NUL; false when the memory cannot be had (the log is
// unchanged then).
static bool GrowLog(DWORD extra) {
    DWORD needed = errorLog.length + extra + 1;
    if (needed < extra) return false;  // overflow
    if (needed <= errorLog.capacity) return true;
    DWORD capacity = errorLog.capacity ? errorLog.capacity : 4096;
    while (capacity < needed) {
        if (capacity > 0x7FFFFFFFu) return false;
        capacity *= 2;
    }
    if (!errorLog.block) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, capacity);
        if (!block) return false;
        errorLog.block = block;
    } else {
        GlobalUnlock(errorLog.block);
        HGLOBAL block = GlobalReAlloc(errorLog.block, capacity, GMEM_MOVEABLE);
        if (!block) {
            errorLog.text = static_cast<char*>(GlobalLock(errorLog.block));
            return false;
        }
        errorLog.block = block;
    }
    errorLog.text = static_cast<char*>(GlobalLock(errorLog.block));
    errorLog.capacity = capacity;
    return true;
}

void AppendError(int code, int lineNumber, const char* detail) {
    const char* text = "";
    if (code >= kFirstErrorCode && code <= kLastErrorCode) text = ErrorTexts[code - kFirstErrorCode];
    if (text[0] == ' ' && text[1] == '\0') text = "";
    if (!detail) detail = "";
    char prefix[32];
    int prefixLength = std::snprintf(prefix, sizeof prefix, "ERROR: line %d ", lineNumber);
    size_t textLength = std::strlen(text), detailLength = std::strlen(detail);
    size_t separator = errorLog.length ? 2 : 0;
    size_t extra = separator + static_cast<size_t>(prefixLength) + textLength + detailLength;
    if (errorLog.entries >= kMaxLogEntries || extra > 0x7FFFFFFFu || !GrowRecords() ||
        !GrowLog(static_cast<DWORD>(extra))) {
        return;  // entry dropped
    }
    errorLog.records[errorLog.entries] = {code, lineNumber,
                                          errorLog.length + static_cast<DWORD>(separator),
                                          static_cast<DWORD>(extra - separator)};
    char* out = errorLog.text + errorLog.length;
    std::memcpy(out, "\r\n", separator);
    out += separator;
    std::memcpy(out, prefix, static_cast<size_t>(prefixLength));
    out += prefixLength;
    std::memcpy(out, text, textLength);
    out += textLength;
    std::memcpy(out, detail, detailLength);
    out += detailLength;
    *out = '\0';
    errorLog.length += static_cast<DWORD>(extra);
    errorLog.entries++;
}

void ReportError(int code, int lineNumber, const char* detail) {
    if (IsCountedError(code)) errorCount++;
    AppendError(code, lineNumber, detail);
}

void ReleaseErrorLog(void) {
    const HGLOBAL blocks[] = {errorLog.block, errorLog.recordBlock};
    for (HGLOBAL block : blocks) {
        if (!block) continue;
        GlobalUnlock(block);
        GlobalFree(block);
    }
    std::memset(&errorLog, 0, sizeof errorLog);
}

const char* ErrorLogText(void) { return errorLog.text ? errorLog.text : ""; }
