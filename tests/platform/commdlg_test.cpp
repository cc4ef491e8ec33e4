// GetOpenFileNameA and GetSaveFileNameA: the checks of the record, the owner kept disabled, and the
// real desktop's dialog run through a fake zenity or kdialog first on PATH, which records the
// arguments it got and answers with a chosen path or an exit status.
#include "winapi.h"

#include "linux/desktop.h"
#include "linux/init.h"
#include "linux/testing.h"
#include "support/scripted_desktop.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Cuts at zero bytes and relies on each field being closed by one, as the fake script's printf
// '%s\0' does after each argument. "a\0\0b\0" gives "a", "" and "b": an empty argument stays a
// field of its own, so the tests compare the exact argument list.
std::vector<std::string> SplitRecord(const std::string& bytes) {
    std::vector<std::string> fields;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// A folder of its own as the current directory, and a bin folder that is all of PATH: the fake
// dialog programs written there are the only ones found.
class CommdlgTest : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom, and cd, bin and path
    // use the ones above them. They are destroyed in reverse, so the folder goes last, after PATH
    // and the current directory are dealt with.
    TempDir dir;
    ChangeDir cd{dir.path()};
    std::string bin = dir.file("bin");
    ScopedEnv path{"PATH", bin};
    char file[256] = "";
    char fileTitle[256] = "";
    OPENFILENAMEA ofn{};

    void SetUp() override {
        fs::create_directories(bin);
        // RecordChecks pins down the accepted sizes: 76 and sizeof the record pass, 0 and 88 are
        // refused with CDERR_STRUCTSIZE.
        ofn.lStructSize = 76;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = fileTitle;
        ofn.nMaxFileTitle = sizeof fileTitle;
        // Filter pairs are counted from 1, so this selects the first pair;
        // FilterPairsAndTheSelectedOneFirst sets 2 to get the second.
        ofn.nFilterIndex = 1;
    }
    // A fake dialog program: on its n-th run it records its arguments, prints the n-th of `answers`
    // and a line feed as zenity does (nothing past their end or for an empty one) and exits with
    // `status`.
    void FakeDialog(const char* name, const std::vector<std::string>& answers, int status = 0) {
        std::string lines;
        // One answer per line lets the script fetch the n-th with sed. An empty answer is still a
        // line and holds its place, so {"", "x"} prints nothing on the first run and "x" on the
        // second.
        for (const std::string& answer : answers) lines += answer + "\n";
        dir.write("answers", lines);
        // Starts the count again, so that a test calling FakeDialog in a loop gets the first
        // answer in each round and DialogRuns counts from the latest call.
        fs::remove(dir.file("runs"));
        std::string runs = "'" + dir.file("runs") + "'";
        // The script names /bin/cat and /bin/sed in full because PATH holds nothing but the test's
        // bin folder; the other commands are the shell's own. Without a runs file, cat fails, echo
        // gives 0 and n becomes 1. The args file is written anew on each run, so it tells of the
        // last run alone. The answer is printed before the exit, even when the status says
        // failure.
        std::string script = "#!/bin/sh\n"
                             "n=$(( $(/bin/cat " + runs + " 2>/dev/null || echo 0) + 1 ))\n"
                             "echo $n > " + runs + "\n"
                             "printf '%s\\0' \"$@\" > '" + dir.file("args") + "'\n"
                             "answer=$(/bin/sed -n \"${n}p\" '" + dir.file("answers") + "')\n"
                             "[ -n \"$answer\" ] && printf '%s\\n' \"$answer\"\n"
                             "exit " + std::to_string(status) + "\n";
        std::string program = dir.write(std::string("bin/") + name, script);
        // Without the execute permission the program could not be started from PATH.
        chmod(program.c_str(), 0755);
    }
    // atoi stops at the line feed that echo writes after the number, and an empty text gives 0.
    int DialogRuns() { return std::atoi(ReadWholeFile(dir.file("runs")).c_str()); }
    // The arguments of the latest run, without the program's own name: the script records "$@",
    // which leaves out $0.
    std::vector<std::string> DialogArguments() {
        return SplitRecord(ReadWholeFile(dir.file("args")));
    }
};

// The parameters of the program's recovery dialog: open an .exe, the file name box "*.exe".
void RecoveryDialog(OPENFILENAMEA* ofn) {
    // The initializer fills the rest of the array with zeros, so the list reads as the description
    // "*.exe" followed by an empty pattern string. It is static because the record keeps the
    // pointer after this function has returned.
    static const char filter[256] = "*.exe";
    ofn->lpstrFilter = filter;
    // Writes through the record, so lpstrFile must already point to a buffer with room for six
    // bytes; SetUp has set it to `file`.
    std::strcpy(ofn->lpstrFile, "*.exe");
    ofn->lpstrTitle = "Choose a program";
    ofn->Flags = 0x180C;
    ofn->lpstrDefExt = "EXE";
}

TEST_F(CommdlgTest, OpenDialogThroughZenity) {
    // The chosen program exists and has no extension, as is usual on Linux, which is the case
    // where adding the default "EXE" would name a different file.
    std::string program = dir.write("tools/viewer", "#!/bin/sh\n");
    FakeDialog("zenity", {program});
    RecoveryDialog(&ofn);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    // The name box's "*.exe" lists programs first, whatever their letters' case, as Windows
    // does; the filter's own entry says the same ("*.exe" with an empty pattern string); and
    // every file comes next, for a Linux program.
    EXPECT_EQ(DialogArguments(), (std::vector<std::string>{"--file-selection",
                                                           "--title=Choose a program",
                                                           "--file-filter=*.exe | *.[eE][xX][eE]",
                                                           "--file-filter=All files | *"}));
    // The file exists as chosen, so no ".EXE" is added.
    EXPECT_STREQ(file, program.c_str());
    EXPECT_STREQ(fileTitle, "viewer");
    // nFileOffset is the index of the name within the path: "viewer" has six letters, so it starts
    // six before the end.
    EXPECT_EQ(ofn.nFileOffset, program.size() - 6);
    // A name without an extension leaves nFileExtension at the closing zero, whose index is the
    // length of the path.
    EXPECT_EQ(ofn.nFileExtension, program.size());
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The file was chosen in the folder tools, yet the current directory must still be the test's
    // own.
    EXPECT_EQ(fs::current_path(), dir.path());
}

TEST_F(CommdlgTest, SaveDialogThroughZenity) {
    FakeDialog("zenity", {dir.file("saved")});
    // The written \0 and the one the compiler adds give "*.log" followed by an empty string: a
    // description without patterns, for which the description itself serves as the pattern.
    static const char filter[] = "*.log\0";
    // The start name has a leading backslash, which reaches zenity as a slash in --filename=/enu.
    std::strcpy(file, "\\enu");
    ofn.lpstrFilter = filter;
    ofn.lpstrTitle = "Save log file";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = "log";
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(DialogArguments(),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                        "--title=Save log file", "--filename=/enu",
                                        "--file-filter=*.log | *.[lL][oO][gG]",
                                        "--file-filter=All files | *"}));
    // The dialog answers "saved"; the default extension makes it "saved.log". Path, extension
    // index and title must all describe the extended name, not the one the dialog printed.
    std::string expected = dir.file("saved.log");
    EXPECT_STREQ(file, expected.c_str());
    // The index of the first letter after the dot: "log" takes the last three characters.
    EXPECT_EQ(ofn.nFileExtension, expected.size() - 3);
    EXPECT_STREQ(fileTitle, "saved.log");
}

TEST_F(CommdlgTest, StartNameAndFolder) {
    fs::create_directories(dir.file("Logs"));
    // A start name with a wildcard is a pattern and not a name, so it is not passed on: "*.exe"
    // alone gives no --filename at all, and "*.log" with the folder Logs gives the folder with a
    // closing slash. A plain "report" is made absolute, below lpstrInitialDir if there is one and
    // otherwise below the current directory.
    struct Row {
        const char* file;
        const char* initialDir;
        std::optional<std::string> filename;  // the --filename argument, if any
    } rows[] = {
        {"", nullptr, std::nullopt},
        {"*.exe", nullptr, std::nullopt},
        {"report", nullptr, dir.file("report")},
        {"report", "Logs", dir.file("Logs/report")},
        {"*.log", "Logs", dir.file("Logs") + "/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // Exit status 1 is a cancel: the arguments are recorded and the call ends without a chosen
        // file.
        FakeDialog("zenity", {}, 1);
        std::strcpy(file, row.file);
        ofn.lpstrInitialDir = row.initialDir;
        EXPECT_FALSE(GetSaveFileNameA(&ofn));
        std::vector<std::string> args = DialogArguments();
        std::optional<std::string> filename;
        // rfind with position 0 can match at the start only, and 11 is the length of
        // "--filename=". The optional stays empty when no argument matches, which keeps "not
        // passed" apart from "passed empty".
        for (const std::string& arg : args)
            if (arg.rfind("--filename=", 0) == 0) filename = arg.substr(11);
        EXPECT_EQ(filename, row.filename);
    }
}

TEST_F(CommdlgTest, FilterPairsAndTheSelectedOneFirst) {
    FakeDialog("zenity", {}, 1);
    // Descriptions and patterns alternate, and the last \0 together with the compiler's own ends
    // the list with an empty string. A digit right after \0 would be read as part of the octal
    // escape, so a description starting with one needs the literal split there.
    static const char filter[] = "Programs\0*.exe;*.com\0All files\0*.*\0Odd | name\0*.x\0";
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 2;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // The second pair moves to the front and the others keep their order. ";" becomes a blank
    // between patterns and "*.*" becomes "*". The bar in "Odd | name" turns into a blank, hence
    // three blanks in a row, because zenity takes a bar as the end of the filter's name. The list
    // has its own entry for all files, and no further one is added.
    EXPECT_EQ(DialogArguments(),
              (std::vector<std::string>{"--file-selection", "--file-filter=All files | *",
                                        "--file-filter=Programs | *.[eE][xX][eE] *.[cC][oO][mM]",
                                        "--file-filter=Odd   name | *.[xX]"}));
}

TEST_F(CommdlgTest, ExitStatusOfTheDialog) {
    // Status 1 is the user's cancel and leaves the error at 0, while 5 and 255 stand for a dialog
    // that failed.
    struct Row {
        int status;
        DWORD error;
    } rows[] = {{1, 0}, {5, CDERR_DIALOGFAILURE}, {255, CDERR_DIALOGFAILURE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // The fake prints a path in spite of its status, so a call that read the output without
        // looking at the status would overwrite "keep".
        FakeDialog("zenity", {dir.file("ignored")}, row.status);
        std::strcpy(file, "keep");
        EXPECT_FALSE(GetOpenFileNameA(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), row.error);
        EXPECT_STREQ(file, "keep");
    }
    // Success with nothing chosen counts as a cancel.
    FakeDialog("zenity", {""}, 0);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommdlgTest, DefaultExtension) {
    dir.write("exists", "");
    // The extension goes onto names that have none: "new" with "log" becomes "new.log" and
    // "new.txt" stays. When saving, it is added even if the bare name exists, so "exists" becomes
    // "exists.log". A null and an empty default extension both add nothing.
    struct Row {
        bool save;
        const char* chosen;
        const char* defExt;
        const char* expected;
    } rows[] = {
        {true, "new", "log", "new.log"},
        {true, "new", "text", "new.tex"},  // only three characters, as Win32 takes
        {true, "new.txt", "log", "new.txt"},
        {true, "exists", "log", "exists.log"},
        {true, "new", nullptr, "new"},
        {true, "new", "", "new"},
        {false, "exists", "EXE", "exists"},  // an open dialog keeps a name that exists as chosen
        {false, "new", "EXE", "new.EXE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        // The rows leave Flags at 0, so names of files that do not exist are accepted and the
        // extension is all that is tested.
        FakeDialog("zenity", {dir.file(row.chosen)});
        ofn.lpstrDefExt = row.defExt;
        ASSERT_TRUE(row.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        EXPECT_EQ(file, dir.file(row.expected));
    }
}

TEST_F(CommdlgTest, ExtensionOntoAnExistingFileIsOfferedAgain) {
    dir.write("old.log", "keep me");
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = "log";
    // The user picks "old", which zenity has no reason to ask about, but the extension turns it
    // into the existing "old.log". The dialog must therefore run again with that name, so that its
    // own overwrite question covers the real target; the second answer is then taken as it is.
    FakeDialog("zenity", {dir.file("old"), dir.file("old.log")});
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(DialogRuns(), 2);
    // These are the second run's arguments, since each run replaces the args file: the dialog now
    // starts at the extended name.
    EXPECT_EQ(DialogArguments(),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=" + dir.file("old.log")}));
    EXPECT_EQ(file, dir.file("old.log"));
    // Nothing chosen the second time: a cancel.
    FakeDialog("zenity", {dir.file("old")});
    // There is one answer for two runs, so the second prints nothing and the call ends as
    // cancelled.
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(DialogRuns(), 2);
    // A name that becomes a new file's, or no question asked for: taken at once.
    for (DWORD flags : {DWORD(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT), DWORD(OFN_PATHMUSTEXIST)}) {
        SCOPED_TRACE(flags);
        // With the prompt flag, "new" becomes "new.log", which does not exist, so there is nothing
        // to ask. Without it, "old" becomes the existing "old.log" and is returned without a
        // question.
        FakeDialog("zenity", {dir.file(flags & OFN_OVERWRITEPROMPT ? "new" : "old")});
        ofn.Flags = flags;
        ASSERT_TRUE(GetSaveFileNameA(&ofn));
        EXPECT_EQ(DialogRuns(), 1);
        EXPECT_EQ(file, dir.file(flags & OFN_OVERWRITEPROMPT ? "new.log" : "old.log"));
    }
    // The call returns a name and must not touch the file, even when that file is about to be
    // overwritten.
    EXPECT_EQ(ReadWholeFile(dir.file("old.log")), "keep me");
}

TEST_F(CommdlgTest, ExistenceFlagsRefuseAsCancel) {
    fs::create_directories(dir.file("folder"));
    dir.write("folder/there.txt", "");
    // OFN_PATHMUSTEXIST asks for an existing folder: "nofolder" is missing and "folder/there.txt"
    // is a file, so both are refused as parents. OFN_FILEMUSTEXIST asks for the file itself, in a
    // save dialog too. With no flags, even a path through a missing folder is accepted.
    struct Row {
        bool save;
        DWORD flags;
        const char* chosen;
        bool accepted;
    } rows[] = {
        {false, OFN_FILEMUSTEXIST, "folder/there.txt", true},
        {false, OFN_FILEMUSTEXIST, "folder/missing.txt", false},
        {false, 0, "folder/missing.txt", true},
        {true, OFN_PATHMUSTEXIST, "folder/new.txt", true},
        {true, OFN_PATHMUSTEXIST, "nofolder/new.txt", false},
        {true, OFN_PATHMUSTEXIST, "folder/there.txt/new.txt", false},
        {true, 0, "nofolder/new.txt", true},
        {true, OFN_FILEMUSTEXIST, "folder/new.txt", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        FakeDialog("zenity", {dir.file(row.chosen)});
        ofn.Flags = row.flags;
        std::strcpy(file, "keep");
        // gtest allows one capture of stderr at a time, so the capture ends in the same round,
        // before any check. The warning is what tells a refusal from a real cancel, as both return
        // FALSE with error 0.
        testing::internal::CaptureStderr();
        BOOL result = row.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result != 0, row.accepted);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(file, row.accepted ? dir.file(row.chosen) : "keep");
        EXPECT_EQ(warning.empty(), row.accepted) << warning;
    }
}

TEST_F(CommdlgTest, BufferTooSmall) {
    std::string chosen = dir.file("a-rather-long-file-name.txt");
    // The count of runs goes on across calls, so the three answers serve the three calls below.
    FakeDialog("zenity", {chosen, chosen, chosen});
    ofn.nMaxFile = static_cast<DWORD>(chosen.size());  // one short: no room for the zero
    // A marker: the failed call must leave the offset as it was.
    ofn.nFileOffset = 77;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // On failure the first two bytes of the buffer hold the size needed as a 16-bit number, the
    // closing zero included. memcpy reads it without asking for any alignment of the char array.
    WORD needed = 0;
    std::memcpy(&needed, file, sizeof needed);
    EXPECT_EQ(needed, chosen.size() + 1);
    EXPECT_EQ(ofn.nFileOffset, 77);
    // Exactly big enough.
    ofn.nMaxFile = static_cast<DWORD>(chosen.size() + 1);
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(file, chosen);
    // A one-byte buffer has no room for the size: nothing is written past it.
    char tiny[2] = {'x', 'y'};
    ofn.lpstrFile = tiny;
    // The array really has two bytes while the record admits one, so the second byte shows whether
    // the call wrote past the stated size.
    ofn.nMaxFile = 1;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(tiny[1], 'y');
}

TEST_F(CommdlgTest, FileTitleIsCut) {
    FakeDialog("zenity", {dir.file("longname.txt"), dir.file("longname.txt")});
    // Room for four characters and the closing zero: "longname.txt" is cut to "long", and the call
    // still succeeds.
    char title[5];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(title, "long");
    // The title buffer is optional; the path is delivered without it.
    ofn.lpstrFileTitle = nullptr;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(file, dir.file("longname.txt"));
}

TEST_F(CommdlgTest, KdialogWhenZenityIsMissing) {
    FakeDialog("kdialog", {dir.file("picked.exe"), dir.file("picked.exe")});
    RecoveryDialog(&ofn);
    // picked.exe does not exist, so the flags are cleared to let a missing file through.
    ofn.Flags = 0;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    // kdialog takes the title as a separate argument and wants a start folder, here the current
    // one with a slash, as "*.exe" is a pattern. Its filters stand in one argument, a line for
    // each, with the patterns before the bar: the reverse of zenity's order.
    EXPECT_EQ(DialogArguments(),
              (std::vector<std::string>{"--title", "Choose a program", "--getopenfilename",
                                        dir.path() + "/", "*.exe|*.exe\n*|All files"}));
    EXPECT_EQ(file, dir.file("picked.exe"));
    // With neither title nor filter their arguments are left out altogether, and the start name
    // becomes an absolute path.
    std::strcpy(file, "name");
    ofn.lpstrTitle = nullptr;
    ofn.lpstrFilter = nullptr;
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(DialogArguments(),
              (std::vector<std::string>{"--getsavefilename", dir.file("name")}));
}

TEST_F(CommdlgTest, NoDialogProgram) {
    std::strcpy(file, "keep");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    // One warning for each of the two calls. To the caller it looks like a cancel: FALSE, error 0
    // and the name left as it was.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "inimenu: no file dialog program (zenity or kdialog)\n"
              "inimenu: no file dialog program (zenity or kdialog)\n");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "keep");
}

TEST_F(CommdlgTest, RecordChecks) {
    ScriptedDesktop desktop;
    struct Row {
        const char* name;
        void (*change)(OPENFILENAMEA*);
        DWORD error;  // 0: the record is accepted and the dialog shown
    } rows[] = {
        {"size 76", [](OPENFILENAMEA* o) { o->lStructSize = 76; }, 0},
        {"whole record", [](OPENFILENAMEA* o) { o->lStructSize = sizeof *o; }, 0},
        {"size 0", [](OPENFILENAMEA* o) { o->lStructSize = 0; }, CDERR_STRUCTSIZE},
        {"size 88", [](OPENFILENAMEA* o) { o->lStructSize = 88; }, CDERR_STRUCTSIZE},
        {"no file buffer", [](OPENFILENAMEA* o) { o->lpstrFile = nullptr; }, CDERR_INITIALIZATION},
        {"nMaxFile 0", [](OPENFILENAMEA* o) { o->nMaxFile = 0; }, CDERR_INITIALIZATION},
        {"bad owner",
         [](OPENFILENAMEA* o) { o->hwndOwner = reinterpret_cast<HWND>(&o->lCustData); },
         CDERR_DIALOGFAILURE},
    };
    // The number of accepted records so far. The desktop's list of dialogs grows over the whole
    // loop, so comparing the two also proves that a refused record brought up no dialog.
    size_t shown = 0;
    for (const Row& row : rows) {
        for (bool save : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (save ? " (save)" : " (open)"));
            // A fresh copy for each call keeps one row's damage out of the next; the copies share
            // the fixture's buffers.
            OPENFILENAMEA record = ofn;
            row.change(&record);
            desktop.dialogAnswers.push_back(dir.file("chosen"));
            BOOL result = save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
            EXPECT_EQ(result != 0, row.error == 0);
            EXPECT_EQ(CommDlgExtendedError(), row.error);
            if (row.error == 0) shown++;
            ASSERT_EQ(desktop.dialogs.size(), shown);
            if (row.error == 0) {
                EXPECT_EQ(desktop.dialogs.back().save, save);
            }
            // A refused record leaves its answer unused, and the next call would otherwise find it
            // in the queue.
            desktop.dialogAnswers.clear();
        }
    }
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

// A desktop that notes whether the owner was enabled while its dialog was up; the dialog, another
// program's window, takes the activation as the desktop's dialog program does.
std::optional<bool> ownerEnabledDuringDialog;
// Stands in for both the open and the save dialog. Returning FALSE means that nothing was chosen,
// so the calls in the test are expected to fail.
BOOL NoteOwner(LPOPENFILENAMEA dialog) {
    ownerEnabledDuringDialog = IsWindowEnabled(dialog->hwndOwner) != 0;
    TEST_SetActiveWindow(nullptr);
    return FALSE;
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

TEST_F(CommdlgTest, OwnerIsDisabledWhileTheDialogIsUpAndActiveAfterIt) {
    ASSERT_TRUE(PLATFORM_Init());
    WNDCLASSA cls{};
    cls.lpfnWndProc = PlainProc;
    cls.lpszClassName = "CommdlgTestOwner";
    RegisterClassA(&cls);
    HWND owner = CreateWindowExA(0, "CommdlgTestOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    ShowWindow(owner, SW_SHOWNORMAL);
    // A copy of the real desktop with two entries replaced, so everything else that the windows
    // need keeps working.
    DESKTOP noting = *DESKTOP_Real();
    noting.openFileName = NoteOwner;
    noting.saveFileName = NoteOwner;
    DESKTOP_Set(&noting);
    ofn.hwndOwner = owner;
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        // Emptied before each call: if the dialog were not reached, the comparison with false
        // below would fail instead of passing on the previous round's value.
        ownerEnabledDuringDialog.reset();
        EXPECT_FALSE(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        EXPECT_EQ(ownerEnabledDuringDialog, false);
        EXPECT_TRUE(IsWindowEnabled(owner));
        // NoteOwner took the activation away, so the call itself must have given it back to the
        // owner.
        EXPECT_EQ(GetActiveWindow(), owner);
    }
    // An owner that was disabled already stays so, and is not activated.
    EnableWindow(owner, FALSE);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_FALSE(IsWindowEnabled(owner));
    // The activation that NoteOwner cleared stays cleared, because a disabled owner must not get
    // it.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // `noting` is a local variable, so the desktop is set back before it goes out of scope and
    // before the window and the platform are taken down.
    DESKTOP_Set(nullptr);
    DestroyWindow(owner);
    PLATFORM_Shutdown();
}

}  // namespace
