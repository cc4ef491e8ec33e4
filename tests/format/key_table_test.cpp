// The key table walked row by row: each key is in the schema of each section kind it has a type
// in, with that type; a required key is reported missing in its place; a key with a node field is
// read into that field (by the top node only when it reads it from [Main]); and the checker's
// --json tree names that field.
#include "format/key_table.h"

#include "check/json.h"
#include "menu/tree.h"
#include "state/screen_state.h"
#include "support/temp_dir.h"
#include "validate/error_log.h"
#include "validate/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

TEST(KeyTable, KeysAreInTheirSchemas) {
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        const DefinitionKey& key = kDefinitionKeys[i];
        SCOPED_TRACE(key.name);
        std::string upper = Upper(key.name);
        const char* inMain = FindSchemaEntry(&MainSchema, upper.c_str(), int(upper.size()));
        const char* inItems = FindSchemaEntry(&ItemSchema, upper.c_str(), int(upper.size()));
        EXPECT_STREQ(inMain, key.mainType);
        EXPECT_STREQ(inItems, key.itemType);
        EXPECT_EQ(FindSchemaEntry(&ErrorSchema, upper.c_str(), int(upper.size())), nullptr);
        EXPECT_EQ(FindDefinitionKey(key.name), &key);
        EXPECT_EQ(FindDefinitionKey(upper), &key);
    }
    int listed = 0;
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        listed += (kDefinitionKeys[i].mainType != nullptr) + (kDefinitionKeys[i].itemType != nullptr);
    }
    EXPECT_EQ(MainSchema.count + ItemSchema.count, listed);  // and nothing else
    EXPECT_EQ(ErrorSchema.count, kErrorKeyCount);
}

// The messages a section without any key gives, in the order of the table's places.
std::vector<std::string> Expected(int DefinitionKey::*place, const char* section) {
    std::vector<const DefinitionKey*> rows;
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        if (kDefinitionKeys[i].*place) rows.push_back(&kDefinitionKeys[i]);
    }
    std::sort(rows.begin(), rows.end(),
              [place](const DefinitionKey* a, const DefinitionKey* b) { return a->*place < b->*place; });
    std::vector<std::string> lines;
    for (const DefinitionKey* row : rows) {
        lines.push_back("ERROR: line 1 missing " + std::string(row->name) + " in " + section +
                        " section");
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

TEST(KeyTable, RequiredKeysAreReportedInOrder) {
    TempDir dir;
    std::string path = dir.write("bare.ini", "[Main]\r\n[Item]\r\n");
    ReleaseErrorLog();
    CheckSectionKeys(path.c_str(), "[MAIN]", "Main", 1);
    EXPECT_EQ(std::string(ErrorLogText()), Joined(Expected(&DefinitionKey::mainRequired, "[MAIN]")));
    ReleaseErrorLog();
    CheckSectionKeys(path.c_str(), "[ITEM]", "Item", 1);
    EXPECT_EQ(std::string(ErrorLogText()), Joined(Expected(&DefinitionKey::itemRequired, "[ITEM]")));
    ReleaseErrorLog();
    EXPECT_EQ(Expected(&DefinitionKey::mainRequired, "").size(), 6u);
    EXPECT_EQ(Expected(&DefinitionKey::itemRequired, "").size(), 2u);
}

// Each key gets a value of its own in [Main] and in the one item, "m" or "i" and its row.
TEST(KeyTable, TheTreeReadsEveryFieldAndJsonNamesIt) {
    std::string main = "[Main]\r\n", item = "[Item]\r\n";
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        const DefinitionKey& key = kDefinitionKeys[i];
        bool items = key.field == NodeField::Items;
        main += std::string(key.name) + "=" + (items ? "Item" : "m" + std::to_string(i)) + "\r\n";
        if (!items) item += std::string(key.name) + "=i" + std::to_string(i) + "\r\n";
    }
    TempDir dir;
    std::string path = dir.write("keys.ini", main + item);
    ResetScreenState();
    std::strcpy(screenState.definitionPath, path.c_str());
    ASSERT_EQ(LoadMenuTree(), 1);
    const MenuNode* root = screenState.root;
    ASSERT_EQ(root->childCount, 1);
    const MenuNode* child = root->children[0];
    std::string json;
    AppendJsonNode(&json, child);
    int fields = 0;
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        const DefinitionKey& key = kDefinitionKeys[i];
        SCOPED_TRACE(key.name);
        if (key.field == NodeField::None) {
            EXPECT_EQ(key.jsonName, nullptr);
            continue;
        }
        fields++;
        bool items = key.field == NodeField::Items;
        std::string own = items ? "" : "i" + std::to_string(i);
        EXPECT_EQ(NodeText(child, key.field), own);
        std::string top = items ? "Item" : key.rootReads ? "m" + std::to_string(i) : "";
        EXPECT_EQ(NodeText(root, key.field), top);
        EXPECT_NE(json.find("\"" + std::string(key.jsonName) + "\":\"" + own + "\""),
                  std::string::npos)
            << json;
    }
    EXPECT_EQ(fields, 9);  // every text field of a node but its section
    // An item section without its keys gives the fallbacks.
    FreeMenuNode(screenState.root);
    path = dir.write("bare.ini", "[Main]\r\nItems=Bare\r\n[Bare]\r\n");
    std::strcpy(screenState.definitionPath, path.c_str());
    ASSERT_EQ(LoadMenuTree(), 1);
    for (int i = 0; i < kDefinitionKeyCount; i++) {
        const DefinitionKey& key = kDefinitionKeys[i];
        if (key.field != NodeField::None)
            EXPECT_STREQ(NodeText(screenState.root->children[0], key.field), key.fallback);
    }
    FreeMenuNode(screenState.root);
    ResetScreenState();
}

}  // namespace
