// The example menus: they pass inimenu-check without a warning, file by file and as media; the demo
// shows every feature it promises, in two languages that describe the same menu; its files are real
// menu files (CR LF, Windows-1252, paths with a directory part); its texts fit their boxes and its
// pictures; and the demo command renders its screens when there is no display.
#include "state/screen_state.h"
#include "menu/tree.h"
#include "screen/text_element.h"
#include "support/png_size.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = INIMENU_EXAMPLES;
const std::string kDemo = kExamples + "/demo";
const std::vector<std::string> kExampleFolders = {kDemo, kExamples + "/minimal"};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command in folder with its output captured in files of a temporary folder.
Outcome RunIn(const std::string& folder, const std::string& command) {
    TempDir capture;
    const std::string out = capture.file("out"), err = capture.file("err");
    const std::string line =
        "cd '" + folder + "' && " + command + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out), ReadWholeFile(err)};
}

// A value of the profile service, read from file relative to the current directory.
std::string Profile(const char* section, const char* key, const char* file) {
    char buffer[4096];
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, file);
    return buffer;
}

// The keys of the locator file, with the definition file each names: {code, path}.
std::vector<std::pair<std::string, std::string>> LocatorEntries(const std::string& folder) {
    ChangeDir in(folder);
    char keys[4096];
    GetPrivateProfileStringA("LocalIniFileRef", nullptr, "", keys, sizeof keys, ".\\inst.ini");
    std::vector<std::pair<std::string, std::string>> entries;
    for (const char* key = keys; *key; key += std::strlen(key) + 1)
        entries.emplace_back(key, Profile("LocalIniFileRef", key, ".\\inst.ini"));
    return entries;
}

// A Windows path of the menu as a path of this machine, with its letter case as written.
fs::path Local(const std::string& folder, std::string windowsPath) {
    std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
    return fs::path(folder) / windowsPath;
}

TEST(ExampleMenus, PassInimenuCheckWithoutAWarning) {
    for (const std::string& folder : kExampleFolders) {
        SCOPED_TRACE(folder);
        std::set<std::string> files;
        for (const auto& [code, path] : LocatorEntries(folder)) files.insert(path);
        ASSERT_FALSE(files.empty());
        std::string arguments;
        for (const std::string& file : files) arguments += " '" + file + "'";
        const Outcome run = RunIn(folder, "'" INIMENU_CHECK "' --gnu" + arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");  // --gnu prints every error and every warning
        EXPECT_EQ(run.err, "");
        // The folder as a medium: inst.ini, the files it names and everything they name.
        const Outcome medium =
            RunIn(kExamples, "'" INIMENU_CHECK "' --gnu --strict '" + folder + "'");
        EXPECT_EQ(medium.status, 0);
        EXPECT_EQ(medium.out, "");
        EXPECT_EQ(medium.err, "");
    }
}

// The demo's tree for one language, loaded as the launcher loads it, in the demo folder.
class DemoTree {
public:
    explicit DemoTree(const std::string& definition) : in_(kDemo) {
        ResetScreenState();
        lstrcpynA(screenState.definitionPath, definition.c_str(),
                  sizeof screenState.definitionPath);
        loaded_ = LoadMenuTree();
    }
    ~DemoTree() {
        FreeMenuNode(screenState.root);
        ResetScreenState();
    }
    bool loaded() const { return loaded_; }
    const MenuNode* root() const { return screenState.root; }

private:
    ChangeDir in_;
    bool loaded_;
};

void Walk(const MenuNode* node, int depth, const std::function<void(const MenuNode*, int)>& visit) {
    visit(node, depth);
    for (int i = 0; i < node->childCount; ++i) Walk(node->children[i], depth + 1, visit);
}

enum class Command { Menu, Language, Open, Program, Document, Folder, Missing };

Command Classify(const MenuNode* node) {
    if (node->childCount > 0) return Command::Menu;
    if (lstrcmpiA(node->execFile32, "language") == 0) return Command::Language;
    if (std::strcmp(node->execFile32, "open") == 0) return Command::Open;
    const fs::path path = Local(kDemo, node->execFile32);
    if (fs::is_directory(path)) return Command::Folder;
    if (!fs::is_regular_file(path)) return Command::Missing;
    return access(path.c_str(), X_OK) == 0 ? Command::Program : Command::Document;
}

const struct Language {
    const char* file;
    const char* other;
} kLanguages[] = {{".\\enu.ini", ".\\deu.ini"}, {".\\deu.ini", ".\\enu.ini"}};

TEST(DemoMenu, ShowsEveryFeatureInBothLanguages) {
    std::set<std::string> locatorFiles;
    for (const auto& [code, path] : LocatorEntries(kDemo)) locatorFiles.insert(code);
    EXPECT_TRUE(locatorFiles.count("enu") && locatorFiles.count("deu"));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        DemoTree tree(language.file);
        ASSERT_TRUE(tree.loaded());
        for (const char* key :
             {"ProductName", "VendorName", "StaticText", "StaticText1", "WindowTitle"})
            EXPECT_NE(Profile("Main", key, language.file), "") << key;
        const std::string topBackground = Profile("Main", "Background", language.file);

        std::vector<Command> commands;
        bool deepMenu = false, ownLook = false;
        Walk(tree.root(), 0, [&](const MenuNode* node, int depth) {
            if (depth == 0) return;
            commands.push_back(Classify(node));
            if (commands.back() == Command::Language) {
                EXPECT_STREQ(node->execFile16, language.other);
            }
            if (commands.back() != Command::Menu) return;
            if (depth >= 2) deepMenu = true;
            const bool ownPicture =
                std::strcmp(node->background, "NOFILE") != 0 && topBackground != node->background;
            if (depth == 1 && ownPicture && std::strcmp(node->itemColor, "NOCOLOR") != 0)
                ownLook = true;
        });
        EXPECT_TRUE(deepMenu) << "a sub-menu inside a sub-menu";
        EXPECT_TRUE(ownLook) << "a sub-menu with its own picture and highlight colour";
        for (Command wanted :
             {Command::Language, Command::Open, Command::Program, Command::Document})
            EXPECT_NE(std::count(commands.begin(), commands.end(), wanted), 0) << int(wanted);
        // Only the one item that shows the recovery names a file that is not there.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), Command::Missing), 1);
        Walk(tree.root(), 0, [&](const MenuNode* node, int depth) {
            if (depth > 0 && std::strcmp(node->background, "NOFILE") != 0) {
                EXPECT_TRUE(fs::is_regular_file(Local(kDemo, node->background)))
                    << node->background;
            }
        });
        EXPECT_TRUE(fs::is_regular_file(Local(kDemo, topBackground)));
    }
}

// Every field of a text element value but the text.
std::string Layout(const char* value) {
    TextFields f;
    SplitTextElement(value, &f);
    return std::string(f.x) + "," + f.y + "," + f.font + "," + f.style + "," + f.height + "," +
           f.width + "," + f.colour;
}

// The shape of a tree and everything of it but its texts and documents.
std::string Shape(const MenuNode* node) {
    std::string shape = "[" + Layout(node->itemName) + "|" + Layout(node->exit) + "|" +
                        Layout(node->exitExp) + "|" + Layout(node->explain) + "|" +
                        node->background + "|" + node->itemColor + "|" +
                        std::to_string(int(Classify(node)));
    for (int i = 0; i < node->childCount; ++i) shape += Shape(node->children[i]);
    return shape + "]";
}

TEST(DemoMenu, LanguagesDescribeTheSameMenu) {
    std::string shapes[2], mains[2];
    for (int i = 0; i < 2; ++i) {
        DemoTree tree(kLanguages[i].file);
        ASSERT_TRUE(tree.loaded());
        shapes[i] = Shape(tree.root());
        for (const char* key : {"ProductName", "VendorName", "StaticText", "StaticText1"})
            mains[i] += Layout(Profile("Main", key, kLanguages[i].file).c_str()) + "|";
        for (const char* key : {"Background", "ExplainRect", "ItemColor"})
            mains[i] += Profile("Main", key, kLanguages[i].file) + "|";
    }
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_EQ(mains[0], mains[1]);
}

// The values of a menu file that are paths: Background, ExecFile16 and ExecFile32 other than the
// command words, and every value of a locator file.
std::vector<std::string> PathValues(const fs::path& file, const std::string& bytes) {
    const bool locator = file.filename() == "inst.ini";
    std::vector<std::string> paths;
    for (size_t start = 0, end; start < bytes.size(); start = end + 2) {
        end = std::min(bytes.find("\r\n", start), bytes.size());
        const std::string line = bytes.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line[0] == ';') continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        const bool word = value == "open" || lstrcmpiA(value.c_str(), "language") == 0;
        if (locator || key == "Background" || key == "ExecFile16" || (key == "ExecFile32" && !word))
            paths.push_back(value);
    }
    return paths;
}

TEST(DemoFiles, AreRealMenuFiles) {
    std::vector<fs::path> files;
    for (const std::string& folder : kExampleFolders) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".ini") files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadWholeFile(file.string());
        ASSERT_FALSE(bytes.empty());
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at " << i;
            }
            if (bytes[i] == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a bare CR at " << i;
            }
            // No UTF-8: a lead byte followed by a continuation byte.
            const unsigned char c = bytes[i], next = i + 1 < bytes.size() ? bytes[i + 1] : 0;
            ASSERT_FALSE(c >= 0xC2 && c <= 0xF4 && next >= 0x80 && next <= 0xBF)
                << "UTF-8 at " << i;
        }
        // Every path has a directory part: Windows reads a bare file name from the Windows folder.
        for (const std::string& path : PathValues(file, bytes))
            EXPECT_EQ(path.rfind(".\\", 0), 0u) << path;
    }
    const std::string german = ReadWholeFile(kDemo + "/deu.ini");
    for (char letter : {'\xE4', '\xF6', '\xFC', '\xDF'})
        EXPECT_NE(german.find(letter), std::string::npos);

    const std::string hello = kDemo + "/tools/hello.exe";
    EXPECT_EQ(ReadWholeFile(hello).rfind("#!", 0), 0u);
    EXPECT_EQ(access(hello.c_str(), X_OK), 0);
}

struct BmpHeader {
    uint32_t width, height, bitCount, colours;
};

BmpHeader ReadBmpHeader(const fs::path& path) {
    const std::string bytes = ReadWholeFile(path.string());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return {};
    return {u32(18), u32(22), u32(28) & 0xFFFF, u32(46)};
}

TEST(DemoPictures, TopIsEightBitWithAPaletteAndTheOthersKeepItsSize) {
    ChangeDir in(kDemo);
    const BmpHeader top = ReadBmpHeader(Local(kDemo, Profile("Main", "Background", ".\\enu.ini")));
    EXPECT_EQ(top.width, 640u);
    EXPECT_EQ(top.height, 480u);
    EXPECT_EQ(top.bitCount, 8u);
    EXPECT_EQ(top.colours, 256u);
    DemoTree tree(".\\enu.ini");
    int trueColour = 0;
    Walk(tree.root(), 0, [&](const MenuNode* node, int depth) {
        if (depth == 0 || std::strcmp(node->background, "NOFILE") == 0) return;
        SCOPED_TRACE(node->background);
        const BmpHeader picture = ReadBmpHeader(Local(kDemo, node->background));
        EXPECT_EQ(picture.width, top.width);  // the window keeps its place
        EXPECT_EQ(picture.height, top.height);
        trueColour += picture.bitCount == 24;
    });
    EXPECT_GT(trueColour, 0);
}

// The length of a value's text field as the file holds it, an escaped comma counted once.
size_t WrittenTextLength(const char* value) {
    const char* text = std::strchr(value, ',');
    text = text ? std::strchr(text + 1, ',') : nullptr;
    if (!text) return 0;
    size_t length = 0;
    for (const char* p = text + 1; *p && *p != ','; ++p) {
        if (p[0] == '\\' && p[1] == ',') ++p;
        ++length;
    }
    return length;
}

// Measures the demo's elements as the launcher draws them: the box from the default metrics and
// the text in the font of the element's slot.
class DemoLayout : public ::testing::Test {
protected:
    void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
    void TearDown() override { DeleteDC(dc_); }

    // The text's lines fit the element's box, which lies inside the picture.
    void ExpectFits(const char* value, const char* slotValue, RECT* box) {
        SCOPED_TRACE(value);
        EXPECT_LE(WrittenTextLength(value), 100u) << "the launcher keeps 100 characters";
        TextSpec spec = {};
        MeasureTextSpec(dc_, value, &spec);
        *box = spec.rect;
        EXPECT_GE(box->left, 0);
        EXPECT_GE(box->top, 0);
        EXPECT_LE(box->right, 640);
        EXPECT_LE(box->bottom, 480);
        HFONT font = CreateSpecFont(slotValue);
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc_, font);
        RECT need = {0, 0, box->right - box->left, 0};
        DrawTextA(dc_, spec.displayText, int(std::strlen(spec.displayText)), &need,
                  DT_WORDBREAK | DT_CALCRECT);
        EXPECT_LE(need.right, box->right - box->left);
        EXPECT_LE(need.bottom, box->bottom - box->top) << "a line falls below the box";
        SelectObject(dc_, old);
        DeleteObject(font);
    }

    void ExpectExplanationFits(const char* value, const char* slotValue) {
        SCOPED_TRACE(value);
        EXPECT_LE(WrittenTextLength(value), 100u);
        TextSpec spec = {};
        MeasureTextSpec(dc_, value, &spec);
        HFONT font = CreateSpecFont(slotValue);
        HGDIOBJ old = SelectObject(dc_, font);
        const RECT area = screenState.explainRect;
        RECT need = {0, 0, area.right - area.left, 0};
        DrawTextA(dc_, spec.displayText, int(std::strlen(spec.displayText)), &need,
                  DT_WORDBREAK | DT_CALCRECT);
        EXPECT_LE(need.bottom, area.bottom - area.top);
        SelectObject(dc_, old);
        DeleteObject(font);
    }

    HDC dc_ = nullptr;
};

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(DemoLayout, TextsFitTheirBoxesAndBoxesDoNotOverlap) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.file);
        DemoTree tree(language.file);
        ASSERT_TRUE(tree.loaded());
        screenState.textMetrics.tmHeight = 16;  // the default font's, as on Windows
        screenState.textMetrics.tmAveCharWidth = 7;
        ReadExplainRect();
        const RECT area = screenState.explainRect;
        EXPECT_TRUE(area.left < area.right && area.top < area.bottom && area.right <= 640 &&
                    area.bottom <= 480);
        const MenuNode* root = tree.root();
        const char* itemSlot = root->children[0]->itemName;

        std::vector<RECT> statics;
        for (const char* key : {"StaticText", "StaticText1", "VendorName", "ProductName"}) {
            const std::string value = Profile("Main", key, language.file);
            RECT box;
            ExpectFits(value.c_str(), value.c_str(), &box);
            statics.push_back(box);
        }
        Walk(root, 0, [&](const MenuNode* node, int) {
            if (node->childCount == 0) return;
            SCOPED_TRACE(node->section);
            std::vector<RECT> boxes(1);
            ExpectFits(node->exit, root->exit, &boxes[0]);
            ExpectExplanationFits(node->exitExp, root->explain);
            for (int i = 0; i < node->childCount; ++i) {
                boxes.emplace_back();
                ExpectFits(node->children[i]->itemName, itemSlot, &boxes.back());
                ExpectExplanationFits(node->children[i]->explain, root->explain);
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_FALSE(Overlap(boxes[i], area)) << "element " << i << " and the explanation";
                for (const RECT& other : statics) EXPECT_FALSE(Overlap(boxes[i], other)) << i;
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i << " " << j;
            }
        });
        ExpectExplanationFits(root->explain, root->explain);
    }
}

TEST(DemoCommand, WithoutADisplayRendersTheScreensAndSaysWhere) {
    TempDir out;
    const Outcome run =
        RunIn(INIMENU_SOURCE_DIR, "env -u DISPLAY -u WAYLAND_DISPLAY scripts/run-demo.sh '" +
                                      std::string(INIMENU_BUILD_DIR) + "' '" + out.path() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(out.path()))
        pictures.insert(ReadWholeFile(entry.path()));
    EXPECT_GE(pictures.size(), 6u) << "distinct screens";
    for (const auto& entry : fs::directory_iterator(out.path())) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_NE(run.out.find(entry.path().string()), std::string::npos) << run.out;
        EXPECT_EQ(PngSize(entry.path()), std::make_pair(640u, 480u));
    }
}

}  // namespace
