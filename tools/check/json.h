// JSON output of inimenu-check: strings with their bytes decoded as Windows-1252, and the menu tree.
#pragma once

#include "menu/tree.h"

#include <string>

// Appends text as a JSON string (quotes included): bytes of 0x80 and above are decoded as
// Windows-1252 (its five unassigned bytes as the C1 controls of the same value), controls escaped.
void AppendJsonString(std::string* out, const char* text);

// Appends node and its subtree as a JSON object: the MenuNode string fields under their names,
// "section" (the section it was read from) and "children".
void AppendJsonNode(std::string* out, const MenuNode* node);
