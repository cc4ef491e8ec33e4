#include "validate/failure_boxes.h"

#include "state/format.h"
#include "state/screen_state.h"
#include "validate/error_log.h"

#include <cstdio>
#include <cstring>

static const char* const kCaption = kErrorCaption;

void FormatLoadFailure(ValidationOutcome outcome, const char* filePath, char* buffer, int size) {
    if (size <= 0) return;
    buffer[0] = '\0';
    if (outcome == ValidationNoPath) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", kNoDefinitionText);
    } else if (outcome == ValidationOpenFailed) {
        std::snprintf(buffer, static_cast<size_t>(size), kOpenFailedFormat, filePath);
    }
}

void ShowLoadFailure(ValidationOutcome outcome, const char* filePath) {
    char text[320];
    FormatLoadFailure(outcome, filePath, text, sizeof text);
    if (text[0]) MessageBoxA(nullptr, text, kCaption, MB_OK | MB_ICONERROR);
}

void ShowFatalReport(const char* filePath) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "fatal error found in file %s .\n\t\t\t\t\t\t\t\t\t\tInstall will stop!!! You can "
                  "save error messages",
                  filePath);
    MessageBoxA(nullptr, text, kCaption, MB_OK | MB_ICONERROR);
    SaveErrorLog();  // offered in every case; the user may cancel
}

// The most of the log that the report box shows. A hostile file can give half a million entries;
// a box of that many lines can be neither laid out in reasonable time nor read. The saved log
// keeps every entry.
static const DWORD kReportBoxLog = 32768;

// The length of the log's first entries that fit kReportBoxLog, whole entries only.
static DWORD ShownLogLength(void) {
    if (errorLog.length <= kReportBoxLog) return errorLog.length;
    DWORD shown = 0;
    for (DWORD i = 0; i + 1 < kReportBoxLog; ++i) {
        if (errorLog.text[i] == '\r' && errorLog.text[i + 1] == '\n') shown = i;
    }
    return shown ? shown : kReportBoxLog;
}

void ShowErrorReport(const char* filePath) {
    static const char kMore[] = "\r\n...";
    char summary[400];
    int summaryLength = std::snprintf(
        summary, sizeof summary,
        "%d error(s) found in file %s .\n\t\t\t\t\t\t\t\t\t You can save error messages in a log file.",
        errorCount, filePath);
    if (summaryLength < 0) return;
    if (summaryLength >= static_cast<int>(sizeof summary)) summaryLength = sizeof summary - 1;
    DWORD shown = ShownLogLength();
    SIZE_T more = shown < errorLog.length ? sizeof kMore - 1 : 0;
    SIZE_T size = shown + more + 2 + static_cast<SIZE_T>(summaryLength) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!text) {  // no box; the validation fails all the same
        if (block) GlobalFree(block);
        return;
    }
    char* out = text;
    if (errorLog.length) {
        std::memcpy(out, errorLog.text, shown);
        out += shown;
        std::memcpy(out, kMore, more);
        out += more;
        std::memcpy(out, "\r\n", 2);
        out += 2;
    }
    std::memcpy(out, summary, static_cast<size_t>(summaryLength) + 1);
    int answer = MessageBoxA(nullptr, text, kCaption, MB_YESNO | MB_ICONERROR);
    GlobalUnlock(block);
    GlobalFree(block);
    if (answer == IDYES) SaveErrorLog();
}

void DefaultLogName(const char* definitionPath, char name[260]) {
    const char* from = std::strchr(definitionPath, '\\');
    if (!from) from = definitionPath;
    size_t length = std::strlen(from);
    if (length > 259 + 4) length = 259 + 4;
    if (length <= 4) {
        std::strcpy(name, "errors");  // nothing would be left; the dialog adds ".log"
        return;
    }
    std::memcpy(name, from, length - 4);
    name[length - 4] = '\0';
}

static void ShowSaveFailed(const char* path) {
    char text[320];
    std::snprintf(text, sizeof text, kSaveFailedFormat, path);
    MessageBoxA(nullptr, text, kCaption, MB_OK | MB_ICONERROR);
}

// A write that fails (a full disk, a medium pulled out) is reported like a file that cannot be
// created: a log cut short without a word would let the user believe it was saved.
static void WriteLog(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ShowSaveFailed(path);
        return;
    }
    DWORD written = 0;
    bool saved = true;
    if (errorLog.length) {
        saved = WriteFile(file, errorLog.text, errorLog.length, &written, nullptr) &&
                written == errorLog.length;
    }
    saved = SetEndOfFile(file) && saved;
    saved = CloseHandle(file) && saved;
    if (!saved) ShowSaveFailed(path);
}

void SaveErrorLog(void) {
    char path[260];
    DefaultLogName(screenState.definitionPath, path);
    OPENFILENAMEA dialog;
    std::memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    dialog.lpstrFilter = "*.log\0*.log\0";  // one entry, shown as "*.log", listing .log files
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrTitle = "Save log file";
    dialog.lpstrDefExt = "log";
    // A new file may be named; an existing one is replaced only after the dialog has asked.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&dialog)) return;  // cancelled or failed
    WriteLog(path);
}
