#include "validate/schema.h"

#include "format/key_table.h"
#include "format/type_walk.h"
#include "state/format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The schemas, made from the key table: "KEY=type-list", keys upper-cased, in ascending order.

namespace {

struct BuiltSchema {
    std::vector<std::string> texts;
    std::vector<const char*> entries;
};

std::string UpperAscii(const char* name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

template <typename Rows, typename TypeOf>
BuiltSchema BuildSchema(const Rows& rows, int count, TypeOf typeOf) {
    BuiltSchema built;
    for (int i = 0; i < count; i++) {
        const char* type = typeOf(rows[i]);
        if (type) built.texts.push_back(UpperAscii(rows[i].name) + "=" + type);
    }
    auto key = [](const std::string& text) { return text.substr(0, text.find('=')); };
    std::sort(built.texts.begin(), built.texts.end(),
              [&key](const std::string& a, const std::string& b) { return key(a) < key(b); });
    for (const std::string& text : built.texts) built.entries.push_back(text.c_str());
    return built;
}

const BuiltSchema kMainEntries =
    BuildSchema(kDefinitionKeys, kDefinitionKeyCount, [](const DefinitionKey& k) { return k.mainType; });
const BuiltSchema kItemEntries =
    BuildSchema(kDefinitionKeys, kDefinitionKeyCount, [](const DefinitionKey& k) { return k.itemType; });
const BuiltSchema kErrorEntries =
    BuildSchema(kErrorKeys, kErrorKeyCount, [](const ErrorKey& k) { return k.type; });

KeySchema SchemaOf(const BuiltSchema& built) {
    return {built.entries.data(), static_cast<int>(built.entries.size())};
}

}  // namespace

const KeySchema MainSchema = SchemaOf(kMainEntries);
const KeySchema ItemSchema = SchemaOf(kItemEntries);
const KeySchema ErrorSchema = SchemaOf(kErrorEntries);

// ---------------------------------------------------------------------------------------------
// The lookup

int FindSchemaIndex(const KeySchema* schema, const char* key, int keyLength) {
    for (int i = 0; i < schema->count; i++) {
        const char* entry = schema->entries[i];
        if (keyLength > 0 && entry[0] == key[0] &&
            std::strncmp(entry, key, static_cast<size_t>(keyLength)) == 0 &&
            entry[keyLength] == '=') {
            return i;
        }
    }
    return -1;
}

const char* FindSchemaEntry(const KeySchema* schema, const char* key, int keyLength) {
    int index = FindSchemaIndex(schema, key, keyLength);
    return index < 0 ? nullptr : std::strchr(schema->entries[index], '=') + 1;
}

// ---------------------------------------------------------------------------------------------
// The value checks: the walk of format/type_walk.h.

static_assert(kWalkBadNumber == kErrorBadNumber && kWalkTextTooLong == kErrorTextTooLong &&
              kWalkBadHex == kErrorBadHex && kWalkTooManyFields == kErrorTooManyFields &&
              kWalkTooFewFields == kErrorTooFewFields);

int CheckField(const char* field, const char* typeToken) {
    return TestField(field, ParseFieldType(typeToken));
}

int CheckValue(const char* valueText, const char* typeList) {
    return WalkTypeList(valueText, typeList).code;
}

int CheckValueSpan(const char* valueText, int length, const char* typeList) {
    return WalkTypeList(std::string_view(valueText, static_cast<size_t>(length)), typeList).code;
}

int CheckSchemaValue(const KeySchema* schema, int index, const char* valueText, int length) {
    return CheckValueSpan(valueText, length, std::strchr(schema->entries[index], '=') + 1);
}

// ---------------------------------------------------------------------------------------------
// Required keys, in the order the key table gives them, spelled as the messages show them.

static std::vector<const char*> RequiredKeys(int DefinitionKey::*place) {
    std::vector<const DefinitionKey*> rows;
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        if (kDefinitionKeys[i].*place) rows.push_back(&kDefinitionKeys[i]);
    }
    std::sort(rows.begin(), rows.end(),
              [place](const DefinitionKey* a, const DefinitionKey* b) { return a->*place < b->*place; });
    std::vector<const char*> names;
    for (const DefinitionKey* row : rows) names.push_back(row->name);
    return names;
}

static const std::vector<const char*> kMainRequired = RequiredKeys(&DefinitionKey::mainRequired);
static const std::vector<const char*> kItemRequired = RequiredKeys(&DefinitionKey::itemRequired);

// Whether keyName is ExecFile32 as the profile reader compares names. The key table's own name
// needs no comparison; a name of ASCII letters and digits compares without regard to case, as
// lstrcmpiA compares such names, without asking for the code page; any other goes to lstrcmpiA.
static bool IsExecFile32(const char* keyName) {
    if (std::strcmp(keyName, kKeyExecFile32) == 0) return true;
    size_t i = 0;
    for (; keyName[i]; i++) {
        unsigned char c = static_cast<unsigned char>(keyName[i]);
        bool alnum = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        if (!alnum) return lstrcmpiA(keyName, kKeyExecFile32) == 0;
        if (!kKeyExecFile32[i] || (c | 0x20) != (static_cast<unsigned char>(kKeyExecFile32[i]) | 0x20))
            return false;
    }
    return kKeyExecFile32[i] == '\0';
}

void CheckRequiredKey(const char* file, const char* sectionText, const char* sectionName,
                      const char* keyName, int lineNumber) {
    char value[kValueSize];
    GetPrivateProfileStringA(sectionName, keyName, "", value, sizeof value, file);
    // ExecFile32's empty value is made good by a non-empty Items.
    if (value[0] == '\0' && IsExecFile32(keyName)) {
        GetPrivateProfileStringA(sectionName, kKeyItems, "", value, sizeof value, file);
    }
    if (value[0] != '\0') return;
    char detail[320];
    std::snprintf(detail, sizeof detail, "missing %s in %s section", keyName, sectionText);
    ReportError(kErrorMissingKey, lineNumber, detail);
}

void CheckSectionKeys(const char* file, const char* sectionText, const char* sectionName,
                      int lineNumber) {
    // A text of printable ASCII is "[MAIN]" in some case only when it has six bytes; the comparison
    // asks for the code page, which costs more than the rest of a header's check, so such texts of
    // other lengths skip it. Any other byte goes to lstrcmpiA, since Windows' comparison ignores
    // some characters (a soft hyphen, control characters) whatever the length.
    int length = 0;
    bool plain = true;
    for (; sectionText[length] != '\0'; length++) {
        unsigned char c = static_cast<unsigned char>(sectionText[length]);
        if (c < 0x20 || c > 0x7E) plain = false;
    }
    bool main = (length == 6 || !plain) && lstrcmpiA(sectionText, kMainHeader) == 0;
    for (const char* key : main ? kMainRequired : kItemRequired) {
        CheckRequiredKey(file, sectionText, sectionName, key, lineNumber);
    }
}
