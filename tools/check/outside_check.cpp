#include "check/outside_check.h"

#include "check/menu_check.h"
#include "menu/tree.h"
#include "state/format.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>

static const char kEffect[] =
    " leaves the menu's folder: a medium made from the folder does not hold it";

bool LeavesMedium(std::string_view path) {
    if (path.empty() || path[0] == '\\' || path[0] == '/') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (--depth < 0) return true;
        } else if (!name.empty() && name != ".") {
            depth++;
        }
        start = end + 1;
    }
    return false;
}

void CheckOutsideLocator(FileReport* report) {
    for (const LocatorEntry& entry : report->languages) {
        if (!LeavesMedium(entry.path)) continue;
        AddError(report, LineOfKey(report->lines, kLocatorSection, entry.code.c_str()), "outside",
                 "language " + entry.code + ": \"" + entry.path + "\"" + kEffect);
    }
}

namespace {

struct OutsideCheck {
    FileReport* report;
    std::set<std::pair<int, std::string>> seen;  // a section that several menus name, once

    void Check(const MenuNode* node, const char* key, const char* value) {
        if (!LeavesMedium(value)) return;
        int line = ValueLine(*report, node, key);
        std::string text = ValueName(node, key) + " \"" + value + "\"" + kEffect;
        if (seen.insert({line, text}).second) AddError(report, line, "outside", text);
    }

    void Walk(const MenuNode* menu) {
        for (int i = 0; i < menu->childCount; i++) {
            const MenuNode* child = menu->children[i];
            if (!child) continue;
            if (child->childCount > 0) {
                Check(child, kKeyBackground, child->background);
                Walk(child);
            } else if (lstrcmpiA(child->execFile32, kCommandLanguage) == 0) {
                Check(child, kKeyExecFile16, child->execFile16);
            } else {
                Check(child, kKeyExecFile32, child->execFile32);
            }
        }
    }
};

}  // namespace

void CheckOutsideMenu(FileReport* report, const MenuFile& file) {
    const MenuNode* root = file.root;
    if (!root) return;
    std::string top = ReadMainValue(file.path, kKeyBackground);
    if (LeavesMedium(top)) {
        AddError(report, LineOfKey(report->lines, kMainSection, kKeyBackground), "outside",
                 "[Main] Background \"" + top + "\"" + kEffect);
    }
    OutsideCheck check{report, {}};
    check.Walk(root);
}
