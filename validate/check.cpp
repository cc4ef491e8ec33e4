#include "validate/check.h"

#include "state/format.h"
#include "validate/error_log.h"
#include "validate/lines.h"
#include "validate/report.h"
#include "validate/schema.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// The passes

// ClassifyLine reports and counts the line's own error.
static LineKind ClassifySlot(int j) {
    LineKind kind = ClassifyLineSpan(definitionLines.lines[j], definitionLines.lengths[j], j + 1);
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

struct HeaderBucket {
    unsigned hash;
    int group;         // group + 1, 0 for an empty bucket
    const char* name;  // the group's text without its brackets
    int length;        // of name
};

struct HeaderGroup {
    int first;  // the first unreferenced slot, -1 when all are taken
    int last;   // the last slot added
};

struct HeaderIndex {
    HGLOBAL block;
    HeaderBucket* buckets;
    unsigned mask;
    HeaderGroup* groups;
    int* nextSame;  // per slot: the next header slot of the same text, -1 at the end
    int groupCount;
    int unreferenced;  // header slots not taken yet
};

// A hash of a section name's bytes, eight at a time.
static unsigned HashName(const char* name, int length) {
    constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(length);
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, name + i, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (; i < length; i++) tail = tail << 8 | static_cast<unsigned char>(name[i]);
    h = (h ^ tail) * kMultiplier;
    h ^= h >> 29;
    return static_cast<unsigned>(h ^ (h >> 32));
}

// The bucket of the group for a text, or of the empty bucket where it would go. A bucket holds
// what a probe compares, so that only a match reads the text of a header.
static HeaderBucket* FindBucket(HeaderIndex* index, unsigned hash, const char* name, int length) {
    for (unsigned b = hash & index->mask;; b = (b + 1) & index->mask) {
        HeaderBucket* bucket = &index->buckets[b];
        if (bucket->group == 0) return bucket;
        if (bucket->hash == hash && bucket->length == length &&
            std::memcmp(bucket->name, name, static_cast<size_t>(length)) == 0) {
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
    unsigned long long bytes = 1ull * size * sizeof(HeaderBucket) +
                               1ull * static_cast<unsigned>(headers) * sizeof(HeaderGroup) +
                               1ull * static_cast<unsigned>(d.lineCount) * sizeof(int);
    if (bytes > 0x7FFFFFFFull) return false;  // more than a 32-bit process can have
    // Only the buckets need clearing: a group and a slot's link are written before they are read.
    index->block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    char* memory = index->block ? static_cast<char*>(GlobalLock(index->block)) : nullptr;
    if (!memory) {
        if (index->block) GlobalFree(index->block);
        index->block = nullptr;
        return false;
    }
    index->buckets = reinterpret_cast<HeaderBucket*>(memory);
    std::memset(index->buckets, 0, size * sizeof(HeaderBucket));
    index->groups = reinterpret_cast<HeaderGroup*>(index->buckets + size);
    index->nextSame = reinterpret_cast<int*>(index->groups + headers);
    index->mask = size - 1;
    index->groupCount = 0;
    index->unreferenced = headers;
    for (int j = 0; j < d.lineCount; j++) {
        if (d.kinds[j] != SectionHeader) continue;
        const char* name = d.lines[j] + 1;
        int nameLength = d.lengths[j] - 2;
        unsigned hash = HashName(name, nameLength);
        HeaderBucket* bucket = FindBucket(index, hash, name, nameLength);
        index->nextSame[j] = -1;
        if (bucket->group) {
            HeaderGroup* group = &index->groups[bucket->group - 1];
            index->nextSame[group->last] = j;
            group->last = j;
        } else {
            int g = index->groupCount++;
            *bucket = {hash, g + 1, name, nameLength};
            index->groups[g] = {j, j};
        }
    }
    return true;
}

// Takes the first unreferenced header "[name]"; false when there is none.
static bool TakeHeader(HeaderIndex* index, const char* name, int length) {
    HeaderBucket* bucket = FindBucket(index, HashName(name, length), name, length);
    if (bucket->group == 0) return false;
    HeaderGroup* group = &index->groups[bucket->group - 1];
    int slot = group->first;
    if (slot < 0) return false;
    definitionLines.kinds[slot] = ReferencedHeader;
    group->first = index->nextSame[slot];
    index->unreferenced--;
    return true;
}

// One Items line. The character right after a comma is never a separator, so A,,B names A and
// ",B"; a name that gives the reference "[]" (empty, or one blank) ends the line.
static void ReferenceNames(HeaderIndex* index, int slot) {
    const char* line = definitionLines.lines[slot];
    int lineLength = definitionLines.lengths[slot];
    const char* list = static_cast<const char*>(std::memchr(line, '=', lineLength)) + 1;
    int length = static_cast<int>(line + lineLength - list);
    // A separator is looked for from "from" on: the name's first character is never one, except
    // for the first name of the line.
    for (int nameStart = 0, from = 0; from <= length;) {
        size_t rest = static_cast<size_t>(length - from);
        const char* comma = static_cast<const char*>(std::memchr(list + from, ',', rest));
        int end = comma ? static_cast<int>(comma - list) : length;
        const char* name = list + nameStart;
        int nameLength = end - nameStart;
        if (nameLength == 0 || (nameLength == 1 && name[0] == ' ')) return;
        if (!TakeHeader(index, name, nameLength)) {
            char reference[1040];
            std::snprintf(reference, sizeof reference, "[%.*s]", nameLength, name);
            ReportError(kErrorUnusedItem, slot + 1, reference);
        }
        if (!comma) return;
        nameStart = end + 1;
        from = nameStart + 1;
    }
}

// Marks the referenced headers and reports the names without one. Returns how many headers are
// left unreferenced, or -1 when the index cannot be had.
static int CrossReference(void) {
    HeaderIndex index{};
    if (!BuildHeaderIndex(&index)) return -1;
    for (int i = 0; i < definitionLines.lineCount; i++) {
        if (definitionLines.kinds[i] == ItemsLine) ReferenceNames(&index, i);
    }
    GlobalUnlock(index.block);
    GlobalFree(index.block);
    return index.unreferenced;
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
    int unreferenced = CrossReference();
    if (unreferenced < 0) {
        ReleaseDefinitionLines();
        return ValidationNoMemory;
    }
    if (unreferenced > 0) ReportUnreferenced();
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
