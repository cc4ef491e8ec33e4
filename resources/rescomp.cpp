// Turns the resource script into the Linux build's resource table (RES_TABLE of
// platform/linux/internal.h): a C++ source with the icon and cursor files byte for byte, the dialog
// templates, and the strong definition of RES_Table() that replaces the layer's empty default.
//
//   inimenu-rescomp [-I FOLDER]... SCRIPT.rc OUTPUT.cpp
//
// It reads the subset of the script language the program uses: ICON and CURSOR statements naming a
// file, and DIALOG with STYLE, CAPTION, FONT and BEGIN ... END holding DEFPUSHBUTTON, PUSHBUTTON
// and LTEXT controls. The application manifest (RT_MANIFEST naming a file) and VERSIONINFO are
// checked and left out: they tell Windows and its Explorer about the executable, and the Linux
// layer has no use for them. Numbers may be expressions of constants, '|', '+', '-' and
// parentheses. Preprocessor lines: #include "file" (its #defines are read), #include <...>
// (ignored: the system headers' constants are built in), #define NAME value, #pragma (ignored).
// Included files and the files the script names are looked for beside the script, then in each
// -I folder, as windres looks for them. Styles are composed as windres composes them: STYLE
// replaces the default, CAPTION adds WS_CAPTION, FONT adds DS_SETFONT. Any other construct is an
// error, reported as FILE:LINE: message, exit status 1.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Constants of the system headers that scripts use, with their documented values.
const std::map<std::string, long> kBuiltins = {
    {"WS_OVERLAPPED", 0x00000000L}, {"WS_POPUP", 0x80000000L},    {"WS_CHILD", 0x40000000L},
    {"WS_MINIMIZE", 0x20000000L},   {"WS_VISIBLE", 0x10000000L},  {"WS_DISABLED", 0x08000000L},
    {"WS_CLIPSIBLINGS", 0x04000000L}, {"WS_CLIPCHILDREN", 0x02000000L},
    {"WS_MAXIMIZE", 0x01000000L},   {"WS_CAPTION", 0x00C00000L},  {"WS_BORDER", 0x00800000L},
    {"WS_DLGFRAME", 0x00400000L},   {"WS_VSCROLL", 0x00200000L},  {"WS_HSCROLL", 0x00100000L},
    {"WS_SYSMENU", 0x00080000L},    {"WS_THICKFRAME", 0x00040000L}, {"WS_GROUP", 0x00020000L},
    {"WS_TABSTOP", 0x00010000L},    {"WS_MINIMIZEBOX", 0x00020000L},
    {"WS_MAXIMIZEBOX", 0x00010000L}, {"DS_ABSALIGN", 0x01L},      {"DS_SYSMODAL", 0x02L},
    {"DS_LOCALEDIT", 0x20L},        {"DS_SETFONT", 0x40L},        {"DS_MODALFRAME", 0x80L},
    {"DS_NOIDLEMSG", 0x100L},       {"DS_SETFOREGROUND", 0x200L}, {"DS_CENTER", 0x0800L},
    {"BS_PUSHBUTTON", 0x0L},        {"BS_DEFPUSHBUTTON", 0x1L},   {"SS_LEFT", 0x0L},
    {"SS_CENTER", 0x1L},            {"SS_RIGHT", 0x2L},           {"SS_NOPREFIX", 0x80L},
    {"IDOK", 1},                    {"IDCANCEL", 2},              {"IDC_STATIC", -1},
    // The manifest and VERSIONINFO
    {"CREATEPROCESS_MANIFEST_RESOURCE_ID", 1}, {"RT_MANIFEST", 24}, {"VS_VERSION_INFO", 1},
    {"VS_FFI_FILEFLAGSMASK", 0x3FL}, {"VS_FF_DEBUG", 0x1L},      {"VS_FF_PRERELEASE", 0x2L},
    {"VS_FF_PATCHED", 0x4L},        {"VS_FF_PRIVATEBUILD", 0x8L}, {"VS_FF_SPECIALBUILD", 0x20L},
    {"VOS_NT_WINDOWS32", 0x40004L}, {"VOS__WINDOWS32", 0x4L},     {"VFT_APP", 0x1L},
    {"VFT_DLL", 0x2L},              {"VFT2_UNKNOWN", 0x0L},
};

constexpr long kChildVisible = 0x40000000L | 0x10000000L;  // WS_CHILD | WS_VISIBLE
constexpr long kDefaultDialogStyle = 0x80000000L | 0x00800000L | 0x00080000L;

// Controls: statement, class, the style each one has before the script's own flags.
struct ControlKind {
    const char* keyword;
    const char* className;
    long style;
};
const ControlKind kControls[] = {
    {"DEFPUSHBUTTON", "BUTTON", kChildVisible | 0x00010000L | 0x1L},  // WS_TABSTOP
    {"PUSHBUTTON", "BUTTON", kChildVisible | 0x00010000L},
    {"LTEXT", "STATIC", kChildVisible | 0x00020000L},  // WS_GROUP | SS_LEFT
};

struct Token {
    enum Kind { kName, kNumber, kString, kPunct, kEnd } kind = kEnd;
    std::string text;  // name, string contents or the punctuation character
    long number = 0;
    int line = 0;
};

struct Control {
    std::string className, text;
    long id = 0, x = 0, y = 0, cx = 0, cy = 0, style = 0;
};

struct Dialog {
    std::string name, caption, fontName;
    long pointSize = 0, x = 0, y = 0, cx = 0, cy = 0, style = kDefaultDialogStyle;
    std::vector<Control> controls;
};

struct ImageFile {
    std::string type, name;
    std::vector<unsigned char> bytes;
};

struct Script {
    std::string path;
    std::string folder;  // for the files the script names
    std::vector<std::string> includeFolders;  // -I, looked in after folder
    bool versionInfo = false;  // a VERSIONINFO has been read
    std::map<std::string, std::vector<Token>> macros;
    std::vector<Token> tokens;
    size_t next = 0;
    std::vector<ImageFile> files;
    std::vector<Dialog> dialogs;
};

[[noreturn]] void Fail(const Script& script, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", script.path.c_str(), line, message.c_str());
    std::exit(1);
}

bool ReadBytes(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    *bytes = content.str();
    return true;
}

// Removes /* */ and // comments, keeping line ends (and string literals) as they are.
std::string StripComments(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\n') {
                end += text[end] == '\\' ? 2 : 1;
            }
            out.append(text, i, end + 1 - i);
            i = end;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') i++;
            if (i < text.size()) out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) end = text.size();
            for (size_t k = i; k < end; k++) {
                if (text[k] == '\n') out += '\n';
            }
            i = end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads one string literal starting at the opening quote; "" and C escapes stand for one character.
size_t LexString(const Script& script, const std::string& line, size_t i, int lineNo,
                 std::string* value) {
    for (i++; i < line.size(); i++) {
        char c = line[i];
        if (c == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                *value += '"';
                i++;
                continue;
            }
            return i + 1;
        }
        if (c == '\\' && i + 1 < line.size()) {
            static const std::map<char, char> escapes = {
                {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}, {'"', '"'}, {'0', '\0'}};
            auto found = escapes.find(line[++i]);
            if (found == escapes.end()) Fail(script, lineNo, "unknown escape in string");
            c = found->second;
        }
        *value += c;
    }
    Fail(script, lineNo, "string not closed on its line");
}

void LexLine(const Script& script, const std::string& line, int lineNo, std::vector<Token>* out) {
    size_t i = 0;
    while (i < line.size()) {
        const unsigned char c = line[i];
        Token token;
        token.line = lineNo;
        if (std::isspace(c)) {
            i++;
            continue;
        } else if (std::isalpha(c) || c == '_') {
            size_t end = i;
            while (end < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                end++;
            token.kind = Token::kName;
            token.text = line.substr(i, end - i);
            i = end;
        } else if (std::isdigit(c)) {
            char* end = nullptr;
            token.kind = Token::kNumber;
            token.number = std::strtol(line.c_str() + i, &end, 0);
            i = end - line.c_str();
            if (i < line.size() && (line[i] == 'L' || line[i] == 'l')) i++;
            if (i < line.size() && std::isalnum((unsigned char)line[i]))
                Fail(script, lineNo, "malformed number");
        } else if (c == '"') {
            token.kind = Token::kString;
            i = LexString(script, line, i, lineNo, &token.text);
        } else if (std::string("|,-+()").find(c) != std::string::npos) {
            token.kind = Token::kPunct;
            token.text = std::string(1, c);
            i++;
        } else {
            Fail(script, lineNo, std::string("unexpected character '") + char(c) + "'");
        }
        out->push_back(token);
    }
}

void ReadScriptFile(Script& script, const std::string& path, bool definesOnly, int depth);

// Where a file the script includes or names is: beside the script, else in the first -I folder
// that has it; the name beside the script when none has it (reading it then fails).
std::string FindFile(const Script& script, const std::string& name) {
    std::vector<std::string> places = {script.folder + name};
    for (const std::string& folder : script.includeFolders) places.push_back(folder + "/" + name);
    for (const std::string& place : places) {
        if (std::ifstream(place, std::ios::binary)) return place;
    }
    return places.front();
}

// #include, #define and #pragma lines; anything else of the preprocessor is refused.
void Directive(Script& script, const std::string& line, int lineNo, int depth) {
    std::istringstream words(line.substr(line.find('#') + 1));
    std::string directive;
    words >> directive;
    if (directive == "pragma") return;
    if (directive == "include") {
        std::string target;
        words >> target;
        if (target.size() > 2 && target.front() == '<' && target.back() == '>') return;
        if (target.size() < 3 || target.front() != '"' || target.back() != '"')
            Fail(script, lineNo, "malformed #include");
        if (depth > 8) Fail(script, lineNo, "#include nested too deeply");
        ReadScriptFile(script, FindFile(script, target.substr(1, target.size() - 2)), true,
                       depth + 1);
        return;
    }
    if (directive == "define") {
        std::string name, rest;
        words >> name;
        std::getline(words, rest);
        if (name.empty() || name.find('(') != std::string::npos)
            Fail(script, lineNo, "only object-like #define is supported");
        std::vector<Token> value;
        LexLine(script, rest, lineNo, &value);
        script.macros[name] = value;
        return;
    }
    Fail(script, lineNo, "unsupported preprocessor directive #" + directive);
}

void ReadScriptFile(Script& script, const std::string& path, bool definesOnly, int depth) {
    std::string text;
    if (!ReadBytes(path, &text)) Fail(script, 0, "cannot read " + path);
    std::istringstream lines(StripComments(text));
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); lineNo++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == '#') {
            Directive(script, line, lineNo, depth);
        } else if (definesOnly) {
            Fail(script, lineNo, path + ": an included file may hold preprocessor lines only");
        } else {
            LexLine(script, line, lineNo, &script.tokens);
        }
    }
}

// Replaces names defined by #define with their values (object-like macros, nested).
void ExpandMacros(Script& script) {
    std::vector<Token> out;
    std::vector<Token> pending(script.tokens.rbegin(), script.tokens.rend());
    int expansions = 0;
    while (!pending.empty()) {
        Token token = pending.back();
        pending.pop_back();
        auto macro = token.kind == Token::kName ? script.macros.find(token.text)
                                                 : script.macros.end();
        if (macro == script.macros.end()) {
            out.push_back(token);
            continue;
        }
        if (++expansions > 100000) Fail(script, token.line, "macro expands without end");
        for (auto it = macro->second.rbegin(); it != macro->second.rend(); ++it) {
            Token copy = *it;
            copy.line = token.line;
            pending.push_back(copy);
        }
    }
    script.tokens = out;
}

const Token& Peek(const Script& script) {
    static const Token end;
    return script.next < script.tokens.size() ? script.tokens[script.next] : end;
}

Token Take(Script& script) {
    Token token = Peek(script);
    if (token.kind == Token::kEnd) {
        const int line = script.tokens.empty() ? 0 : script.tokens.back().line;
        Fail(script, line, "unexpected end of script");
    }
    script.next++;
    return token;
}

bool IsPunct(const Token& token, char c) {
    return token.kind == Token::kPunct && token.text[0] == c;
}

bool IsKeyword(const Token& token, const char* word) {
    return token.kind == Token::kName && token.text == word;
}

void Expect(Script& script, char c) {
    const Token token = Take(script);
    if (!IsPunct(token, c)) Fail(script, token.line, std::string("expected '") + c + "'");
}

std::string TakeString(Script& script) {
    const Token token = Take(script);
    if (token.kind != Token::kString) Fail(script, token.line, "expected a string");
    return token.text;
}

long Expression(Script& script);

long Operand(Script& script) {
    const Token token = Take(script);
    if (IsPunct(token, '-')) return -Operand(script);
    if (IsPunct(token, '(')) {
        const long value = Expression(script);
        Expect(script, ')');
        return value;
    }
    if (token.kind == Token::kNumber) return token.number;
    if (token.kind == Token::kName) {
        auto builtin = kBuiltins.find(token.text);
        if (builtin != kBuiltins.end()) return builtin->second;
        Fail(script, token.line, "unknown name " + token.text);
    }
    Fail(script, token.line, "expected a number");
}

long Expression(Script& script) {
    long value = Operand(script);
    for (;;) {
        const Token& next = Peek(script);
        if (IsPunct(next, '|')) {
            Take(script);
            value |= Operand(script);
        } else if (IsPunct(next, '+')) {
            Take(script);
            value += Operand(script);
        } else if (IsPunct(next, '-')) {
            Take(script);
            value -= Operand(script);
        } else {
            return value;
        }
    }
}

// A resource name: a bare name kept as written, or a number written "#104".
std::string ResourceName(Script& script) {
    const Token& token = Peek(script);
    if (token.kind == Token::kName && !kBuiltins.count(token.text)) return Take(script).text;
    const int line = token.line;
    const long number = Expression(script);
    if (number < 1 || number > 0xFFFF) Fail(script, line, "resource number out of range");
    return "#" + std::to_string(number);
}

// text, id, x, y, cx, cy [, style]
Control ParseControl(Script& script, const ControlKind& kind) {
    Control control;
    control.className = kind.className;
    control.text = TakeString(script);
    long* fields[] = {&control.id, &control.x, &control.y, &control.cx, &control.cy};
    for (long* field : fields) {
        Expect(script, ',');
        *field = Expression(script);
    }
    control.style = kind.style;
    if (IsPunct(Peek(script), ',')) {
        Take(script);
        control.style |= Expression(script);
    }
    return control;
}

void ParseDialog(Script& script, const std::string& name, int line) {
    Dialog dialog;
    dialog.name = name;
    long* place[] = {&dialog.x, &dialog.y, &dialog.cx, &dialog.cy};
    for (int i = 0; i < 4; i++) {
        if (i) Expect(script, ',');
        *place[i] = Expression(script);
    }
    long extra = 0;
    for (;;) {
        const Token token = Take(script);
        if (IsKeyword(token, "STYLE")) {
            dialog.style = Expression(script);
        } else if (IsKeyword(token, "CAPTION")) {
            dialog.caption = TakeString(script);
            extra |= 0x00C00000L;  // WS_CAPTION
        } else if (IsKeyword(token, "FONT")) {
            dialog.pointSize = Expression(script);
            Expect(script, ',');
            dialog.fontName = TakeString(script);
            extra |= 0x40L;  // DS_SETFONT
        } else if (IsKeyword(token, "BEGIN")) {
            break;
        } else {
            Fail(script, token.line, "unsupported dialog statement " + token.text);
        }
    }
    dialog.style |= extra;
    for (;;) {
        const Token token = Take(script);
        if (IsKeyword(token, "END")) break;
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControls) {
            if (IsKeyword(token, k.keyword)) kind = &k;
        }
        if (!kind) Fail(script, token.line, "unsupported control " + token.text);
        dialog.controls.push_back(ParseControl(script, *kind));
    }
    for (const Dialog& other : script.dialogs) {
        if (other.name == dialog.name) Fail(script, line, "second dialog " + name);
    }
    script.dialogs.push_back(dialog);
}

void ParseImage(Script& script, const std::string& type, const std::string& name, int line) {
    const std::string file = TakeString(script);
    std::string bytes;
    if (!ReadBytes(FindFile(script, file), &bytes)) Fail(script, line, "cannot read " + file);
    for (const ImageFile& other : script.files) {
        if (other.type == type && other.name == name)
            Fail(script, line, "second " + type + " " + name);
    }
    script.files.push_back({type, name, std::vector<unsigned char>(bytes.begin(), bytes.end())});
}

// The resource type RT_MANIFEST written as its number.
bool IsManifestNumber(const Token& type) {
    return type.kind == Token::kNumber && type.number == 24;
}

// NAME RT_MANIFEST "file": the file must be there; its content is Windows' business.
void ParseManifest(Script& script, int line) {
    const std::string file = TakeString(script);
    std::string bytes;
    if (!ReadBytes(FindFile(script, file), &bytes)) Fail(script, line, "cannot read " + file);
}

// A list of strings and numbers separated by commas: the values of VALUE and FILEVERSION.
void SkipList(Script& script) {
    for (;;) {
        if (Peek(script).kind == Token::kString) Take(script);
        else Expression(script);
        if (!IsPunct(Peek(script), ',')) return;
        Take(script);
    }
}

// BEGIN, then BLOCK "name" with a block of its own and VALUE "key", values ..., then END.
void SkipVersionBlock(Script& script, int depth) {
    const Token begin = Take(script);
    if (!IsKeyword(begin, "BEGIN")) Fail(script, begin.line, "expected BEGIN");
    if (depth > 8) Fail(script, begin.line, "version blocks nested too deeply");
    for (;;) {
        const Token token = Take(script);
        if (IsKeyword(token, "END")) return;
        if (IsKeyword(token, "BLOCK")) {
            TakeString(script);
            SkipVersionBlock(script, depth + 1);
        } else if (IsKeyword(token, "VALUE")) {
            TakeString(script);
            Expect(script, ',');
            SkipList(script);
        } else {
            Fail(script, token.line, "unsupported version block statement " + token.text);
        }
    }
}

// VERSIONINFO: its fixed-information statements, then its blocks; one per script.
void ParseVersionInfo(Script& script, int line) {
    static const char* const statements[] = {"FILEVERSION", "PRODUCTVERSION", "FILEFLAGSMASK",
                                             "FILEFLAGS",   "FILEOS",         "FILETYPE",
                                             "FILESUBTYPE"};
    if (script.versionInfo) Fail(script, line, "second VERSIONINFO");
    script.versionInfo = true;
    while (!IsKeyword(Peek(script), "BEGIN")) {
        const Token token = Take(script);
        bool known = false;
        for (const char* statement : statements) known = known || IsKeyword(token, statement);
        if (!known) Fail(script, token.line, "unsupported VERSIONINFO statement " + token.text);
        SkipList(script);
    }
    SkipVersionBlock(script, 0);
}

void ParseScript(Script& script) {
    while (Peek(script).kind != Token::kEnd) {
        const int line = Peek(script).line;
        const std::string name = ResourceName(script);
        const Token type = Take(script);
        if (IsKeyword(type, "ICON") || IsKeyword(type, "CURSOR")) {
            ParseImage(script, type.text, name, line);
        } else if (IsKeyword(type, "DIALOG")) {
            ParseDialog(script, name, line);
        } else if (IsKeyword(type, "RT_MANIFEST") || IsManifestNumber(type)) {
            ParseManifest(script, line);
        } else if (IsKeyword(type, "VERSIONINFO")) {
            ParseVersionInfo(script, line);
        } else {
            Fail(script, type.line, "unsupported resource type " + type.text);
        }
    }
}

// A C++ string literal; octal escapes for everything outside printable ASCII.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Hex(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value) & 0xFFFFFFFFul);
    return text;
}

void WriteFiles(std::ostream& out, const Script& script) {
    for (size_t f = 0; f < script.files.size(); f++) {
        out << "static const unsigned char RES_data" << f << "[] = {";
        const std::vector<unsigned char>& bytes = script.files[f].bytes;
        for (size_t i = 0; i < bytes.size(); i++) {
            out << (i % 16 ? " " : "\n    ") << int(bytes[i]) << ",";
        }
        out << "\n};\n";
    }
    out << "static const RES_FILE RES_files[] = {\n";
    for (size_t f = 0; f < script.files.size(); f++) {
        out << "    {" << Quote(script.files[f].type) << ", " << Quote(script.files[f].name)
            << ", RES_data" << f << ", sizeof RES_data" << f << "},\n";
    }
    if (script.files.empty()) out << "    {nullptr, nullptr, nullptr, 0},\n";
    out << "};\n\n";
}

void WriteDialogs(std::ostream& out, const Script& script) {
    for (size_t d = 0; d < script.dialogs.size(); d++) {
        out << "static const RES_DIALOGITEM RES_items" << d << "[] = {\n";
        for (const Control& c : script.dialogs[d].controls) {
            out << "    {" << Quote(c.className) << ", " << Quote(c.text) << ", " << c.id << ", "
                << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << Hex(c.style)
                << "},\n";
        }
        if (script.dialogs[d].controls.empty())
            out << "    {nullptr, nullptr, 0, 0, 0, 0, 0, 0},\n";
        out << "};\n";
    }
    out << "static const RES_DIALOG RES_dialogs[] = {\n";
    for (size_t d = 0; d < script.dialogs.size(); d++) {
        const Dialog& g = script.dialogs[d];
        out << "    {" << Quote(g.name) << ", " << Quote(g.caption) << ", " << Quote(g.fontName)
            << ", " << g.pointSize << ", " << g.x << ", " << g.y << ", " << g.cx << ", " << g.cy
            << ", " << Hex(g.style) << ", " << g.controls.size() << ", RES_items" << d << "},\n";
    }
    if (script.dialogs.empty())
        out << "    {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr},\n";
    out << "};\n\n";
}

std::string Output(const Script& script) {
    std::ostringstream out;
    out << "// Made by inimenu-rescomp from " << script.path.substr(script.folder.size())
        << "; changes belong in the script.\n#include \"linux/internal.h\"\n\n";
    WriteFiles(out, script);
    WriteDialogs(out, script);
    out << "static const RES_TABLE RES_table = {RES_files, " << script.files.size()
        << ", RES_dialogs, " << script.dialogs.size() << "};\n\n"
        << "extern \"C\" const RES_TABLE* RES_Table(void) { return &RES_table; }\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    Script script;
    int at = 1;
    for (; at + 1 < argc && std::string(argv[at]) == "-I"; at += 2) {
        script.includeFolders.push_back(argv[at + 1]);
    }
    if (argc - at != 2) {
        std::fprintf(stderr, "usage: inimenu-rescomp [-I FOLDER]... SCRIPT.rc OUTPUT.cpp\n");
        return 2;
    }
    const char* output = argv[at + 1];
    script.path = argv[at];
    const size_t slash = script.path.find_last_of('/');
    script.folder = slash == std::string::npos ? "" : script.path.substr(0, slash + 1);
    ReadScriptFile(script, script.path, false, 0);
    ExpandMacros(script);
    ParseScript(script);

    const std::string text = Output(script);
    std::string previous;
    if (ReadBytes(output, &previous) && previous == text) return 0;  // keeps the build quiet
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "inimenu-rescomp: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
