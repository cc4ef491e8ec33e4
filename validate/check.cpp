#include "validate/check.h"

#include "state/format.h"
#include "validate/error_log.h"
#include "validate/lines.h"
#include "validate/report.h"
#include "validate/schema.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// The passes

// ClassifyLine reports and counts the line's own error.
static LineKind ClassifySlot(int j) {
    LineKind kind = ClassifyLine(definitionLines.lines[j], j + 1);
    definitionLines.kinds[j] = kind;
    return kind;
}

// The lines after [MAIN]: the first header other than [ERROR] ends the [MAIN] part for the rest
// of the pass; an [ERROR] header or a header without its bracket does not.
static void MainPass(void) {
    std::strcpy(validatorState.currentSection, kMainHeader);
    validatorState.inMain = TRUE;
    validatorState.inError = FALSE;
    LineKind lastKind = Blank;
    for (int j = definitionLines.mainLine + 1; j < definitionLines.lineCount; j++) {
        if (lastKind == SectionHeader && validatorState.inMain) validatorState.inMain = FALSE;
        lastKind = ClassifySlot(j);
    }
}

// The lines before [MAIN], checked against ItemSchema under the section "UNDEFINED".
static void LeadingPass(void) {
    validatorState.inMain = FALSE;
    validatorState.inError = FALSE;
    std::strcpy(validatorState.currentSection, kNoSection);
    for (int j = 0; j < definitionLines.mainLine; j++) ClassifySlot(j);
}

// ---------------------------------------------------------------------------------------------
// The Items cross-reference. Header slots are indexed by their text: each distinct text is a group
// of its header slots in line order with a cursor at the first one not yet referenced, so that a
// reference takes the first unreferenced header of its text in line order without any rescan.

struct HeaderIndex {
    HGLOBAL block;
    int* buckets;     // group + 1, 0 for an empty bucket
    unsigned mask;
    int* groupFirst;  // per group: the first unreferenced slot, -1 when all are taken
    int* groupLast;   // per group: the last slot added
    unsigned* groupHash;
    int* nextSame;    // per slot: the next header slot of the same text, -1 at the end
    int groups;
};

static unsigned HashReference(const char* name, int length) {
    unsigned h = 2166136261u;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
    mix('[');
    for (int i = 0; i < length; i++) mix(static_cast<unsigned char>(name[i]));
    mix(']');
    return h;
}

// True when the header text is "[" + name + "]".
static bool IsReference(const char* header, const char* name, int length) {
    return header[0] == '[' && std::strncmp(header + 1, name, static_cast<size_t>(length)) == 0 &&
           header[length + 1] == ']' && header[length + 2] == '\0';
}

// The bucket of the group for a text, or of the empty bucket where it would go.
static int* FindBucket(HeaderIndex* index, unsigned hash, const char* name, int length) {
    for (unsigned b = hash & index->mask;; b = (b + 1) & index->mask) {
        int* bucket = &index->buckets[b];
        if (*bucket == 0) return bucket;
        int g = *bucket - 1;
        int slot = index->groupLast[g];
        if (index->groupHash[g] == hash && IsReference(definitionLines.lines[slot], name, length)) {
            return bucket;
        }
    }
}

static bool BuildHeaderIndex(HeaderIndex* index) {
    const DefinitionLines& d = definitionLines;
    int headers = 0;
    for (int j = 0; j < d.lineCount; j++) headers += d.kinds[j] == SectionHeader;
    if (headers > 0x10000000) return false;
    unsigned size = 16;
    while (size < 2u * static_cast<unsigned>(headers)) size *= 2;
    SIZE_T bytes = size * sizeof(int) + static_cast<SIZE_T>(headers) * (3 * sizeof(int)) +
                   static_cast<SIZE_T>(d.lineCount) * sizeof(int);
    index->block = GlobalAlloc(GHND, bytes);
    char* memory = index->block ? static_cast<char*>(GlobalLock(index->block)) : nullptr;
    if (!memory) return false;
    index->buckets = reinterpret_cast<int*>(memory);
    index->groupFirst = index->buckets + size;
    index->groupLast = index->groupFirst + headers;
    index->groupHash = reinterpret_cast<unsigned*>(index->groupLast + headers);
    index->nextSame = reinterpret_cast<int*>(index->groupHash + headers);
    index->mask = size - 1;
    index->groups = 0;
    for (int j = 0; j < d.lineCount; j++) {
        if (d.kinds[j] != SectionHeader) continue;
        const char* text = d.lines[j];
        int nameLength = static_cast<int>(std::strlen(text)) - 2;
        unsigned hash = HashReference(text + 1, nameLength);
        int* bucket = FindBucket(index, hash, text + 1, nameLength);
        index->nextSame[j] = -1;
        if (*bucket) {
            int g = *bucket - 1;
            index->nextSame[index->groupLast[g]] = j;
            index->groupLast[g] = j;
        } else {
            int g = index->groups++;
            *bucket = g + 1;
            index->groupFirst[g] = index->groupLast[g] = j;
            index->groupHash[g] = hash;
        }
    }
    return true;
}

// Takes the first unreferenced header "[name]"; false when there is none.
static bool TakeHeader(HeaderIndex* index, const char* name, int length) {
    int* bucket = FindBucket(index, HashReference(name, length), name, length);
    if (*bucket == 0) return false;
    int g = *bucket - 1;
    int slot = index->groupFirst[g];
    if (slot < 0) return false;
    definitionLines.kinds[slot] = ReferencedHeader;
    index->groupFirst[g] = index->nextSame[slot];
    return true;
}

// One Items line. The character right after a comma is never a separator, so A,,B names A and
// ",B"; a name that gives the reference "[]" (empty, or one blank) ends the line.
static void ReferenceNames(HeaderIndex* index, int slot) {
    const char* list = std::strchr(definitionLines.lines[slot], '=') + 1;
    int length = static_cast<int>(std::strlen(list));
    int nameStart = 0;
    for (int cursor = 0; cursor <= length; cursor++) {
        if (list[cursor] != ',' && list[cursor] != '\0') continue;
        const char* name = list + nameStart;
        int nameLength = cursor - nameStart;
        if (list[cursor] == ',') cursor++;
        nameStart = cursor;
        if (nameLength == 0 || (nameLength == 1 && name[0] == ' ')) return;
        if (TakeHeader(index, name, nameLength)) continue;
        char reference[1040];
        std::snprintf(reference, sizeof reference, "[%.*s]", nameLength, name);
        ReportError(kErrorUnusedItem, slot + 1, reference);
    }
}

static bool CrossReference(void) {
    HeaderIndex index{};
    if (!BuildHeaderIndex(&index)) return false;
    for (int i = 0; i < definitionLines.lineCount; i++) {
        if (definitionLines.kinds[i] == ItemsLine) ReferenceNames(&index, i);
    }
    GlobalUnlock(index.block);
    GlobalFree(index.block);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The checks that need the whole file

static void ReportUnreferenced(void) {
    for (int j = 0; j < definitionLines.lineCount; j++) {
        if (definitionLines.kinds[j] != SectionHeader) continue;
        ReportError(kErrorUndefinedItem, j + 1, definitionLines.lines[j]);
    }
}

static void CheckErrorSection(void) {
    for (int j = 0; j < definitionLines.lineCount; j++) {
        if (definitionLines.kinds[j] == ErrorHeader) return;
    }
    ReportError(kErrorNoErrorSection, definitionLines.lineCount, nullptr);
}

// Key lines before the first header get a 113 entry (not counted, IsCountedError says why).
static void ReportOutsideLines(void) {
    for (int i = 0; i < definitionLines.lineCount; i++) {
        LineKind kind = definitionLines.kinds[i];
        if (kind == SectionHeader || kind == Unclassified || kind == ReferencedHeader ||
            kind == ErrorHeader) {
            return;
        }
        if (kind == KeyLine || kind == ItemsLine || kind == BadLine) {
            ReportError(kErrorOutsideSection, i + 1, nullptr);
        }
    }
}

static ValidationOutcome RunChecks(const char* filePath) {
    switch (LoadDefinitionLines(filePath)) {
        case LoadOk: break;
        case LoadNoPath: return ValidationNoPath;
        case LoadOpenFailed: return ValidationOpenFailed;
        case LoadNoMemory: return ValidationNoMemory;
    }
    // 100 and 101 are fatal and not counted; no other check runs.
    if (definitionLines.mainCount != 1) {
        if (definitionLines.mainCount >= 2) {
            ReportError(kErrorTooManyMain, definitionLines.mainLine + 1, nullptr);
        } else {
            ReportError(kErrorNoMain, definitionLines.lineCount, nullptr);
        }
        ReleaseDefinitionLines();
        return ValidationFatal;
    }
    MainPass();
    LeadingPass();
    CheckSectionKeys(filePath, kMainHeader, kMainSection, definitionLines.mainLine + 1);
    if (!CrossReference()) {
        ReleaseDefinitionLines();
        return ValidationNoMemory;
    }
    ReportUnreferenced();
    CheckErrorSection();
    ReportOutsideLines();
    ReleaseDefinitionLines();
    return errorCount ? ValidationFailed : ValidationPassed;
}

ValidationOutcome CheckDefinition(const char* filePath) {
    ReleaseErrorLog();
    validatorState.file = filePath;
    ValidationOutcome outcome = RunChecks(filePath);
    validatorState.file = nullptr;
    return outcome;
}

int ValidateDefinition(const char* filePath) {
    ValidationOutcome outcome = CheckDefinition(filePath);
    switch (outcome) {
        case ValidationPassed: break;
        case ValidationFailed: ShowErrorReport(filePath); break;
        case ValidationFatal: ShowFatalReport(filePath); break;
        case ValidationNoPath:
        case ValidationOpenFailed: ShowLoadFailure(outcome, filePath); break;
        case ValidationNoMemory: break;  // not reported
    }
    ReleaseErrorLog();
    return outcome == ValidationPassed;
}
