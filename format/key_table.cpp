#include "format/key_table.h"

#include "state/format.h"

#define TEXT_ELEMENT "V4,V4,S256,S256,V2,V2,V2,H6"

const DefinitionKey kDefinitionKeys[] = {
    // name, [Main] type, item type, required in [Main], in items, field, root reads, fallback, size, --json
    {kKeyItemName, nullptr, TEXT_ELEMENT, 0, 1, NodeField::ItemName, false, "", kValueSize, "itemName"},
    {kKeyExit, TEXT_ELEMENT, TEXT_ELEMENT, 2, 0, NodeField::Exit, true, "", kValueSize, "exit"},
    {kKeyExitExp, TEXT_ELEMENT, TEXT_ELEMENT, 3, 0, NodeField::ExitExp, true, "", kValueSize, "exitExp"},
    // An empty ExecFile32 is made good by a non-empty Items.
    {kKeyExecFile32, nullptr, "S512", 0, 2, NodeField::ExecFile32, false, "", kValueSize, "execFile32"},
    {kKeyExecFile16, nullptr, "S512", 0, 0, NodeField::ExecFile16, false, "", kValueSize, "execFile16"},
    {kKeyExplain, TEXT_ELEMENT, TEXT_ELEMENT, 0, 0, NodeField::Explain, true, "", kValueSize, "explain"},
    {kKeyItems, "S256,...", "S256,...", 6, 0, NodeField::Items, true, "", kValueSize, "items"},
    {kKeyBackground, "S512", "S256", 5, 0, NodeField::Background, false, kNoFile, kValueSize, "background"},
    {kKeyItemColor, "H6", "H6", 0, 0, NodeField::ItemColor, false, kNoColour, kColourSize, "itemColor"},
    // [Main] only, read by the screen rather than into the tree.
    {kKeyProductName, TEXT_ELEMENT, nullptr, 1, 0, NodeField::None, false, "", kValueSize, nullptr},
    {kKeyExplainRect, "V4,V4,V4,V4", nullptr, 4, 0, NodeField::None, false, "", kValueSize, nullptr},
    {kKeyStaticText, TEXT_ELEMENT, nullptr, 0, 0, NodeField::None, false, "", kValueSize, nullptr},
    {kKeyStaticText1, TEXT_ELEMENT, nullptr, 0, 0, NodeField::None, false, "", kValueSize, nullptr},
    {kKeyVendorName, TEXT_ELEMENT, nullptr, 0, 0, NodeField::None, false, "", kValueSize, nullptr},
    {kKeyWindowTitle, "S512", nullptr, 0, 0, NodeField::None, false, "", kValueSize, nullptr},
};
const int kDefinitionKeyCount = sizeof kDefinitionKeys / sizeof kDefinitionKeys[0];

#undef TEXT_ELEMENT

const ErrorKey kErrorKeys[] = {
    {kKeyError1, "S512"}, {kKeyError2, "S512"},     {kKeyError3, "S512"},
    {kKeyError4, "S512"}, {kKeyErrorTitle, "S512"}, {kKeyOpen, "S512"},
};
const int kErrorKeyCount = sizeof kErrorKeys / sizeof kErrorKeys[0];

static char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const DefinitionKey* FindDefinitionKey(std::string_view name) {
    for (const DefinitionKey& key : kDefinitionKeys) {
        std::string_view candidate = key.name;
        if (candidate.size() != name.size()) continue;
        size_t i = 0;
        while (i < name.size() && UpperAscii(candidate[i]) == UpperAscii(name[i])) i++;
        if (i == name.size()) return &key;
    }
    return nullptr;
}
