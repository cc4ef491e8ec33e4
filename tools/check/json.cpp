#include "json.h"

#include <cstdio>

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones map to the C1 control of the same value.
static const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static void AppendUtf8(std::string* out, unsigned code) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendJsonString(std::string* out, const char* text) {
    out->push_back('"');
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        unsigned c = *p;
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out->append(escape);
        } else if (c >= 0x80 && c < 0xA0) {
            AppendUtf8(out, kCp1252High[c - 0x80]);
        } else {
            AppendUtf8(out, c);
        }
    }
    out->push_back('"');
}

static void AppendField(std::string* out, const char* name, const char* value) {
    out->push_back('"');
    out->append(name);
    out->append("\":");
    AppendJsonString(out, value);
    out->push_back(',');
}

void AppendJsonNode(std::string* out, const MenuNode* node) {
    out->push_back('{');
    AppendField(out, "section", node->section);
    for (int i = 0; i < kDefinitionKeyCount; i++) {  // the node's fields, in the key table's order
        const DefinitionKey& key = kDefinitionKeys[i];
        if (key.field != NodeField::None) AppendField(out, key.jsonName, NodeText(node, key.field));
    }
    out->append("\"children\":[");
    for (int i = 0; i < node->childCount; i++) {
        if (i) out->push_back(',');
        if (node->children[i]) {
            AppendJsonNode(out, node->children[i]);
        } else {
            out->append("null");
        }
    }
    out->append("]}");
}
