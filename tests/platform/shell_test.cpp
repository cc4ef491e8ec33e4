// ShellExecuteA on the real desktop: programs and scripts started in a temporary folder (a file
// they write proves the start and holds the arguments they got), documents, folders and URLs
// handed to a fake xdg-open, the Win32 result codes, and reaping.
#include "address.h"
#include "winapi.h"

#include "support/scripted_desktop.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The mode is set by an explicit chmod after writing, so the umask cannot take bits from it. The
// returned path is what the tests later compare with the script's $0.
std::string WriteExecutable(const TempDir& dir, const std::string& name, const std::string& text,
                            mode_t mode = 0755) {
    std::string path = dir.write(name, text);
    chmod(path.c_str(), mode);
    return path;
}

// A script that writes its $0, its working folder and its arguments, each ended by a zero byte, to
// `record` (through a rename, so the file appears whole).
std::string RecorderScript(const std::string& record) {
    // The shell's printf reuses its one '%s\0' format for each argument, so a start in /w with
    // "one" and "two three" gives $0, /w, one and "two three", each followed by a zero byte. That
    // keeps blanks, newlines and empty arguments distinguishable. The record path stands inside
    // single quotes and so must not hold one itself. /bin/mv is named in full, so the script does
    // not need it on PATH.
    return "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$(pwd -P)\" \"$@\" > '" + record +
           ".tmp' && /bin/mv '" + record + ".tmp' '" + record + "'\n";
}

// Waits for a file that a started child writes; gives up after a generous while (never the
// measure of a test: only a guard against hanging).
bool WaitForFile(const std::string& path) {
    // 2000 rounds of 5 ms make at least 10 seconds before giving up.
    for (int i = 0; i < 2000; i++) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The zero byte is a terminator, not a separator: "a\0\0x\0" gives "a", "" and "x", with the empty
// argument kept and no extra field after the last zero.
std::vector<std::string> SplitRecord(const std::string& bytes) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        // Text without a closing zero still counts as a field; start then passes the size and the
        // loop ends.
        if (end == std::string::npos) end = bytes.size();
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// ShellExecuteA returns an HINSTANCE only in form: a value above 32 means success, anything else
// is an error code. As an integer it can be compared with 32 and with the SE_ERR_ constants.
INT_PTR Launch(const char* file, const char* parameters = nullptr, const char* directory = nullptr,
               const char* verb = "open") {
    return reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, verb, file, parameters, directory, SW_SHOWNORMAL));
}

// The processes whose parent is this one, with their states ('Z' for a zombie).
std::vector<char> ChildStates() {
    std::vector<char> states;
    DIR* proc = opendir("/proc");
    if (!proc) return states;
    std::string self = std::to_string(getpid());
    while (dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        // A process may end between the listing and the read (the read then fails with ESRCH,
        // which a stream would throw for): read with plain calls and take a failure as gone.
        std::string stat;
        if (FILE* f = std::fopen((std::string("/proc/") + entry->d_name + "/stat").c_str(), "r")) {
            char buffer[1024];
            size_t got = std::fread(buffer, 1, sizeof buffer, f);
            if (!std::ferror(f)) stat.assign(buffer, got);
            std::fclose(f);
        }
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            std::to_string(parent) == self)
            states.push_back(state);
    }
    closedir(proc);
    return states;
}

// Every test works in a folder of its own, which is also the current directory.
class ShellTest : public ::testing::Test {
protected:
    // The order of these members matters: cd and record are built from dir, and in destruction cd
    // goes first, while the folder still exists.
    TempDir dir;
    ChangeDir cd{dir.path()};
    std::string record = dir.file("record");

    // Returns $0, the working folder and then the arguments. A record left by an earlier start
    // would satisfy the wait at once, so a test that launches repeatedly must remove the file
    // before each launch. A timeout is reported but does not stop the test, so callers that index
    // the result check its size or use at().
    std::vector<std::string> Recorded() {
        EXPECT_TRUE(WaitForFile(record)) << "the child never wrote " << record;
        return SplitRecord(ReadWholeFile(record));
    }
    // A fake xdg-open first on PATH that records what it was asked to open.
    std::string FakeXdgOpen() {
        // The result is the folder, ready to be put on PATH, not the script inside it.
        std::string bin = dir.file("bin");
        WriteExecutable(dir, "bin/xdg-open", RecorderScript(record));
        return bin;
    }
};

// A row pairs a raw parameter string with the arguments alone, without $0 and the folder.
// Backslashes count only before a quote: in a\\\"b the first two become one and the third makes
// the quote literal, giving a\"b. In a"b"" c d the doubled quote inside the quoted part yields a
// literal quote and the quoting goes on, so the whole is one argument, ab" c d.
struct SplitCase {
    const char* parameters;
    std::vector<std::string> expected;
};

// The documented examples of the C runtime's command-line parsing, and the edges around them.
const SplitCase kSplitCases[] = {
    {nullptr, {}},
    {"", {}},
    {" \t  ", {}},
    {"\"a b c\" d e", {"a b c", "d", "e"}},
    {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
    {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
    {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
    {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
    {"a\"b\"\" c d", {"ab\" c d"}},
    {"\"\" x\t\ty  ", {"", "x", "y"}},
    {"\"never closed  arg", {"never closed  arg"}},
    {"trailing\\\\ back\\slash", {"trailing\\\\", "back\\slash"}},
    {"\"C:\\Program Files\\app\\\" next", {"C:\\Program Files\\app\" next"}},
    {"\"C:\\Program Files\\app\\\\\" next", {"C:\\Program Files\\app\\", "next"}},
    {"\"/tmp/a folder/read me.txt\"", {"/tmp/a folder/read me.txt"}},
    {"; touch pwned $(touch pwned) `touch pwned` & | > pwned '*' ~ $HOME",
     {";", "touch", "pwned", "$(touch", "pwned)", "`touch", "pwned`", "&", "|", ">", "pwned",
      "'*'", "~", "$HOME"}},
};

// Runs one recorder script with every row of the table. The script is named relative to the
// current directory, while $0 must come back as its full path.
TEST_F(ShellTest, ParametersArriveSplitByWindowsRules) {
    std::string script = WriteExecutable(dir, "recorder.sh", RecorderScript(record));
    for (const SplitCase& row : kSplitCases) {
        SCOPED_TRACE(row.parameters ? row.parameters : "(null)");
        fs::remove(record);
        ASSERT_GT(Launch("recorder.sh", row.parameters), 32);
        std::vector<std::string> got = Recorded();
        // Without these two fields, begin() + 2 below would run past the end of the vector.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], script);
        EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), row.expected);
    }
    // The last row of the table carries "touch pwned" in several shell forms; had a shell
    // interpreted any of them, the file would be in the current directory.
    EXPECT_FALSE(fs::exists(dir.file("pwned"))) << "a shell ran the parameters";
}

// Each name is a real file in the folder, so it must be taken literally. For back\slash.sh this
// means that the existing file wins over reading the backslash as a folder separator.
TEST_F(ShellTest, NamesWithShellCharactersStartThatFile) {
    const char* names[] = {"a b.sh",       "semi;colon.sh", "$(touch pwned).sh", "amp&pipe|.sh",
                           "back\\slash.sh", "quo\"te'.sh",  "`touch pwned`.sh",  "-dash.sh"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string script = WriteExecutable(dir, name, RecorderScript(record));
        fs::remove(record);
        ASSERT_GT(Launch(name, "one \"two three\""), 32);
        // Comparing the whole record also shows that no part of the name leaked into the
        // arguments.
        EXPECT_EQ(Recorded(), (std::vector<std::string>{script, dir.path(), "one", "two three"}));
    }
    EXPECT_FALSE(fs::exists(dir.file("pwned"))) << "a shell ran the file name";
}

TEST_F(ShellTest, WindowsPathsAndFoldersResolve) {
    fs::create_directories(dir.file("Sub Dir"));
    std::string script = WriteExecutable(dir, "Sub Dir/Tool.sh", RecorderScript(record));
    std::string work = dir.file("work");
    fs::create_directories(work);
    // The rows cover backslashes, a leading ".\", a different letter case, a file found through
    // the directory argument, and a full path with a relative directory. All of them must reach
    // the same script under its name as it stands on disk; only the working folder differs.
    struct Row {
        const char* file;
        const char* directory;
        std::string folder;  // where the program runs
    } rows[] = {
        {"Sub Dir\\Tool.sh", nullptr, dir.path()},
        {".\\Sub Dir\\Tool.sh", nullptr, dir.path()},
        {"sub dir\\TOOL.SH", nullptr, dir.path()},
        {"Tool.sh", "Sub Dir", dir.file("Sub Dir")},
        {script.c_str(), "work", work},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        fs::remove(record);
        ASSERT_GT(Launch(row.file, nullptr, row.directory), 32);
        EXPECT_EQ(Recorded(), (std::vector<std::string>{script, row.folder}));
    }
}

// Uses a compiled program instead of a script, so the proof is the files it creates: relative
// names must land in work, and the quoted name must stay one file.
TEST_F(ShellTest, ElfProgramRunsInTheGivenFolder) {
    std::string work = dir.file("work");
    fs::create_directories(work);
    ASSERT_GT(Launch("/usr/bin/touch", "\"made by touch\" second", "work"), 32);
    EXPECT_TRUE(WaitForFile(work + "/made by touch"));
    EXPECT_TRUE(WaitForFile(work + "/second"));
    // Checked after both waits, when touch has already created its "second" in the right place.
    EXPECT_FALSE(fs::exists(dir.file("second")));
}

// As on a FAT stick, which keeps no execute permissions: a script starts through the interpreter
// of its "#!" line (with the line's one argument), an ELF program through the loader it names.
TEST_F(ShellTest, WithoutExecuteBitThroughInterpreterOrLoader) {
    std::string script = WriteExecutable(dir, "plain.sh", RecorderScript(record), 0644);
    ASSERT_GT(Launch("plain.sh", "a \"b c\""), 32);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{script, dir.path(), "a", "b c"}));

    fs::remove(record);
    WriteExecutable(dir, "argument.sh",
                    "#!/bin/sh -e \nprintf '%s\\0' \"$-\" \"$1\" > '" + record + ".tmp' && /bin/mv '" +
                        record + ".tmp' '" + record + "'\n",
                    0644);
    ASSERT_GT(Launch("argument.sh", "x"), 32);
    std::vector<std::string> got = Recorded();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find('e'), std::string::npos) << "flags " << got[0];
    EXPECT_EQ(got[1], "x");

    std::string copy = dir.file("touch-copy");
    fs::copy_file("/usr/bin/touch", copy);
    chmod(copy.c_str(), 0644);
    ASSERT_GT(Launch("touch-copy", "\"made by the loader\""), 32);
    EXPECT_TRUE(WaitForFile(dir.file("made by the loader")));
}

TEST_F(ShellTest, ProgramFoundOnPath) {
    std::string bin = dir.file("bin");
    std::string script = WriteExecutable(dir, "bin/tool-on-path", RecorderScript(record));
    // The system folders stay on PATH behind bin because the last launch needs to find touch
    // there.
    ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    ASSERT_GT(Launch("tool-on-path", "x"), 32);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{script, dir.path(), "x"}));
    // A name with a folder part is not looked for on PATH.
    EXPECT_EQ(Launch(".\\tool-on-path"), SE_ERR_FNF);
    // A system program by its bare name.
    ASSERT_GT(Launch("touch", "from-path"), 32);
    EXPECT_TRUE(WaitForFile(dir.file("from-path")));
}

TEST_F(ShellTest, FailuresGiveWin32Codes) {
    fs::create_directories(dir.file("sub"));
    WriteExecutable(dir, "noexec.sh", "#!/bin/sh\ntouch ran\n", 0644);
    WriteExecutable(dir, "broken", "\x7f" "ELF garbage that is no program", 0755);
    WriteExecutable(dir, "broken-noexec", "\x7f" "ELF garbage that is no program", 0644);
    WriteExecutable(dir, "nothing.sh", "#!\n", 0644);
    WriteExecutable(dir, "nointerpreter.sh", "#!/nonexistent/sh\ntouch ran\n", 0755);
    ScopedEnv path("PATH", dir.file("emptybin"));  // no xdg-open either
    struct Row {
        const char* file;
        const char* directory;
        INT_PTR expected;
    } rows[] = {
        {nullptr, nullptr, SE_ERR_FNF},
        {"", nullptr, SE_ERR_FNF},
        {"missing.exe", nullptr, SE_ERR_FNF},
        {"sub\\missing.exe", nullptr, SE_ERR_FNF},
        {"nofolder\\prog.exe", nullptr, SE_ERR_PNF},
        {"noexec.sh\\prog.exe", nullptr, SE_ERR_PNF},
        {"noexec.sh", "nofolder", SE_ERR_PNF},
        {"broken", nullptr, SE_ERR_ACCESSDENIED},
        {"broken-noexec", nullptr, SE_ERR_ACCESSDENIED},  // no loader to be found in it
        {"nothing.sh", nullptr, SE_ERR_ACCESSDENIED},     // no interpreter named
        {"nointerpreter.sh", nullptr, SE_ERR_FNF},
        {"sub", nullptr, SE_ERR_NOASSOC},  // a folder, and no xdg-open to show it
        {"http://example.com/", nullptr, SE_ERR_NOASSOC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file ? row.file : "(null)");
        EXPECT_EQ(Launch(row.file, nullptr, row.directory), row.expected);
    }
    EXPECT_FALSE(fs::exists(dir.file("ran")));
}

// The script is startable throughout, so a refusal can come only from the verb. "open" is accepted
// in any letter case, and a null verb means the same.
TEST_F(ShellTest, OnlyTheOpenVerb) {
    std::string script = WriteExecutable(dir, "recorder.sh", RecorderScript(record));
    for (const char* verb : {"print", "edit", "runas", "explore"}) {
        SCOPED_TRACE(verb);
        EXPECT_EQ(Launch("recorder.sh", nullptr, nullptr, verb), SE_ERR_NOASSOC);
    }
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile in this loop.
    for (const char* verb : {"OPEN", "Open", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(verb ? verb : "(null)");
        fs::remove(record);
        ASSERT_GT(Launch("recorder.sh", nullptr, nullptr, verb), 32);
        // at() throws on an empty record, which fails the test instead of reading out of bounds.
        EXPECT_EQ(Recorded().at(0), script);
    }
}

TEST_F(ShellTest, DocumentsFoldersAndUrlsGoToXdgOpen) {
    ScopedEnv path("PATH", FakeXdgOpen() + ":/usr/bin:/bin");
    std::string opener = dir.file("bin/xdg-open");
    dir.write("Read Me.txt", "text");
    dir.write("-dash.txt", "text");
    WriteExecutable(dir, "plain-exec.txt", "echo not a program\n");  // execute bit, no "#!"
    WriteExecutable(dir, "setup.exe", "MZ\x90", 0755);
    fs::create_directories(dir.file("Folder"));
    struct Row {
        const char* file;
        std::string expected;
    } rows[] = {
        {"Read Me.txt", dir.file("Read Me.txt")},
        {"read me.TXT", dir.file("Read Me.txt")},
        {"-dash.txt", dir.file("-dash.txt")},
        {"plain-exec.txt", dir.file("plain-exec.txt")},
        {"setup.exe", dir.file("setup.exe")},
        {"Folder", dir.file("Folder")},
        {dir.path().c_str(), dir.path()},
        {"https://example.com/a b?q=$(touch pwned)&x=|",
         "https://example.com/a b?q=$(touch pwned)&x=|"},
        // Every address, not only those with "//", in UTF-8; an ANSI file name found in UTF-8.
        {"mailto:support@example.com?subject=Caf\xE9", "mailto:support@example.com?subject=Café"},
        {"ms-settings:display", "ms-settings:display"},
        {".\\\xDC" "bersicht.pdf", dir.file("Übersicht.pdf")},
    };
    dir.write("Übersicht.pdf", "%PDF");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        fs::remove(record);
        // Parameters are for programs: a document is opened without them.
        ASSERT_GT(Launch(row.file, "ignored \"parameters\""), 32);
        EXPECT_EQ(Recorded(), (std::vector<std::string>{opener, dir.path(), row.expected}));
    }
    EXPECT_FALSE(fs::exists(dir.file("pwned")));
}

// One rule, which the checker follows too: a scheme of two characters or more, the first a
// letter, then a colon. A drive letter is not a scheme.
TEST(ShellAddress, SchemesAreAddressesAndDrivesAreNot) {
    const struct {
        const char* text;
        bool address;
    } rows[] = {
        {"http://example.com", true}, {"mailto:a@example.com", true}, {"ms-settings:", true},
        {"svn+ssh://host/x", true},  {"x-1.2:y", true},              {"C:\\setup.exe", false},
        {"c:setup.exe", false},      {"1ab:x", false},               {"ab", false},
        {".\\http:x", false},      {"", false},                    {"h\xE9:x", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IsAddress(row.text, std::strlen(row.text)), row.address);
    }
}

// A parameter that names an existing file as a Windows path (the recovery's "<folder>.\<name>")
// reaches the program as the native path; other parameters in UTF-8.
TEST_F(ShellTest, ParametersReachTheProgramNativeAndInUtf8) {
    std::string script = WriteExecutable(dir, "recorder.sh", RecorderScript(record));
    dir.write("Données/lisez-moi.txt", "x");
    char folder[512];
    ASSERT_GT(GetCurrentDirectoryA(sizeof folder, folder), 0u);
    std::string parameters = std::string(folder) + ".\\Donn\xE9" "es\\lisez-moi.txt caf\xE9 a\\b";
    ASSERT_GT(Launch("recorder.sh", parameters.c_str()), 32);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{script, dir.path(),
                                                    dir.file("Données/lisez-moi.txt"), "café",
                                                    "a\\b"}));
}

// The script looks up its own descriptor 57 under /proc/$$ and records "open" or "closed",
// followed by the variable's value. The $x in that value must arrive unexpanded.
TEST_F(ShellTest, ChildGetsTheEnvironmentButNoDescriptors) {
    int file = open(dir.file("held-open").c_str(), O_WRONLY | O_CREAT, 0644);  // inheritable
    ASSERT_GE(file, 0);
    // A fixed number lets the script know which descriptor to look for, and dup2 leaves the copy
    // without the close-on-exec flag, so it would survive a plain fork and exec.
    ASSERT_EQ(dup2(file, 57), 57);
    ScopedEnv variable("INIMENU_SHELL_TEST", "a b $x");
    WriteExecutable(dir, "probe.sh",
                    "#!/bin/sh\nif [ -e /proc/$$/fd/57 ]; then fd=open; else fd=closed; fi\n"
                    "printf '%s\\0' \"$fd\" \"$INIMENU_SHELL_TEST\" > '" + record + ".tmp' && "
                    "/bin/mv '" + record + ".tmp' '" + record + "'\n");
    ASSERT_GT(Launch("probe.sh"), 32);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"closed", "a b $x"}));
    close(57);
    close(file);
}

// The script gives up after 1000 sleeps of 0.01 s, so it ends even if the test stops early. Had
// ShellExecuteA waited, that limit would have run out and "done" would already exist at the first
// check.
TEST_F(ShellTest, NeverWaitsForTheChild) {
    // The child waits for a file that the test writes only after ShellExecuteA has returned.
    WriteExecutable(dir, "waiter.sh",
                    "#!/bin/sh\ni=0\nwhile [ ! -e release ] && [ $i -lt 1000 ]; do sleep 0.01; "
                    "i=$((i+1)); done\n/bin/touch done\n");
    ASSERT_GT(Launch("waiter.sh"), 32);
    EXPECT_FALSE(fs::exists(dir.file("done")));
    dir.write("release", "");
    EXPECT_TRUE(WaitForFile(dir.file("done")));
}

TEST_F(ShellTest, EndedChildrenAreReaped) {
    WriteExecutable(dir, "quick.sh", "#!/bin/sh\nexit 0\n");
    // The children are started without waiting for any, so several can be running or already ended
    // at the same time.
    for (int i = 0; i < 25; i++) ASSERT_GT(Launch("quick.sh"), 32);
    // Wait until every child has ended (a zombie until reaped), then let ShellExecuteA reap.
    for (int i = 0; i < 2000; i++) {
        std::vector<char> states = ChildStates();
        // An empty list passes too, which is right: earlier launches may already have reaped
        // everything.
        if (std::all_of(states.begin(), states.end(), [](char s) { return s == 'Z'; })) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A refused verb starts nothing, so this call can reap without adding a child of its own that
    // would spoil the count.
    EXPECT_EQ(Launch("quick.sh", nullptr, nullptr, "print"), SE_ERR_NOASSOC);
    EXPECT_TRUE(ChildStates().empty()) << ChildStates().size() << " children left";
}

// With a ScriptedDesktop in place, the call must reach it with its arguments unchanged and return
// its prepared result.
TEST_F(ShellTest, GoesThroughTheDesktopInUse) {
    WriteExecutable(dir, "recorder.sh", RecorderScript(record));
    ScriptedDesktop desktop;
    desktop.launchResults.push_back(SE_ERR_FNF);
    // The folder "d" does not exist, for which the real desktop answers SE_ERR_PNF, so SE_ERR_FNF
    // shows that the scripted result was used.
    EXPECT_EQ(Launch("recorder.sh", "p", "d"), SE_ERR_FNF);
    // Must stop the test on failure, since the lines below index the first launch.
    ASSERT_EQ(desktop.launches.size(), 1u);
    EXPECT_EQ(desktop.launches[0].verb, "open");
    EXPECT_EQ(desktop.launches[0].file, "recorder.sh");
    EXPECT_EQ(desktop.launches[0].parameters, "p");
    EXPECT_EQ(desktop.launches[0].directory, "d");
    EXPECT_EQ(desktop.launches[0].showCommand, SW_SHOWNORMAL);
}

}  // namespace
