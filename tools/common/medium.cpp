#include "common/medium.h"

#include "menu/tree.h"
#include "state/format.h"

#include <cstring>

std::vector<LocatorEntry> ReadLocatorEntries(void) {
    std::vector<char> keys(65536);
    DWORD length = GetPrivateProfileStringA(kLocatorSection, nullptr, "", keys.data(),
                                            static_cast<DWORD>(keys.size()), kLocatorFile);
    std::vector<LocatorEntry> entries;
    for (DWORD at = 0; at < length && keys[at];) {
        LocatorEntry entry;
        entry.code = keys.data() + at;
        at += static_cast<DWORD>(entry.code.size()) + 1;
        char value[kValueSize];
        GetPrivateProfileStringA(kLocatorSection, entry.code.c_str(), "", value, sizeof value,
                                 kLocatorFile);
        entry.path = value;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> DistinctDefinitions(const std::vector<LocatorEntry>& entries) {
    std::vector<std::string> files;
    for (const LocatorEntry& entry : entries) {
        bool known = entry.path.empty();
        for (const std::string& file : files)
            known = known || lstrcmpiA(file.c_str(), entry.path.c_str()) == 0;
        if (!known) files.push_back(entry.path);
    }
    return files;
}

static void CollectLanguageItems(const MenuNode* menu, std::vector<const MenuNode*>* items) {
    for (int i = 0; i < menu->childCount; i++) {
        const MenuNode* child = menu->children[i];
        if (!child) continue;
        if (child->childCount > 0)
            CollectLanguageItems(child, items);
        else if (child->itemName[0] && child->execFile16[0] &&
                 lstrcmpiA(child->execFile32, kCommandLanguage) == 0)
            items->push_back(child);
    }
}

std::vector<const MenuNode*> LanguageItems(const MenuNode* root) {
    std::vector<const MenuNode*> items;
    if (root) CollectLanguageItems(root, &items);
    return items;
}

static const struct {
    PictureFault fault;
    const char* text;
} kFaultTexts[] = {
    {PictureOk, ""},
    {PictureCannotOpen, "cannot be opened (there is no such file, or it is a folder)"},
    {PictureNoFileHeader, "is not a BMP file (it is shorter than the 14 bytes of a file header)"},
    {PictureNotBmp, "is not a BMP file (it does not start with \"BM\")"},
    {PictureNoInfoHeader, "is not a whole BMP file (its information header is cut short)"},
    {PictureCoreHeader, "is a BMP file of the old OS/2 form (a 12-byte header), which is not read"},
    {PictureBadHeader, "is a damaged BMP file (its information header has an impossible size)"},
    {PictureBitCount,
     "is a BMP file of a depth that is not read (only 1, 4, 8, 16, 24 and 32 bits)"},
    {PictureCompressed, "uses a compression the launcher does not read (only RLE8 at 8 bits and RLE4 at 4 bits, stored bottom-up; or save it uncompressed)"},
    {PictureBadSize, "is a BMP file of width or height 0, or above 65535"},
    {PictureTooLarge, "is a BMP file too large to be held (more than 1 GB of pixels)"},
    {PictureShortPixels, "is a BMP file cut short: it ends before the rows its header promises"},
    {PictureNoMemory, "cannot be read for want of memory"},
};

const char* PictureFaultText(PictureFault fault) {
    for (const auto& row : kFaultTexts) {
        if (row.fault == fault) return row.text;
    }
    return "cannot be loaded";
}

const char kSubMenuPictureEffect[] =
    "entering the sub-menu shows the [ERROR] Error2 box and the sub-menu on the picture in use";
