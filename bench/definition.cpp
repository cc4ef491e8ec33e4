#include "definition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

constexpr int kPerMenu = 20;

static const char* const kNames[] = {
    "Install",       "Read me first",  "Release notes", "Browse the disc", "Drivers",
    "Documentation", "Video tutorial", "Register",      "Tools and extras", "Updates",
};

static const char* const kExplanations[] = {
    "Installs the program on this computer: it needs 200 MB of disk space\\, and an administrator.",
    "Opens a page that explains what is on this disc and how to get started.",
    "Shows the changes of this version\\, the known problems and how to get around them.",
    "Opens the folder of the disc in the file manager.",
    "Installs the drivers for the devices that came with the product.",
};

static std::string SectionName(int k) { return "Item" + std::to_string(k); }

// Section k's children, or an empty list for a leaf.
static std::vector<int> Children(int k, int sections) {
    std::vector<int> children;
    for (int c = kPerMenu * k + 1; c <= kPerMenu * k + kPerMenu && c <= sections; c++) {
        children.push_back(c);
    }
    return children;
}

static std::string ItemsValue(const std::vector<int>& children) {
    std::string value;
    for (int c : children) value += (value.empty() ? "" : ",") + SectionName(c);
    return value;
}

static void Line(std::string* out, const std::string& text) { *out += text + "\r\n"; }

// Menu position i (0..19) gives the item's place on the screen.
static std::string TextElement(int i, const char* text, int size, const char* colour) {
    char value[512];
    std::snprintf(value, sizeof value, "60,%d,%s,Arial,1,%d,%d,%s", 40 + 20 * (i % kPerMenu), text,
                  size, size / 2, colour);
    return value;
}

static std::string Explanation(int k) {
    return std::string("0,0,") + kExplanations[k % 5] + ",Arial,0,17,0,F0E8E1";
}

static void AppendMain(std::string* out, int sections) {
    Line(out, "; Generated menu for the benchmarks.");
    Line(out, "[Main]");
    Line(out, "WindowTitle=Polaris Studio - Setup");
    Line(out, "Background=.\\images\\top.bmp");
    Line(out, "ProductName=150,34,Polaris Studio,Arial,1,44,20,FFFFFF");
    Line(out, "VendorName=152,84,Example Software,Arial,3,20,9,5AC8FF");
    Line(out, "StaticText1=152,106,Version 2.4,Arial,1,15,7,ECC8A0");
    Line(out, "StaticText=20,458,Point at an item to read what it does.,Arial,1,14,6,D7C8BE");
    Line(out, "Items=" + ItemsValue(Children(0, sections)));
    Line(out, "Exit=60,450,Exit,Arial,1,20,9,FFFFFF");
    Line(out, "ExitExp=0,0,Closes the menu.,Arial,0,17,0,F0E8E1");
    Line(out, "Explain=" + Explanation(0));
    Line(out, "ExplainRect=364,170,592,428");
    Line(out, "ItemColor=40CCFF");
    Line(out, "");
}

static void AppendError(std::string* out) {
    Line(out, "[ERROR]");
    Line(out, "ErrorTitle=Setup");
    Line(out, "Error1=The menu file cannot be read.");
    Line(out, "Error2=The picture of this menu is missing.");
    Line(out, "Error3=This program cannot be started.");
    Line(out, "Error4=Choose the program to start.");
    Line(out, "open=Open");
    Line(out, "");
}

static void AppendItem(std::string* out, int k, int sections) {
    std::vector<int> children = Children(k, sections);
    int place = (k - 1) % kPerMenu;
    Line(out, "[" + SectionName(k) + "]");
    std::string name = std::string(kNames[k % 10]) + " " + std::to_string(k);
    Line(out, "ItemName=" + TextElement(place, name.c_str(), 20, "FFFFFF"));
    Line(out, "Explain=" + Explanation(k));
    if (children.empty()) {
        Line(out, "ExecFile32=.\\setup\\program" + std::to_string(k) + ".exe");
        if (k % 4 == 0) Line(out, "ExecFile16=.\\setup16\\prog" + std::to_string(k) + ".exe");
    } else {
        Line(out, "Items=" + ItemsValue(children));
        Line(out, "Background=.\\images\\menu" + std::to_string(k % 3) + ".bmp");
        Line(out, "ItemColor=AAFF78");
        Line(out, "Exit=60,450,Back,Arial,1,20,9,FFFFFF");
        Line(out, "ExitExp=0,0,Back to the menu before.,Arial,0,17,0,F0E8E1");
    }
    Line(out, "");
}

static std::string Build(int sections) {
    std::string out;
    AppendMain(&out, sections);
    AppendError(&out);
    for (int k = 1; k <= sections; k++) AppendItem(&out, k, sections);
    return out;
}

int DefinitionSections(size_t targetBytes) {
    // The size grows with the count: estimate it, then find the largest count that fits by
    // bisection between bounds around the estimate (a few builds even for megabytes).
    size_t one = Build(1).size(), two = Build(41).size();
    if (one >= targetBytes) return 1;
    double perSection = static_cast<double>(two - one) / 40.0;
    double estimate = 1.0 + (static_cast<double>(targetBytes) - static_cast<double>(one)) / perSection;
    int low = std::max(1, static_cast<int>(estimate * 0.9)), high = static_cast<int>(estimate * 1.1) + 2;
    while (low > 1 && Build(low).size() > targetBytes) low /= 2;
    while (Build(high).size() <= targetBytes) high *= 2;
    while (high - low > 1) {  // Build(low) fits, Build(high) does not
        int middle = low + (high - low) / 2;
        (Build(middle).size() <= targetBytes ? low : high) = middle;
    }
    return low;
}

std::string MakeDefinition(size_t targetBytes) { return Build(DefinitionSections(targetBytes)); }

void AppendFault(std::string* definition) { Line(definition, "ItemColor=ZZZZZZ"); }

std::vector<std::string> ReferencedFiles(const std::string& definition) {
    static const char* const kKeys[] = {"Background=", "ExecFile32=", "ExecFile16="};
    std::vector<std::string> files;
    std::set<std::string> seen;
    size_t start = 0;
    while (start < definition.size()) {
        size_t end = definition.find('\n', start);
        if (end == std::string::npos) end = definition.size();
        std::string_view line(definition.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (const char* key : kKeys) {
            std::string_view k(key);
            if (line.substr(0, k.size()) != k) continue;
            std::string_view value = line.substr(k.size());
            if (value.substr(0, 2) == ".\\") value.remove_prefix(2);
            std::string path(value);
            for (char& c : path) {
                if (c == '\\') c = '/';
            }
            if (seen.insert(path).second) files.push_back(path);
        }
        start = end + 1;
    }
    return files;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

BenchFolder::BenchFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "inimenu-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

BenchFolder::~BenchFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}
