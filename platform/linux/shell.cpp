// ShellExecuteA with the "open" verb. A program (an ELF file or a "#!" script) is started directly,
// never through a shell, its parameter text split into arguments by Windows' command-line rules;
// one whose execute permission is missing (a FAT stick keeps none) is started through the
// interpreter its "#!" line names or through the system's loader. Documents, folders and URLs go
// to xdg-open. No call waits for what it started: each child's pidfd joins the layer's wait, which
// reaps it when it ends.
//
// The helpers of boxes and dialogs (SHELL_RunAndWait) are children of another kind: they die with
// the process (PR_SET_PDEATHSIG, even when it is killed), each leads a process group of its own,
// which the signal watcher ends with it (SHELL_EndHelpers), and their wait iterates the wait
// sources, so that whatever joined the layer's wait is served while a box is up.
#include "address.h"
#include "linux/desktop.h"
#include "linux/internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <string>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

constexpr INT_PTR SHELL_STARTED = 33;  // any value above 32 means success

// The family's state: the children started and not yet reaped, with their pidfds (-1 where the
// kernel gives none: those are looked at on every wake of the wait, which then comes at least
// once a second), and the helpers running. Only these are waited for, so that no other part of the
// process loses the exit status of a child of its own. The signal watcher (SHELL_EndHelpers)
// reads the lists from its own thread, under the lock.
struct SHELL_CHILD {
    pid_t pid;
    int pidfd;
};
struct SHELL_STATE {
    std::mutex lock;
    std::vector<SHELL_CHILD> children;
    std::vector<pid_t> helpers;
};
static SHELL_STATE SHELL_state;

constexpr int kUnwatchedLook = 1000;  // milliseconds between looks at children without a pidfd

static int SHELL_PidFd(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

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

// How a child is started: args[0] is the file executed (a path); the environment is envp (the
// process's when null); the working folder `folder` when it is not empty; standard output on
// `output` and standard error discarded when output is not -1. A helper dies with the thread that
// started it and leads a process group of its own.
struct SHELL_START {
    std::vector<std::string> args;
    std::string folder;
    char** envp = nullptr;
    int output = -1;
    bool helper = false;
};

// The child's side of SHELL_Fork, between fork and exec: only calls that are safe after a fork
// in a process with threads. Every signal gets its default action and none is blocked; no
// descriptor but 0, 1 and 2 stays open across the exec (up to `descriptors` where the kernel
// cannot mark a range). A failure is reported on `report`.
[[noreturn]] static void SHELL_Child(const SHELL_START& start, char** argv, char** envp,
                                     pid_t parent, int report, int descriptors) {
    if (start.helper) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);  // the parent ended before the line above
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; signal++) sigaction(signal, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) error = errno;
    if (!error && start.output >= 0) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (dup2(start.output, 1) < 0 || null < 0 || dup2(null, 2) < 0) error = errno;
    }
    if (!error) {
        if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)  // a kernel older than 5.11
            for (int fd = 3; fd < descriptors; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
        execve(argv[0], argv, envp);
        error = errno;
    }
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// Starts a child (fork and exec: a helper's death signal needs a fork of our own). Returns 0 with
// *started, or the errno of the failure (the exec's own included: ENOENT, EACCES, ENOEXEC for a file
// the kernel cannot run; no shell is ever tried), with no child left behind.
static int SHELL_Fork(const SHELL_START& start, pid_t* started) {
    std::vector<char*> argv;
    for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char** envp = start.envp ? start.envp : environ;
    long limit = sysconf(_SC_OPEN_MAX);
    int descriptors = limit > 0 ? int(std::min(limit, 1L << 20)) : 1024;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) SHELL_Child(start, argv.data(), envp, parent, report[1], descriptors);
    int error = pid < 0 ? errno : 0;
    close(report[1]);
    if (pid > 0) {
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (got != ssize_t(sizeof error)) error = 0;  // the exec closed the pipe: started
        if (error)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    close(report[0]);
    *started = pid;
    return error;
}

// The children's wait source: each pidfd joins the wait; ended children are reaped.
static bool SHELL_WatchPrepare(void*, std::vector<pollfd>* fds, int* timeout) {
    std::lock_guard<std::mutex> held(SHELL_state.lock);
    for (const SHELL_CHILD& c : SHELL_state.children) {
        if (c.pidfd >= 0) fds->push_back(pollfd{c.pidfd, POLLIN, 0});
        else *timeout = *timeout < 0 ? kUnwatchedLook : std::min(*timeout, kUnwatchedLook);
    }
    return false;
}

static bool SHELL_WatchCheck(void*, const pollfd* fds, size_t count) {
    std::lock_guard<std::mutex> held(SHELL_state.lock);
    bool unwatched = std::any_of(SHELL_state.children.begin(), SHELL_state.children.end(),
                                 [](const SHELL_CHILD& c) { return c.pidfd < 0; });
    return unwatched || std::any_of(fds, fds + count, [](const pollfd& f) { return f.revents; });
}

static void SHELL_WatchDispatch(void*) { SHELL_ReapChildren(); }

static const WAIT_SOURCE SHELL_watch{nullptr, SHELL_WatchPrepare, SHELL_WatchCheck,
                                     SHELL_WatchDispatch};

// Starts a program (args[0] a path) in `folder` when it is not empty, with the environment
// unchanged. Returns 0 or the errno of the failure; a started child is remembered for reaping.
static int SHELL_Spawn(const std::vector<std::string>& args, const std::string& folder) {
    SHELL_START start{args, folder};
    pid_t pid = 0;
    std::lock_guard<std::mutex> held(SHELL_state.lock);  // a started program is never a helper
    int error = SHELL_Fork(start, &pid);
    if (error == 0) {
        SHELL_state.children.push_back({pid, SHELL_PidFd(pid)});
        WAIT_AddSource(&SHELL_watch);
    }
    return error;
}

// A document, folder or URL goes to xdg-open as its one argument. Parameters are not passed: the
// open verb hands them to programs only. The path is absolute (or a URL), so it never reads as an
// option.
static INT_PTR SHELL_OpenWithDesktop(const std::string& target) {
    std::string program = SHELL_SearchPath("xdg-open");
    int error = program.empty() ? ENOENT : SHELL_Spawn({program, target}, {});
    if (error == ENOENT || error == EACCES) return SE_ERR_NOASSOC;
    return SHELL_SpawnCode(error);
}

// What a file is to the system: a program it starts (an ELF file, a "#!" script), a file of
// another kind, or one that cannot be read (execute-only: the exec decides).
enum class SHELL_KIND { OTHER, ELF, SCRIPT, UNREADABLE };

static SHELL_KIND SHELL_KindOf(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SHELL_KIND::UNREADABLE;
    unsigned char magic[4] = {0, 0, 0, 0};
    ssize_t got = read(fd, magic, sizeof magic);
    close(fd);
    if (got >= 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return SHELL_KIND::ELF;
    if (got >= 2 && magic[0] == '#' && magic[1] == '!') return SHELL_KIND::SCRIPT;
    return SHELL_KIND::OTHER;
}

// The loader an ELF program names (its PT_INTERP), in the file's own class; empty for a static
// program or a file that cannot be read as ELF.
template <class Ehdr, class Phdr>
static std::string SHELL_ElfInterpreter(int fd) {
    Ehdr header;
    if (pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header) ||
        header.e_phentsize != sizeof(Phdr))
        return {};
    for (unsigned i = 0; i < header.e_phnum; i++) {
        Phdr ph;
        if (pread(fd, &ph, sizeof ph, off_t(header.e_phoff + i * sizeof ph)) != ssize_t(sizeof ph))
            return {};
        if (ph.p_type != PT_INTERP) continue;
        if (ph.p_filesz < 2 || ph.p_filesz > 4096) return {};
        std::string name(ph.p_filesz, '\0');
        if (pread(fd, name.data(), name.size(), off_t(ph.p_offset)) != ssize_t(name.size()))
            return {};
        name.resize(std::strlen(name.c_str()));
        return name;
    }
    return {};
}

// The command that starts a program without its execute permission: the interpreter of a "#!"
// line and its one optional argument (as the kernel reads the line: the rest after the name,
// blanks around it taken away), or the loader of an ELF program, then the program's path. Empty
// when there is none.
static std::vector<std::string> SHELL_Indirect(const std::string& path, SHELL_KIND kind) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<std::string> command;
    if (kind == SHELL_KIND::ELF) {
        unsigned char ident[EI_NIDENT];
        std::string loader;
        if (pread(fd, ident, sizeof ident, 0) == ssize_t(sizeof ident) &&
            ident[EI_DATA] == ELFDATA2LSB)
            loader = ident[EI_CLASS] == ELFCLASS64 ? SHELL_ElfInterpreter<Elf64_Ehdr, Elf64_Phdr>(fd)
                     : ident[EI_CLASS] == ELFCLASS32
                         ? SHELL_ElfInterpreter<Elf32_Ehdr, Elf32_Phdr>(fd)
                         : std::string();
        if (!loader.empty()) command = {loader};
    } else if (kind == SHELL_KIND::SCRIPT) {
        char head[256];
        ssize_t got = pread(fd, head, sizeof head, 0);
        std::string line(head, got > 2 ? size_t(got) : 2);
        line = line.substr(2, line.find('\n') == std::string::npos ? std::string::npos
                                                                   : line.find('\n') - 2);
        size_t start = line.find_first_not_of(" \t");
        size_t end = start == std::string::npos ? start : line.find_first_of(" \t", start);
        if (start != std::string::npos) {
            command = {line.substr(start, end - start)};
            size_t arg = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
            if (arg != std::string::npos)
                command.push_back(line.substr(arg, line.find_last_not_of(" \t") + 1 - arg));
        }
    }
    close(fd);
    if (!command.empty()) command.push_back(path);
    return command;
}

// Starts a program file with its arguments: directly when it may be executed, else (no execute
// permission, or a medium mounted without it) through its interpreter or loader.
static INT_PTR SHELL_StartProgram(const std::string& path, SHELL_KIND kind, LPCSTR parameters,
                                  const std::string& folder) {
    std::vector<std::string> args = SHELL_SplitParameters(parameters);
    for (std::string& arg : args) arg = SHELL_NativeArgument(arg);
    if (access(path.c_str(), X_OK) == 0) {
        std::vector<std::string> direct = args;
        direct.insert(direct.begin(), path);
        int error = SHELL_Spawn(direct, folder);
        if (error != EACCES) return SHELL_SpawnCode(error);
    }
    std::vector<std::string> command = SHELL_Indirect(path, kind);
    if (command.empty()) return SE_ERR_ACCESSDENIED;
    command.insert(command.end(), args.begin(), args.end());
    return SHELL_SpawnCode(SHELL_Spawn(command, folder));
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
    SHELL_KIND kind = S_ISREG(st.st_mode) ? SHELL_KindOf(path) : SHELL_KIND::OTHER;
    if (kind == SHELL_KIND::UNREADABLE && access(path.c_str(), X_OK) != 0)
        kind = SHELL_KIND::OTHER;
    if (kind == SHELL_KIND::OTHER) return SHELL_OpenWithDesktop(path);
    return SHELL_StartProgram(path, kind, parameters, folder);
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
    std::erase_if(SHELL_state.children, [](const SHELL_CHILD& c) {
        int status = 0;
        pid_t done = waitpid(c.pid, &status, WNOHANG);
        bool gone = done == c.pid || (done < 0 && errno == ECHILD);
        if (gone && c.pidfd >= 0) close(c.pidfd);
        return gone;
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

// Reads what remains on the pipe into output; false at its end (or on an error).
static bool SHELL_ReadSome(int fd, std::string* output) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    output->append(buffer, static_cast<size_t>(got));
    return got > 0;
}

// For the dialog and box programs: what they show is modal, so the program is waited for, while
// the wait sources go on being served; its standard error (toolkit chatter) is discarded.
int SHELL_RunAndWait(const std::vector<std::string>& args, std::string* output, int* status,
                     const std::vector<std::string>& variables) {
    std::string program =
        args[0].find('/') != std::string::npos ? args[0] : SHELL_SearchPath(args[0].c_str());
    if (program.empty()) return ENOENT;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
    std::vector<char*> envp = SHELL_Environment(variables);
    SHELL_START start{args, {}, envp.data(), pipeFds[1], true};
    start.args[0] = program;
    pid_t pid = 0;
    int error;
    {
        std::lock_guard<std::mutex> held(SHELL_state.lock);
        error = SHELL_Fork(start, &pid);
        if (error == 0) SHELL_state.helpers.push_back(pid);
    }
    close(pipeFds[1]);
    if (error == 0) {
        int pidfd = SHELL_PidFd(pid);
        bool reading = true, running = pidfd >= 0;
        while (reading || running) {
            pollfd fds[2] = {{reading ? pipeFds[0] : -1, POLLIN, 0},
                             {running ? pidfd : -1, POLLIN, 0}};
            // Once the helper has ended, what is left on the pipe is read without waiting: a
            // process it started may hold the pipe open for ever.
            bool woken = WAIT_Poll(fds, 2, running ? -1 : 0) > 0;
            if (fds[0].revents) reading = SHELL_ReadSome(pipeFds[0], output);
            else if (!running && !woken) reading = false;
            if (fds[1].revents) running = false;
        }
        if (pidfd >= 0) close(pidfd);
        pid_t done;
        while ((done = waitpid(pid, status, 0)) < 0 && errno == EINTR) {
        }
        if (done != pid) *status = 0;  // reaped elsewhere (SIGCHLD ignored): trust the output
        std::lock_guard<std::mutex> held(SHELL_state.lock);
        std::erase(SHELL_state.helpers, pid);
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

// The helpers go with their process groups (what they started themselves); any other child that
// ShellExecuteA did not start (the forked process of SDL's X11 message box) goes too. The lock is
// never given back: the process ends right after, and the thread waiting for a helper, woken by
// its end, must not go on meanwhile (to act on a box it takes as closed, or start another).
void SHELL_EndHelpers(void) {
    SHELL_state.lock.lock();
    for (pid_t pid : SHELL_state.helpers) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    for (pid_t pid : SHELL_AllChildren()) {
        bool started = std::any_of(SHELL_state.children.begin(), SHELL_state.children.end(),
                                   [pid](const SHELL_CHILD& c) { return c.pid == pid; });
        if (!started) kill(pid, SIGKILL);
    }
}
