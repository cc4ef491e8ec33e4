// inimenu-md2man VERSION IN.md OUT.1: turns one of the manual pages kept as Markdown in docs/ into
// a man page. It knows the few forms those pages use: a first heading "# name(section)", "##"
// section headings, paragraphs, code blocks indented by four spaces, "- " lists (continued by
// lines indented by two spaces), tables of two or more columns, and `code`, **bold**, *emphasis*
// and [links](target) inside a line. Exit status 0, or 1 when a file cannot be read or written or
// the first heading is not of the form "# name(section)".
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Text for roff: backslashes escaped, hyphens in code written as minus signs (so that options can
// be copied), the inline marks turned into font changes, and links reduced to their text.
std::string Inline(const std::string& text) {
    std::string out;
    bool code = false, bold = false, emphasis = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const size_t middle = c == '[' && !code ? text.find("](", i) : std::string::npos;
        const size_t end = middle != std::string::npos ? text.find(')', middle) : std::string::npos;
        if (end != std::string::npos) {
            out += Inline(text.substr(i + 1, middle - i - 1));
            i = end;
        } else if (c == '`') {
            code = !code;
            out += code ? "\\fB" : "\\fR";
        } else if (code) {
            out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
        } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            bold = !bold;
            out += bold ? "\\fB" : "\\fR";
            ++i;
        } else if (c == '*' && (emphasis || (i + 1 < text.size() && text[i + 1] != ' '))) {
            emphasis = !emphasis;
            out += emphasis ? "\\fI" : "\\fR";
        } else if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    if (code || bold || emphasis) out += "\\fR";
    return out;
}

// A line of roff text: a leading dot or apostrophe would be read as a request.
std::string TextLine(const std::string& text) {
    std::string line = Inline(text);
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
    return line;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string inner = Trim(row);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    std::string cell;
    bool code = false;
    for (char c : inner) {
        if (c == '`') code = !code;
        if (c == '|' && !code) {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(Trim(cell));
    return cells;
}

bool IsTableRule(const std::string& line) {
    return line.find_first_not_of("|-: ") == std::string::npos &&
           line.find('-') != std::string::npos;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Converter {
    std::vector<std::string> lines;
    size_t at = 0;
    std::ostringstream out;

    bool More() const { return at < lines.size(); }
    const std::string& Line() const { return lines[at]; }

    // The NAME line is plain "name \- what it is", as whatis and apropos read it.
    void NameLine() {
        std::string text;
        for (char c : Trim(Line())) {
            if (c != '`') text += c;
        }
        const size_t dash = text.find(" - ");
        if (dash != std::string::npos) text.replace(dash, 3, " \\- ");
        out << text << "\n";
        ++at;
    }

    void Paragraph() {
        out << ".PP\n";
        while (More() && !Trim(Line()).empty() && Line().rfind("#", 0) != 0 &&
               Line().rfind("- ", 0) != 0 && Line().rfind("    ", 0) != 0 &&
               Line().rfind("|", 0) != 0) {
            out << TextLine(Trim(Line())) << "\n";
            ++at;
        }
    }

    void CodeBlock() {
        out << ".PP\n.RS 4\n.nf\n";
        while (More() &&
               (Line().rfind("    ", 0) == 0 || (Trim(Line()).empty() && at + 1 < lines.size() &&
                                                 lines[at + 1].rfind("    ", 0) == 0))) {
            std::string text = Line().size() > 4 ? Line().substr(4) : "";
            std::string line;
            for (char c : text) line += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
            if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
            out << line << "\n";
            ++at;
        }
        out << ".fi\n.RE\n";
    }

    void List() {
        while (More() && Line().rfind("- ", 0) == 0) {
            out << ".IP \\(bu 2\n" << TextLine(Line().substr(2)) << "\n";
            ++at;
            while (More() && Line().rfind("  ", 0) == 0 && !Trim(Line()).empty()) {
                out << TextLine(Trim(Line())) << "\n";
                ++at;
            }
        }
    }

    // A table as a list of tagged paragraphs: the first cell is the tag, the others follow it.
    void Table() {
        ++at;  // the header row names the columns; the rows say enough on their own
        if (More() && IsTableRule(Line())) ++at;
        while (More() && Line().rfind("|", 0) == 0) {
            std::vector<std::string> cells = Cells(Line());
            out << ".TP\n" << TextLine(cells[0]) << "\n";
            std::string rest;
            for (size_t i = 1; i < cells.size(); ++i) rest += (i > 1 ? "; " : "") + cells[i];
            out << TextLine(rest) << "\n";
            ++at;
        }
    }

    bool Convert(const std::string& version) {
        if (lines.empty() || lines[0].rfind("# ", 0) != 0) return false;
        const std::string title = Trim(lines[0].substr(2));
        const size_t open = title.find('('), close = title.find(')');
        if (open == std::string::npos || close != title.size() - 1 || open == 0) return false;
        out << ".TH " << Upper(title.substr(0, open)) << " "
            << title.substr(open + 1, close - open - 1) << " \"\" \"inimenu " << version
            << "\" \"inimenu manual\"\n";
        at = 1;
        while (More()) {
            const std::string& line = Line();
            if (Trim(line).empty()) {
                ++at;
            } else if (line.rfind("## ", 0) == 0) {
                const std::string section = Upper(Trim(line.substr(3)));
                out << ".SH " << section << "\n";
                ++at;
                while (More() && Trim(Line()).empty()) ++at;
                if (section == "NAME" && More()) NameLine();
            } else if (line.rfind("### ", 0) == 0) {
                out << ".SS " << Inline(Trim(line.substr(4))) << "\n";
                ++at;
            } else if (line.rfind("    ", 0) == 0) {
                CodeBlock();
            } else if (line.rfind("- ", 0) == 0) {
                List();
            } else if (line.rfind("|", 0) == 0) {
                Table();
            } else {
                Paragraph();
            }
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: inimenu-md2man VERSION IN.md OUT.1\n");
        return 1;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "inimenu-md2man: cannot read %s\n", argv[2]);
        return 1;
    }
    Converter converter;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        converter.lines.push_back(line);
    }
    if (!converter.Convert(argv[1])) {
        std::fprintf(stderr, "inimenu-md2man: %s does not start with \"# name(section)\"\n",
                     argv[2]);
        return 1;
    }
    std::ofstream file(argv[3], std::ios::binary);
    file << converter.out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "inimenu-md2man: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
