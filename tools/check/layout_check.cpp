// The layout checks of menu_check.h: boxes, overlaps, the explanation rectangle, texts and fonts.
#include "check/menu_check.h"

#include "menu/tree.h"
#include "screen/text_element.h"
#include "state/format.h"
#include "state/screen_state.h"

#include <cstring>

namespace {

// One element drawn on a screen, with the line of its value.
struct Element {
    std::string name;  // "[Section] Key"
    int line;
    std::string value;
};

// The static texts, drawn on every screen where [Main] puts them.
const char* const kStaticKeys[] = {kKeyStaticText, kKeyStaticText1, kKeyVendorName,
                                   kKeyProductName};

std::string Corners(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

RECT Box(const std::string& value) {
    TextSpec spec = {};
    MeasureTextSpec(nullptr, value.c_str(), &spec);
    return spec.rect;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// "", " partly" or " wholly": how much of r lies outside a picture of width by height.
const char* Outside(const RECT& r, int width, int height) {
    if (r.right <= 0 || r.bottom <= 0 || r.left >= width || r.top >= height) return " wholly";
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return " partly";
    return "";
}

// Warns when r lies outside the picture. The text names the picture's size, not the menu, so
// that a static text outside every picture of one size is one warning.
void CheckInside(FileReport* report, const std::string& what, int line, const RECT& r, int width,
                 int height) {
    const char* outside = Empty(r) ? "" : Outside(r, width, height);  // an empty box draws nothing
    if (!*outside) return;
    AddWarning(report, line, "outside",
               what + " " + Corners(r) + " lies" + outside + " outside the " +
                   std::to_string(width) + "x" + std::to_string(height) + " picture: " +
                   (outside[1] == 'w' ? "it is not shown" : "the part outside is not shown"));
}

// The Exit element, then the items: the order in which the mouse finds them.
std::vector<Element> PointedElements(const FileReport& report, const MenuNode* menu) {
    std::vector<Element> elements;
    if (menu->exit[0])
        elements.push_back(
            {ValueName(menu, kKeyExit), ValueLine(report, menu, kKeyExit), menu->exit});
    for (int i = 0; i < menu->childCount; i++) {
        const MenuNode* item = menu->children[i];
        if (!item || !item->itemName[0]) continue;
        elements.push_back(
            {ValueName(item, kKeyItemName), ValueLine(report, item, kKeyItemName), item->itemName});
    }
    return elements;
}

void CheckOverlaps(FileReport* report, const std::vector<Element>& elements) {
    for (size_t j = 1; j < elements.size(); j++) {
        RECT b = Box(elements[j].value);
        for (size_t i = 0; i < j && !Empty(b); i++) {
            RECT a = Box(elements[i].value);
            if (Empty(a) || !Overlap(a, b)) continue;
            AddWarning(report, elements[j].line, "overlap",
                       elements[j].name + " box " + Corners(b) + " overlaps " + elements[i].name +
                           " " + Corners(a) + " (line " + std::to_string(elements[i].line) +
                           "), which the mouse finds first");
            break;
        }
    }
}

// The length of a text element's text as the launcher would take it without its limit: a
// backslash before a comma stands for the comma.
size_t TextLength(const char* value) {
    const char* p = value;
    for (int commas = 0; *p && commas < 2; p++) commas += *p == ',';
    size_t length = 0;
    char last = '\0';
    for (; *p; p++) {
        if (*p == ',' && last != '\\') break;
        if (*p != ',') length++;
        last = *p == ',' ? ',' : *p;
    }
    return length;
}

void CheckTextLength(FileReport* report, const std::string& what, int line, const char* value) {
    size_t length = TextLength(value);
    if (length <= static_cast<size_t>(kTextLimit)) return;
    AddWarning(report, line, "long-text",
               what + " text has " + std::to_string(length) +
                   " characters: the launcher keeps the first " + std::to_string(kTextLimit));
}

// The fields that shape a font: face, style, height, width.
std::string FontFields(const TextFields& f) {
    return std::string(f.font) + "," + f.style + "," + f.height + "," + f.width;
}

bool SameFont(const TextFields& a, const TextFields& b) {
    return lstrcmpiA(a.font, b.font) == 0 && DecimalField(a.style) == DecimalField(b.style) &&
           DecimalField(a.height) == DecimalField(b.height) &&
           DecimalField(a.width) == DecimalField(b.width);
}

// Every item is drawn in the font of the top menu's first item.
void CheckItemFont(FileReport* report, const MenuNode* item, const MenuNode* first) {
    if (item == first || !item->itemName[0] || !first || !first->itemName[0]) return;
    TextFields mine, slot;
    SplitTextElement(item->itemName, &mine);
    SplitTextElement(first->itemName, &slot);
    if (SameFont(mine, slot)) return;
    AddWarning(
        report, ValueLine(*report, item, kKeyItemName), "ignored-font",
        ValueName(item, kKeyItemName) + " font fields " + FontFields(mine) + " differ from " +
            FontFields(slot) + " of the first item [" + first->section +
            "]: every item is drawn in the first item's font, and these fields shape only its box");
}

void CheckNodeTexts(FileReport* report, const MenuNode* node, const MenuNode* first) {
    if (node->parent) {
        CheckTextLength(report, ValueName(node, kKeyItemName),
                        ValueLine(*report, node, kKeyItemName), node->itemName);
        CheckItemFont(report, node, first);
    }
    const struct {
        const char* key;
        const char* value;
    } texts[] = {
        {kKeyExit, node->exit}, {kKeyExitExp, node->exitExp}, {kKeyExplain, node->explain}};
    for (const auto& t : texts) {
        CheckTextLength(report, ValueName(node, t.key), ValueLine(*report, node, t.key), t.value);
    }
    for (int i = 0; i < node->childCount; i++) {
        if (node->children[i]) CheckNodeTexts(report, node->children[i], first);
    }
}

void CheckExplainRectShape(FileReport* report) {
    std::string value = ReadMainValue(kKeyExplainRect);
    if (value.empty()) return;  // the checks report the missing key
    ReadExplainRect();
    const RECT& r = screenState.explainRect;
    auto both = [](const char* a, const char* b, LONG v) {
        return std::string("is empty: ") + a + " and " + b + " are both " + std::to_string(v);
    };
    std::string fault;
    if (r.left > r.right) {
        fault = "is reversed: left " + std::to_string(r.left) + " lies right of right " +
                std::to_string(r.right);
    } else if (r.top > r.bottom) {
        fault = "is reversed: top " + std::to_string(r.top) + " lies below bottom " +
                std::to_string(r.bottom);
    } else if (r.left == r.right) {
        fault = both("left", "right", r.left);
    } else if (r.top == r.bottom) {
        fault = both("top", "bottom", r.top);
    }
    if (fault.empty()) return;
    AddWarning(report, LineOfKey(report->lines, kMainSection, kKeyExplainRect), "explain-rect",
               "[Main] ExplainRect " + value + " " + fault + ": no explanation is shown");
}

}  // namespace

void CheckScreenLayout(FileReport* report, const MenuNode* menu, bool sized, int width,
                       int height) {
    std::vector<Element> pointed = PointedElements(*report, menu);
    CheckOverlaps(report, pointed);
    if (!sized) return;
    for (const char* key : kStaticKeys) {
        std::string value = ReadMainValue(key);
        if (value.empty()) continue;
        CheckInside(report, "[Main] " + std::string(key) + " box",
                    LineOfKey(report->lines, kMainSection, key), Box(value), width, height);
    }
    for (const Element& e : pointed) {
        CheckInside(report, e.name + " box", e.line, Box(e.value), width, height);
    }
    const RECT& r = screenState.explainRect;
    if (!ReadMainValue(kKeyExplainRect).empty() && !Empty(r)) {
        CheckInside(report, "[Main] ExplainRect",
                    LineOfKey(report->lines, kMainSection, kKeyExplainRect), r, width, height);
    }
}

void CheckTexts(FileReport* report, const MenuNode* root) {
    CheckExplainRectShape(report);
    for (const char* key : kStaticKeys) {
        std::string value = ReadMainValue(key);
        CheckTextLength(report, "[Main] " + std::string(key),
                        LineOfKey(report->lines, kMainSection, key), value.c_str());
    }
    CheckNodeTexts(report, root, root->childCount > 0 ? root->children[0] : nullptr);
}
