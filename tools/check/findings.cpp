#include "check/findings.h"

#include "check/json.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static const char kAllow[] = "; inimenu-check: allow ";

static void Add(FileReport* report, Severity severity, int line, const char* kind,
                const std::string& text, std::vector<std::string> notes) {
    report->findingsAt.emplace(line, report->findings.size());
    report->findings.push_back({severity, line, kind, text, std::move(notes)});
}

void AddError(FileReport* report, int line, const char* kind, const std::string& text,
              std::vector<std::string> notes) {
    Add(report, SeverityError, line, kind, text, std::move(notes));
}

// Whether the line above holds "; inimenu-check: allow" followed by the kind among its words.
static bool Allowed(const LineIndex& lines, int line, const char* kind) {
    std::string_view above = LineView(lines, line - 1);
    size_t start = above.find_first_not_of(" \t");
    if (start == std::string_view::npos || above.compare(start, sizeof kAllow - 1, kAllow) != 0)
        return false;
    std::string words = " " + std::string(above.substr(start + sizeof kAllow - 1)) + " ";
    for (char& c : words) {
        if (c == ',' || c == '\t') c = ' ';
    }
    return words.find(" " + std::string(kind) + " ") != std::string::npos;
}

static void AddAllowable(FileReport* report, Severity severity, int line, const char* kind,
                         const std::string& text, std::vector<std::string> notes) {
    if (line > 1 && Allowed(report->lines, line, kind)) return;
    auto [first, last] = report->findingsAt.equal_range(line);
    for (auto at = first; at != last; ++at) {
        if (report->findings[at->second].text == text) return;  // a section named by several items
    }
    Add(report, severity, line, kind, text, std::move(notes));
}

void AddWarning(FileReport* report, int line, const char* kind, const std::string& text,
                std::vector<std::string> notes) {
    AddAllowable(report, SeverityWarning, line, kind, text, std::move(notes));
}

void AddNote(FileReport* report, int line, const char* kind, const std::string& text,
             std::vector<std::string> notes) {
    AddAllowable(report, SeverityNote, line, kind, text, std::move(notes));
}

bool HasFindings(const FileReport& report, Severity severity) {
    for (const Finding& f : report.findings) {
        if (f.severity == severity) return true;
    }
    return false;
}

int ReportStatus(const FileReport& report, bool strict) {
    switch (report.outcome) {
        case ValidationPassed: break;
        case ValidationFailed:
        case ValidationFatal: return 1;
        default: return 2;
    }
    if (report.treeFailed || HasFindings(report, SeverityError)) return 1;
    return strict && HasFindings(report, SeverityWarning) ? 1 : 0;
}

static bool Unreadable(const FileReport& report) {
    return !report.locator && report.outcome > ValidationFatal;
}

// The findings in line order; those of one line in the order found.
static std::vector<const Finding*> InLineOrder(const FileReport& report) {
    std::vector<const Finding*> sorted;
    for (const Finding& f : report.findings) sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Finding* a, const Finding* b) { return a->line < b->line; });
    return sorted;
}

static const char* SeverityName(Severity severity) {
    return severity == SeverityError ? "error" : severity == SeverityWarning ? "warning" : "note";
}

// "NAME:LINE: " or, for no single line, "NAME: ".
static std::string Place(const FileReport& report, int line) {
    return report.name + (line ? ":" + std::to_string(line) : std::string()) + ": ";
}

static void PrintFinding(FILE* out, const FileReport& report, const Finding& f) {
    std::string place = Place(report, f.line);
    std::fprintf(out, "%s%s: %s\n", place.c_str(), SeverityName(f.severity), f.text.c_str());
    for (const std::string& note : f.notes)
        std::fprintf(out, "%snote: %s\n", place.c_str(), note.c_str());
}

void PrintPlain(const FileReport& report) {
    if (Unreadable(report)) std::fprintf(stderr, "%s\n", report.failure.c_str());
    if (report.outcome == ValidationFailed || report.outcome == ValidationFatal ||
        report.treeFailed) {
        for (const LogEntry& entry : report.log) {
            std::printf("%s\n", entry.text.c_str());
            for (const std::string& note : entry.notes) std::printf("  note: %s\n", note.c_str());
        }
    }
    for (const Finding* f : InLineOrder(report)) {
        if (f->kind == "tree") {  // the launcher's own box text, printed as it prints it
            std::printf("%s\n", f->text.c_str());
            for (const std::string& note : f->notes) std::printf("  note: %s\n", note.c_str());
        }
    }
    std::fflush(stdout);
    for (const Finding* f : InLineOrder(report)) {
        if (f->kind != "tree") PrintFinding(stderr, report, *f);
    }
}

// The message of a log entry, after "ERROR: line N " and the blanks that follow it.
static std::string EntryMessage(const LogEntry& entry) {
    std::string prefix = "ERROR: line " + std::to_string(entry.line) + " ";
    size_t start = entry.text.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : 0;
    while (start < entry.text.size() && entry.text[start] == ' ') start++;
    return entry.text.substr(start);
}

void PrintGnu(const FileReport& report) {
    if (Unreadable(report))
        std::printf("%s: error: %s\n", report.name.c_str(), report.failure.c_str());
    for (const LogEntry& e : report.log) {
        if (e.code == kErrorOutsideSection) continue;  // a warning of its own
        PrintFinding(stdout, report, {SeverityError, e.line, "check", EntryMessage(e), e.notes});
    }
    for (const Finding* f : InLineOrder(report)) PrintFinding(stdout, report, *f);
}

static void AppendStrings(std::string* out, const std::vector<std::string>& strings) {
    out->push_back('[');
    for (size_t i = 0; i < strings.size(); i++) {
        if (i) out->push_back(',');
        AppendJsonString(out, strings[i].c_str());
    }
    out->push_back(']');
}

static void AppendFinding(std::string* out, const Finding& f, int code) {
    *out += std::string("{\"severity\":\"") + SeverityName(f.severity) +
            "\",\"line\":" + std::to_string(f.line) + ",\"kind\":";
    AppendJsonString(out, f.kind.c_str());
    if (code) *out += ",\"code\":" + std::to_string(code);
    *out += ",\"text\":";
    AppendJsonString(out, f.text.c_str());
    if (!f.notes.empty()) {
        *out += ",\"notes\":";
        AppendStrings(out, f.notes);
    }
    out->push_back('}');
}

// "warnings" as they were before findings had lines of their own: "line N: TEXT".
static void AppendWarnings(std::string* out, const FileReport& report) {
    std::vector<std::string> warnings;
    for (const Finding* f : InLineOrder(report)) {
        if (f->severity != SeverityWarning) continue;
        warnings.push_back(f->line ? "line " + std::to_string(f->line) + ": " + f->text : f->text);
    }
    *out += ",\"warnings\":";
    AppendStrings(out, warnings);
}

// "findings": every entry and finding as --gnu prints them, entries with their codes.
static void AppendFindingList(std::string* out, const FileReport& report) {
    std::vector<std::pair<Finding, int>> all;
    for (const LogEntry& e : report.log) {
        if (e.code == kErrorOutsideSection) continue;
        all.push_back({{SeverityError, e.line, "check", EntryMessage(e), e.notes}, e.code});
    }
    for (const Finding* f : InLineOrder(report)) all.push_back({*f, 0});
    *out += ",\"findings\":[";
    for (size_t i = 0; i < all.size(); i++) {
        if (i) out->push_back(',');
        AppendFinding(out, all[i].first, all[i].second);
    }
    out->push_back(']');
}

static void PrintLocatorJson(const FileReport& report) {
    std::string out = "{\"file\":";
    AppendJsonString(&out, report.name.c_str());
    out += ",\"locator\":true,\"languages\":[";
    for (size_t i = 0; i < report.languages.size(); i++) {
        if (i) out += ',';
        out += "{\"code\":";
        AppendJsonString(&out, report.languages[i].code.c_str());
        out += ",\"file\":";
        AppendJsonString(&out, report.languages[i].path.c_str());
        out += '}';
    }
    out += ']';
    AppendWarnings(&out, report);
    AppendFindingList(&out, report);
    out += "}\n";
    std::fputs(out.c_str(), stdout);
}

void PrintJson(const FileReport& report) {
    const MenuNode* tree = report.tree.get();
    if (report.locator) return PrintLocatorJson(report);
    bool passed = report.outcome == ValidationPassed && !report.treeFailed;
    std::string out = "{\"file\":";
    AppendJsonString(&out, report.name.c_str());
    out += passed ? ",\"passed\":true" : ",\"passed\":false";
    out += ",\"errorCount\":" + std::to_string(report.errorCount) + ",\"log\":[";
    for (size_t i = 0; i < report.log.size(); i++) {
        if (i) out += ',';
        AppendJsonString(&out, report.log[i].text.c_str());
    }
    out += "]";
    AppendWarnings(&out, report);
    out += ",\"tree\":";
    if (passed && tree)
        AppendJsonNode(&out, tree);
    else
        out += "null";
    if (!report.failure.empty()) {
        out += ",\"error\":";
        AppendJsonString(&out, report.failure.c_str());
    }
    out += report.showsMenu ? ",\"showsMenu\":true" : ",\"showsMenu\":false";
    AppendFindingList(&out, report);
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    if (Unreadable(report)) std::fprintf(stderr, "%s\n", report.failure.c_str());
}
