// The keys of the menu definition file, once: for each its type list in [Main] and in the item
// sections, whether a section must give it, and the field of the menu tree's nodes it fills. The
// validator's schemas and required keys, the tree's reads and the checker's --json fields all come
// from here; a new key is one more row (see docs/internals.md).
#pragma once

#include <string_view>

// The text fields of a menu node (menu/tree.h) that a key fills.
enum class NodeField {
    None,
    ItemName,
    Exit,
    ExitExp,
    ExecFile32,
    ExecFile16,
    Explain,
    Items,
    Background,
    ItemColor,
};

struct DefinitionKey {
    const char* name;      // as the program asks for it; the schemas hold it upper-cased
    const char* mainType;  // its type list in [Main]; null when [Main] has no such key
    const char* itemType;  // in an item section; null when items have no such key
    int mainRequired;      // its place among the keys [Main] must give (1 first), 0: optional
    int itemRequired;      // the same for an item section
    NodeField field;       // the node field it fills, NodeField::None for none
    bool rootReads;        // the top node reads it from [Main] too (items always do)
    const char* fallback;  // what the field holds when the section lacks the key
    int size;              // the field's bytes (the read keeps size - 1)
    const char* jsonName;  // the field's name in the checker's --json tree
};

// In the order of the node's fields, which the --json tree follows.
extern const DefinitionKey kDefinitionKeys[];
extern const int kDefinitionKeyCount;

// The keys of [ERROR], whose values the validator does not examine.
struct ErrorKey {
    const char* name;
    const char* type;
};
extern const ErrorKey kErrorKeys[];
extern const int kErrorKeyCount;

// The key's row, compared without regard to ASCII case; null when there is none.
const DefinitionKey* FindDefinitionKey(std::string_view name);
