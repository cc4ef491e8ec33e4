// ShellExecuteA with the "open" verb. A program (an ELF file or a "#!" script with execute
// permission) is started directly with posix_spawn, never through a shell, its parameter text
// split into arguments by Windows' command-line rules; documents, folders and URLs go to xdg-open.
// No call waits for what it started: children are reaped later without blocking.
#include "address.h"
#include "linux/desktop.h"
#include "linux/internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

constexpr INT_PTR SHELL_STARTED = 33;  // any value above 32 means success

// The family's state: the children started and not yet reaped. Only these are waited for, so that
// no other part of the process loses the exit status of a child of its own. The signal watcher
// (SHELL_EndHelpers) reads the list from its own thread, under the lock.
struct SHELL_STATE {
    std::mutex lock;
    std::vector<pid_t> children;
};
static SHELL_STATE SHELL_state;

static HINSTANCE SHELL_Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// The C runtime's rules for the arguments after the program name: blanks and tabs separate them;
// quotes group; 2n backslashes and a quote give n backslashes and the quote opens or closes a
// quoted part; 2n+1 give n backslashes and a literal quote; other backslashes are literal; inside
// a quoted part "" is a literal quote and the part goes on; an unclosed quote runs to the end.
static std::vector<std::string> SHELL_SplitParameters(const char* text) {
    std::vector<std::string> args;
    const char* p = text ? text : "";
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) return args;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = std::strspn(p, "\\");
                bool beforeQuote = p[n] == '"';
                arg.append(beforeQuote ? n / 2 : n, '\\');
                p += n;
                if (beforeQuote && n % 2) arg.push_back(*p++);
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    arg.push_back('"');
                    p += 2;
                } else {
                    quoted = !quoted;
                    p++;
                }
            } else {
                arg.push_back(*p++);
            }
        }
        args.push_back(arg);
    }
}

static bool SHELL_IsRelative(const char* path) {
    return path[0] != '/' && path[0] != '\\' &&
           !(std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

static bool SHELL_HasDirectoryPart(const char* path) {
    return std::strpbrk(path, "/\\") || (path[0] && path[1] == ':');
}

// The absolute form, with "." and ".." taken away by the text alone, as Win32 makes full paths.
static std::string SHELL_Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

static bool SHELL_Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The native path of a launch target, absolute: the name as it stands when such a file exists (a
// native path, as the file dialog gives it, is passed on unchanged), else the Windows path made
// native. A relative name is taken from `base` when it is not empty.
static std::string SHELL_NativePath(const char* file, const std::string& base) {
    bool joined = SHELL_IsRelative(file) && !base.empty();
    std::string exact = joined ? base + "/" + file : file;
    if (SHELL_Exists(exact)) return SHELL_Absolute(exact);
    return SHELL_Absolute(PATH_ToNative(joined ? (base + "\\" + file).c_str() : file));
}

// An argument as a Linux program takes it: an argument with a backslash that names an existing
// file as a Windows path (the recovery's "<folder>.\<command>") as its native path; any other in
// UTF-8, as the program's ANSI text reads.
static std::string SHELL_NativeArgument(const std::string& arg) {
    if (arg.find('\\') != std::string::npos) {
        std::string native = PATH_ToNative(arg.c_str());
        struct stat st;
        if (stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return SHELL_Absolute(native);
    }
    return CP_ToUtf8(arg.c_str());
}

// An executable of that name in a folder of PATH, as the shell finds programs on the search path;
// empty when there is none.
static std::string SHELL_SearchPath(const char* name) {
    const char* path = getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;  // the current folder was looked at already
        std::string candidate = folder + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return SHELL_Absolute(candidate);
    }
    return {};
}

// Why a path cannot be found: 3 when a folder on the way is missing, else 2.
static INT_PTR SHELL_MissingCode(const std::string& path) {
    if (errno == ENOTDIR) return SE_ERR_PNF;
    if (errno == EACCES) return SE_ERR_ACCESSDENIED;
    size_t slash = path.find_last_of('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? SE_ERR_FNF : SE_ERR_PNF;
}

// What a spawn failure means for ShellExecute's caller.
static INT_PTR SHELL_SpawnCode(int error) {
    switch (error) {
        case 0: return SHELL_STARTED;
        case ENOENT:
        case ENOTDIR: return SE_ERR_FNF;  // the interpreter that "#!" names is missing
        case ENOMEM:
        case EAGAIN:
        case E2BIG: return SE_ERR_OOM;
        default: return SE_ERR_ACCESSDENIED;  // EACCES, EPERM, ENOEXEC, ETXTBSY, ...
    }
}

// Starts argv[0] (searched on PATH when `search`) with the environment unchanged, in `folder` when
// it is not empty. The child gets no descriptor but 0, 1 and 2, default signal handling and an
// empty signal mask. Returns 0 or the errno of the failure; a started child is remembered for
// reaping.
static int SHELL_Spawn(const std::vector<std::string>& args, const std::string& folder,
                       bool search) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    std::lock_guard<std::mutex> held(SHELL_state.lock);  // a started program is never a helper
    int error = search ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                       : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) SHELL_state.children.push_back(pid);
    return error;
}

// A document, folder or URL goes to xdg-open as its one argument. Parameters are not passed: the
// open verb hands them to programs only. The path is absolute (or a URL), so it never reads as an
// option.
static INT_PTR SHELL_OpenWithDesktop(const std::string& target) {
    int error = SHELL_Spawn({"xdg-open", target}, {}, true);
    if (error == ENOENT || error == EACCES) return SE_ERR_NOASSOC;
    return SHELL_SpawnCode(error);
}

// An ELF file or a "#!" script: the kinds of file that the system starts as programs.
static bool SHELL_IsProgram(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return access(path.c_str(), X_OK) == 0;  // execute-only: let exec decide
    unsigned char magic[4] = {0, 0, 0, 0};
    ssize_t got = read(fd, magic, sizeof magic);
    close(fd);
    if (got >= 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return true;
    return got >= 2 && magic[0] == '#' && magic[1] == '!';
}

static INT_PTR SHELL_Open(const char* file, LPCSTR parameters, LPCSTR directory) {
    if (IsAddress(file, std::strlen(file))) return SHELL_OpenWithDesktop(CP_ToUtf8(file));
    std::string folder;
    if (directory && *directory) {
        folder = SHELL_NativePath(directory, {});
        struct stat st;
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SE_ERR_PNF;
    }
    std::string path = SHELL_NativePath(file, folder);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        INT_PTR missing = SHELL_MissingCode(path);
        if (SHELL_HasDirectoryPart(file)) return missing;
        path = SHELL_SearchPath(file);
        if (path.empty() || stat(path.c_str(), &st) != 0) return missing;
    }
    if (S_ISDIR(st.st_mode)) return SHELL_OpenWithDesktop(path);
    if (!S_ISREG(st.st_mode) || !SHELL_IsProgram(path)) return SHELL_OpenWithDesktop(path);
    if (access(path.c_str(), X_OK) != 0) return SE_ERR_ACCESSDENIED;
    std::vector<std::string> args = SHELL_SplitParameters(parameters);
    for (std::string& arg : args) arg = SHELL_NativeArgument(arg);
    args.insert(args.begin(), path);
    return SHELL_SpawnCode(SHELL_Spawn(args, folder, false));
}

// The real desktop's ShellExecuteA. Verbs other than "open" (or none) have no association here.
// The owner is not used: no error box is shown, the result tells. There is nothing to hide on
// Linux, so SW_HIDE and every other show command start the program as it starts itself.
HINSTANCE SHELL_RealExecute([[maybe_unused]] HWND owner, LPCSTR verb, LPCSTR file,
                            LPCSTR parameters, LPCSTR directory,
                            [[maybe_unused]] INT showCommand) {
    if (verb && strcasecmp(verb, "open") != 0) return SHELL_Result(SE_ERR_NOASSOC);
    if (!file || !*file) return SHELL_Result(SE_ERR_FNF);
    return SHELL_Result(SHELL_Open(file, parameters, directory));
}

// Reaps every child that has ended, without waiting for those still running.
void SHELL_ReapChildren(void) {
    std::lock_guard<std::mutex> held(SHELL_state.lock);
    std::erase_if(SHELL_state.children, [](pid_t pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

// ShellExecuteA: as Win32's, a result above 32 for success, else an SE_ERR_ code; it never waits
// for what it starts. Children that ended since the last call are reaped first.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                               LPCSTR directory, INT showCommand) {
    SHELL_ReapChildren();
    return DESKTOP_Get()->shellExecute(owner, verb, file, parameters, directory, showCommand);
}

// The process's environment with the variables ("NAME=value") set, as a program's envp; the
// strings stay those of environ and of variables.
static std::vector<char*> SHELL_Environment(const std::vector<std::string>& variables) {
    std::vector<char*> envp;
    for (char** entry = environ; *entry; entry++) {
        bool replaced = false;
        for (const std::string& v : variables)
            replaced |= std::strncmp(*entry, v.c_str(), v.find('=') + 1) == 0;
        if (!replaced) envp.push_back(*entry);
    }
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    return envp;
}

// For the dialog and box programs: what they show is modal, so the program is waited for; its
// standard error (toolkit chatter) is discarded.
int SHELL_RunAndWait(const std::vector<std::string>& args, std::string* output, int* status,
                     const std::vector<std::string>& variables) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp = SHELL_Environment(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error == 0) {
        char buffer[4096];
        for (;;) {
            ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            output->append(buffer, static_cast<size_t>(got));
        }
        pid_t done;
        while ((done = waitpid(pid, status, 0)) < 0 && errno == EINTR) {
        }
        if (done != pid) *status = 0;  // reaped elsewhere (SIGCHLD ignored): trust the output
    }
    close(pipeFds[0]);
    return error;
}

// The process's children, from every thread's list in /proc.
static std::vector<pid_t> SHELL_AllChildren(void) {
    std::vector<pid_t> children;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return children;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::string path = std::string("/proc/self/task/") + task->d_name + "/children";
        FILE* list = std::fopen(path.c_str(), "r");
        if (!list) continue;
        long pid = 0;
        while (std::fscanf(list, "%ld", &pid) == 1) children.push_back(pid_t(pid));
        std::fclose(list);
    }
    closedir(tasks);
    return children;
}

void SHELL_EndHelpers(void) {
    std::lock_guard<std::mutex> held(SHELL_state.lock);
    for (pid_t pid : SHELL_AllChildren()) {
        bool started = std::find(SHELL_state.children.begin(), SHELL_state.children.end(), pid) !=
                       SHELL_state.children.end();
        if (!started) kill(pid, SIGKILL);
    }
}
