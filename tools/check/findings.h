// What inimenu-check finds in one file and how it prints it: the launcher's log with notes on its
// entries, and the findings of the medium check, errors and warnings, each at its line.
#pragma once

#include "check/line_index.h"
#include "common/medium.h"
#include "validate/error_log.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum Severity { SeverityError, SeverityWarning, SeverityNote };

struct Finding {
    Severity severity;
    int line;          // 0 when it concerns no single line
    std::string kind;  // a warning's name, which a comment above its line can allow
    std::string text;
    std::vector<std::string> notes;
};

// One entry of the validator's log, from its record, with the notes that explain it.
struct LogEntry {
    int code;
    int line;
    std::string text;  // the whole entry, "ERROR: line N ..."
    std::vector<std::string> notes;
};

// The report of one file: a definition file, or the locator file of a medium.
struct FileReport {
    std::string name;  // as the user named it, or as inst.ini names it
    bool locator = false;
    ValidationOutcome outcome = ValidationNoPath;
    int errorCount = 0;
    std::vector<LogEntry> log;
    std::string failure;  // the launcher's text when the file cannot be read
    bool treeFailed = false;
    bool showsMenu = false;  // the launcher would show this menu
    std::vector<Finding> findings;
    std::unordered_multimap<int, size_t> findingsAt;  // by line: the findings' places in findings
    LineIndex lines;                      // the file's lines; empty when it could not be read
    std::vector<LocatorEntry> languages;  // a locator file's entries
    std::shared_ptr<const struct MenuNode> tree;  // of a definition file that passed the checks
};

// Adds an error of kind ("picture", "tree", "locator").
void AddError(FileReport* report, int line, const char* kind, const std::string& text,
              std::vector<std::string> notes = {});

// Adds a warning of kind unless the same one stands at that line already, or the line above it is
// a comment "; inimenu-check: allow KIND ..." that names the kind.
void AddWarning(FileReport* report, int line, const char* kind, const std::string& text,
                std::vector<std::string> notes = {});

// Adds a note of kind, which no exit status counts, as AddWarning adds a warning.
void AddNote(FileReport* report, int line, const char* kind, const std::string& text,
             std::vector<std::string> notes = {});

// Whether the report holds an error of the medium check, a warning.
bool HasFindings(const FileReport& report, Severity severity);

// Exit status of one file: 0 passed, 1 errors (and with strict any warning), 2 unreadable.
int ReportStatus(const FileReport& report, bool strict);

// The three output forms. Plain: the log entries (each note on its own line after its entry) and
// the launcher's texts on standard output, as the launcher's log holds them; the unreadable
// file's text and the findings, "NAME:LINE: error: TEXT", on standard error. GNU: every entry and
// finding as "NAME:LINE: error|warning|note: TEXT" on standard output. JSON: one object per file.
void PrintPlain(const FileReport& report);
void PrintGnu(const FileReport& report);
void PrintJson(const FileReport& report);
