// Writes a generated menu definition file of about the given size, or a whole medium around one:
// for trying the launcher and the checker on big menus, and for the scripts that time whole
// processes.
//   inimenu-bench-definition [--fault] BYTES FILE
//   inimenu-bench-definition --medium [--picture BMP] BYTES DIR
// --fault adds one line at the end of the file that validation rejects. --medium writes in DIR
// the locator file inst.ini, which names .\menu.ini for enu; menu.ini; menu-fault.ini, the same
// file with the fault (named by no locator entry); and every file menu.ini names: its pictures
// as copies of BMP (the demo's top.bmp by default), its programs as empty files.
#include "definition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace fs = std::filesystem;

#ifndef INIMENU_DEMO_PICTURE
#define INIMENU_DEMO_PICTURE ""
#endif

static const char kUsage[] =
    "usage: %s [--fault] BYTES FILE\n"
    "       %s --medium [--picture BMP] BYTES DIR\n";

static bool ReadFileBytes(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

static bool EndsWith(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// 0 when the medium is written, else the exit status (a message is on stderr).
static int WriteMedium(const char* program, size_t bytes, const fs::path& folder,
                       const std::string& picturePath) {
    std::string picture;
    if (picturePath.empty() || !ReadFileBytes(picturePath, &picture) || picture.empty()) {
        std::fprintf(stderr, "%s: cannot read the picture %s\n", program,
                     picturePath.empty() ? "(none given)" : picturePath.c_str());
        return 1;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make %s\n", program, folder.string().c_str());
        return 1;
    }
    std::string definition = MakeDefinition(bytes), faulty = definition;
    AppendFault(&faulty);
    const std::pair<std::string, std::string> files[] = {
        {"inst.ini", "[LocalIniFileRef]\r\nenu=.\\menu.ini\r\n"},
        {"menu.ini", definition},
        {"menu-fault.ini", faulty},
    };
    for (const auto& [name, text] : files) {
        if (!WriteFileBytes((folder / name).string(), text)) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, (folder / name).string().c_str());
            return 1;
        }
    }
    std::vector<std::string> referenced = ReferencedFiles(definition);
    for (const std::string& name : referenced) {
        fs::path path = folder / name;
        fs::create_directories(path.parent_path(), error);
        if (error || !WriteFileBytes(path.string(), EndsWith(name, ".bmp") ? picture : "")) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, path.string().c_str());
            return 1;
        }
    }
    std::printf("%s: menu.ini of %zu bytes, %d item sections, menu-fault.ini, %zu referenced files\n",
                folder.string().c_str(), definition.size(), DefinitionSections(bytes),
                referenced.size());
    return 0;
}

int main(int argc, char** argv) {
    bool fault = false, medium = false;
    std::string picture = INIMENU_DEMO_PICTURE;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
        if (std::strcmp(argv[i], "--fault") == 0) {
            fault = true;
        } else if (std::strcmp(argv[i], "--medium") == 0) {
            medium = true;
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            picture = argv[++i];
        } else {
            break;
        }
    }
    if (argc - i != 2 || (fault && medium)) {
        std::fprintf(stderr, kUsage, argv[0], argv[0]);
        return 2;
    }
    long long bytes = std::atoll(argv[i]);
    if (bytes <= 0) {
        std::fprintf(stderr, "%s: the size must be a positive number of bytes\n", argv[0]);
        return 2;
    }
    if (medium) return WriteMedium(argv[0], static_cast<size_t>(bytes), argv[i + 1], picture);
    std::string text = MakeDefinition(static_cast<size_t>(bytes));
    if (fault) AppendFault(&text);
    if (!WriteFileBytes(argv[i + 1], text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
        return 1;
    }
    std::printf("%s: %zu bytes, %d item sections%s\n", argv[i + 1], text.size(),
                DefinitionSections(static_cast<size_t>(bytes)), fault ? ", one fault at the end" : "");
    return 0;
}
