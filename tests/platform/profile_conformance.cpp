// profile-conformance CORPUS_DIR: answers the reference corpus's queries with
// GetPrivateProfileStringA and compares them with the reference answers.
//
// CORPUS_DIR holds queries.tsv (id, file, section, key, default, size, note), expected.tsv (id,
// return value, buffer between [ and ]) and files/, which is the current directory while the
// queries run. In every field "\\" is a backslash, "\xNN" the byte NN, and a field that is exactly
// "\N" a null pointer. Each answer must have the reference's return value and buffer text, its NUL
// at index return_value, and nothing written past size. Prints "N passed, M failed" and each
// failing id with what it got; exits 0 only when none failed.
//
// Plain C++ over winapi.h and the standard library, so that the same runner builds for Windows.
#include "winapi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Field = std::optional<std::string>;  // nullopt: a null pointer

constexpr size_t kGuard = 64;             // bytes past size that must stay untouched
constexpr unsigned char kFill = 0xA5;     // what the buffer holds before the call

struct Query {
    std::string id;
    Field file, section, key, defaultValue;
    DWORD size = 0;
};

struct Answer {
    DWORD returnValue = 0;
    std::string text;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Field Unescape(const std::string& field) {
    if (field == "\\N") return std::nullopt;
    std::string out;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == '\\') {
            out += '\\';
            i++;
        } else if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x' &&
                   HexDigit(field[i + 2]) >= 0 && HexDigit(field[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3]));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The rows of a tab-separated table without its header line; false when it cannot be read.
bool ReadTable(const std::filesystem::path& path, std::vector<std::vector<std::string>>* rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header || line.empty()) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        if (!line.empty() && line.back() == '\t') fields.push_back("");
        rows->push_back(fields);
    }
    return true;
}

bool ReadQueries(const std::filesystem::path& path, std::vector<Query>* queries) {
    std::vector<std::vector<std::string>> rows;
    if (!ReadTable(path, &rows)) return false;
    for (const auto& row : rows) {
        if (row.size() < 6) {
            std::fprintf(stderr, "queries.tsv: short row %s\n", row.empty() ? "" : row[0].c_str());
            return false;
        }
        Query query;
        query.id = row[0];
        query.file = Unescape(row[1]);
        query.section = Unescape(row[2]);
        query.key = Unescape(row[3]);
        query.defaultValue = Unescape(row[4]);
        query.size = static_cast<DWORD>(std::strtoul(row[5].c_str(), nullptr, 10));
        queries->push_back(query);
    }
    return true;
}

bool ReadAnswers(const std::filesystem::path& path, std::map<std::string, Answer>* answers) {
    std::vector<std::vector<std::string>> rows;
    if (!ReadTable(path, &rows)) return false;
    for (const auto& row : rows) {
        std::string text = row.size() >= 3 ? row[2] : "";
        if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
            std::fprintf(stderr, "expected.tsv: malformed buffer in row %s\n", row[0].c_str());
            return false;
        }
        Answer answer;
        answer.returnValue = static_cast<DWORD>(std::strtoul(row[1].c_str(), nullptr, 10));
        answer.text = Unescape(text.substr(1, text.size() - 2)).value_or("");
        (*answers)[row[0]] = answer;
    }
    return true;
}

const char* Pointer(const Field& field) { return field ? field->c_str() : nullptr; }

// Runs one query; empty when the answer is right, else what was wrong.
std::string Check(const Query& query, const Answer& expected) {
    std::vector<char> buffer(query.size + kGuard, static_cast<char>(kFill));
    DWORD got = GetPrivateProfileStringA(Pointer(query.section), Pointer(query.key),
                                         Pointer(query.defaultValue), buffer.data(), query.size,
                                         Pointer(query.file));
    std::string problems;
    for (size_t i = query.size; i < buffer.size(); i++) {
        if (static_cast<unsigned char>(buffer[i]) != kFill) {
            problems += " wrote past size at index " + std::to_string(i) + ";";
            break;
        }
    }
    std::string text;
    if (query.size > 0) {
        for (size_t i = 0; i < query.size && buffer[i] != '\0'; i++) text += buffer[i];
        if (got >= query.size || buffer[got] != '\0') problems += " no NUL at index return_value;";
    }
    if (got != expected.returnValue || text != expected.text) {
        problems += " got " + std::to_string(got) + " [" + Escape(text) + "], expected " +
                    std::to_string(expected.returnValue) + " [" + Escape(expected.text) + "];";
    }
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile-conformance CORPUS_DIR\n");
        return 2;
    }
    std::filesystem::path corpus = std::filesystem::absolute(argv[1]);
    std::vector<Query> queries;
    std::map<std::string, Answer> answers;
    if (!ReadQueries(corpus / "queries.tsv", &queries) ||
        !ReadAnswers(corpus / "expected.tsv", &answers)) {
        std::fprintf(stderr, "profile-conformance: cannot read the corpus in %s\n", argv[1]);
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(corpus / "files", error);
    if (error) {
        std::fprintf(stderr, "profile-conformance: cannot enter %s/files\n", argv[1]);
        return 2;
    }
    if (GetACP() != 1252) {
        std::printf("note: the ANSI code page is %u; the corpus was recorded with 1252\n",
                    GetACP());
    }
    int passed = 0;
    std::vector<std::string> failures;
    for (const Query& query : queries) {
        auto expected = answers.find(query.id);
        std::string problems = expected == answers.end() ? " no reference answer;"
                                                         : Check(query, expected->second);
        if (problems.empty()) passed++;
        else failures.push_back(query.id + ":" + problems);
    }
    std::printf("%d passed, %lu failed\n", passed, static_cast<unsigned long>(failures.size()));
    for (const std::string& failure : failures) std::printf("%s\n", failure.c_str());
    return failures.empty() && passed > 0 ? 0 : 1;
}
