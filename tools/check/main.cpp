// inimenu-check FILE...: validates menu definition files exactly as the launcher does at start-up,
// without any dialog, and prints what the launcher's log would hold. Exit status 0 when every file
// passed, 1 when any failed validation, 2 when any could not be read.
#include "json.h"

#include "menu/tree.h"
#include "state/format.h"
#include "state/screen_state.h"
#include "validate/check.h"
#include "validate/error_log.h"
#include "validate/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef INIMENU_VERSION
#define INIMENU_VERSION "unknown"
#endif

enum OutputMode { OutputPlain, OutputJson, OutputGnu };

enum FileStatus { FilePassed = 0, FileFailed = 1, FileUnreadable = 2 };

// One entry of the validator's log, as its record gives it.
struct LogEntry {
    int code;
    int line;
    std::string text;  // the whole entry, "ERROR: line N ..."
};

struct Warning {
    int line;  // 0 when it concerns no single line
    std::string text;
};

// What checking one file found.
struct FileReport {
    const char* path;
    ValidationOutcome outcome;
    int errorCount;
    std::vector<LogEntry> log;
    std::vector<Warning> warnings;
    std::string failure;  // the launcher's text when the file could not be read or the tree failed
    bool treeFailed;
};

static const char kUsage[] =
    "Usage: inimenu-check [--json | --gnu] FILE...\n"
    "Validates menu definition files exactly as the launcher does, without any dialog.\n"
    "\n"
    "  --json     one JSON object per file and line: file, passed, errorCount, log,\n"
    "             warnings and the menu tree of a file that passed\n"
    "  --gnu      FILE:LINE: error: TEXT lines, for editors and CI annotations\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 every file passed, 1 a file failed validation, 2 a file could not be read.\n";

// The entries of errorLog, from their records.
static std::vector<LogEntry> LogEntries(void) {
    std::vector<LogEntry> entries;
    for (int i = 0; i < errorLog.entries; i++) {
        const ErrorEntry& record = errorLog.records[i];
        entries.push_back({record.code, record.line,
                           std::string(errorLog.text + record.start, record.length)});
    }
    return entries;
}

// Where the message of an entry starts, after "ERROR: line N ".
static size_t MessageStart(const LogEntry& entry) {
    std::string prefix = "ERROR: line " + std::to_string(entry.line) + " ";
    return entry.text.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : 0;
}

// Win32 looks a profile file without a directory part up in the Windows directory.
static bool HasDirectoryPart(const char* path) {
    return std::strchr(path, '\\') || std::strchr(path, '/') || std::strchr(path, ':');
}

// Adds a warning unless the same one is there already (a section named by several items).
static void AddWarning(FileReport* report, int line, const std::string& text) {
    for (const Warning& w : report->warnings) {
        if (w.line == line && w.text == text) return;
    }
    report->warnings.push_back({line, text});
}

static void AddPathWarning(FileReport* report, const char* what, const char* path) {
    AddWarning(report, 0, std::string(what) + " \"" + path +
                "\" has no directory part: Windows reads such a file from the Windows directory, "
                "not the current one (write .\\" + path + ")");
}

// Warnings from the tree: Items values of more than 20 names, language items whose definition
// path has no directory part.
static void AddTreeWarnings(FileReport* report, const MenuNode* node) {
    int names = CountItemsNames(node->items);
    if (names > kMaxChildren) {
        AddWarning(report, 0,
                   "[" + std::string(node->section) + "] Items names " + std::to_string(names) +
                       " sections; only the first " + std::to_string(kMaxChildren) + " are used");
    }
    bool language = node->parent && lstrcmpiA(node->execFile32, kCommandLanguage) == 0;
    if (language && node->execFile16[0] && !HasDirectoryPart(node->execFile16)) {
        AddPathWarning(report, ("[" + std::string(node->section) + "] ExecFile16").c_str(),
                       node->execFile16);
    }
    for (int i = 0; i < node->childCount; i++) {
        if (node->children[i]) AddTreeWarnings(report, node->children[i]);
    }
}

static void CollectWarnings(FileReport* report) {
    if (!HasDirectoryPart(report->path)) AddPathWarning(report, "definition path", report->path);
    for (const LogEntry& entry : report->log) {
        if (entry.code == kErrorOutsideSection) {
            AddWarning(report, entry.line,
                       "key line before the first section header (\"Missing section define\", "
                       "not counted)");
        }
    }
}

static FileStatus StatusOf(const FileReport& report) {
    switch (report.outcome) {
        case ValidationPassed: return report.treeFailed ? FileFailed : FilePassed;
        case ValidationFailed:
        case ValidationFatal: return FileFailed;
        default: return FileUnreadable;
    }
}

// Checks one file; on success the tree stays in screenState.root for the output.
static FileReport CheckFile(const char* path) {
    FileReport report{path, ValidationNoPath, 0, {}, {}, {}, false};
    if (std::strlen(path) >= sizeof screenState.definitionPath) {
        report.outcome = ValidationOpenFailed;
        report.failure = std::string("Open file ") + path + " failed.";
        return report;
    }
    report.outcome = CheckDefinition(path);
    report.errorCount = errorCount;
    report.log = LogEntries();
    ReleaseErrorLog();
    char text[320];
    FormatLoadFailure(report.outcome, path, text, sizeof text);
    report.failure = text;
    if (report.outcome == ValidationNoMemory) report.failure = "out of memory";
    if (report.outcome <= ValidationFatal) CollectWarnings(&report);
    if (report.outcome == ValidationPassed) {
        std::strcpy(screenState.definitionPath, path);  // the tree reads the definition in use
        if (!LoadMenuTree()) {
            report.treeFailed = true;
            report.failure = kTreeFailedText;  // what the launcher's start-up shows
        } else {
            AddTreeWarnings(&report, screenState.root);
        }
    }
    return report;
}

static void PrintPlain(const FileReport& report) {
    FileStatus status = StatusOf(report);
    if (status == FileUnreadable) {
        std::fprintf(stderr, "%s\n", report.failure.c_str());
    } else if (status == FileFailed) {
        for (const LogEntry& entry : report.log) std::printf("%s\n", entry.text.c_str());
        if (report.treeFailed) std::printf("%s\n", report.failure.c_str());
    }
    for (const Warning& w : report.warnings) {
        if (w.line) {
            std::fprintf(stderr, "%s:%d: warning: %s\n", report.path, w.line, w.text.c_str());
        } else {
            std::fprintf(stderr, "%s: warning: %s\n", report.path, w.text.c_str());
        }
    }
}

static void PrintGnu(const FileReport& report) {
    if (!report.failure.empty()) std::printf("%s: error: %s\n", report.path, report.failure.c_str());
    for (const LogEntry& entry : report.log) {
        if (entry.code == kErrorOutsideSection) continue;  // a warning
        size_t start = MessageStart(entry);
        while (start < entry.text.size() && entry.text[start] == ' ') start++;
        std::printf("%s:%d: error: %s\n", report.path, entry.line, entry.text.c_str() + start);
    }
    for (const Warning& w : report.warnings) {
        if (w.line) {
            std::printf("%s:%d: warning: %s\n", report.path, w.line, w.text.c_str());
        } else {
            std::printf("%s: warning: %s\n", report.path, w.text.c_str());
        }
    }
}

static void PrintJson(const FileReport& report) {
    std::string out = "{\"file\":";
    AppendJsonString(&out, report.path);
    out += StatusOf(report) == FilePassed ? ",\"passed\":true" : ",\"passed\":false";
    out += ",\"errorCount\":" + std::to_string(report.errorCount) + ",\"log\":[";
    for (size_t i = 0; i < report.log.size(); i++) {
        if (i) out += ',';
        AppendJsonString(&out, report.log[i].text.c_str());
    }
    out += "],\"warnings\":[";
    for (size_t i = 0; i < report.warnings.size(); i++) {
        if (i) out += ',';
        std::string text = report.warnings[i].line
                               ? "line " + std::to_string(report.warnings[i].line) + ": " +
                                     report.warnings[i].text
                               : report.warnings[i].text;
        AppendJsonString(&out, text.c_str());
    }
    out += "],\"tree\":";
    if (StatusOf(report) == FilePassed && screenState.root) {
        AppendJsonNode(&out, screenState.root);
    } else {
        out += "null";
    }
    if (!report.failure.empty()) {
        out += ",\"error\":";
        AppendJsonString(&out, report.failure.c_str());
    }
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    if (StatusOf(report) == FileUnreadable) std::fprintf(stderr, "%s\n", report.failure.c_str());
}

int main(int argc, char** argv) {
    OutputMode mode = OutputPlain;
    std::vector<const char*> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (optionsDone || arg[0] != '-' || arg[1] == '\0') {
            files.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsDone = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            mode = OutputJson;
        } else if (std::strcmp(arg, "--gnu") == 0) {
            mode = OutputGnu;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::printf("inimenu-check %s\n", INIMENU_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "inimenu-check: unknown option %s\n%s", arg, kUsage);
            return 2;
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = FilePassed;
    for (const char* path : files) {
        ResetScreenState();
        FileReport report = CheckFile(path);
        if (mode == OutputJson) PrintJson(report);
        else if (mode == OutputGnu) PrintGnu(report);
        else PrintPlain(report);
        FileStatus fileStatus = StatusOf(report);
        if (fileStatus > status) status = fileStatus;
        FreeMenuNode(screenState.root);
        screenState.root = nullptr;
        std::fflush(stdout);
    }
    return status;
}
