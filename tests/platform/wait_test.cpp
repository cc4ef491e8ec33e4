// The layer's wait: what ends it (the caller's descriptor, a source's descriptor or timeout, a
// started child's end), and the helpers of boxes and dialogs ending with the launcher, whether
// it is ended by a signal the watcher takes or killed outright.
#include "linux/init.h"
#include "linux/internal.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A source around an eventfd: prepare watches it and gives the timeout asked for; dispatch
// counts and empties it.
struct EventSource {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int timeout = -1;
    int prepared = 0, dispatched = 0;
    bool timedOut = false;
    WAIT_SOURCE source{this, Prepare, Check, Dispatch};

    ~EventSource() {
        WAIT_RemoveSource(&source);
        close(fd);
    }
    static bool Prepare(void* context, std::vector<pollfd>* fds, int* timeout) {
        auto* self = static_cast<EventSource*>(context);
        self->prepared++;
        fds->push_back(pollfd{self->fd, POLLIN, 0});
        if (self->timeout >= 0 && (*timeout < 0 || self->timeout < *timeout))
            *timeout = self->timeout;
        return false;
    }
    static bool Check(void* context, const pollfd* fds, size_t count) {
        auto* self = static_cast<EventSource*>(context);
        self->timedOut = count == 1 && fds[0].revents == 0;
        return (count == 1 && fds[0].revents) || (self->timeout >= 0 && self->timedOut);
    }
    static void Dispatch(void* context) {
        auto* self = static_cast<EventSource*>(context);
        self->dispatched++;
        eventfd_t value;
        eventfd_read(self->fd, &value);
    }
};

// Writes to fd from another thread after a short while.
std::thread WriteLater(int fd) {
    return std::thread([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        eventfd_write(fd, 1);
    });
}

TEST(WaitTest, EndsOnTheCallersDescriptor) {
    EventSource other;  // joins the wait, never ready
    WAIT_AddSource(&other.source);
    int own = eventfd(0, EFD_CLOEXEC);
    std::thread writer = WriteLater(own);
    pollfd fd{own, POLLIN, 0};
    EXPECT_EQ(WAIT_Poll(&fd, 1, -1), 1);
    EXPECT_TRUE(fd.revents & POLLIN);
    EXPECT_EQ(other.prepared, 1);
    EXPECT_EQ(other.dispatched, 0);
    writer.join();
    close(own);
}

TEST(WaitTest, SourceDescriptorDispatchesIt) {
    EventSource source;
    WAIT_AddSource(&source.source);
    WAIT_AddSource(&source.source);  // added once only
    std::thread writer = WriteLater(source.fd);
    EXPECT_EQ(WAIT_Poll(nullptr, 0, -1), 0);
    writer.join();
    EXPECT_EQ(source.prepared, 1);
    EXPECT_EQ(source.dispatched, 1);
    WAIT_RemoveSource(&source.source);
    EXPECT_EQ(WAIT_Poll(nullptr, 0, 0), 0);
    EXPECT_EQ(source.prepared, 1);  // a removed source takes no part
}

// A source's timeout (a timer falling due) ends the wait, and only then.
TEST(WaitTest, SourceTimeoutEndsTheWait) {
    EventSource timer;
    timer.timeout = 40;
    WAIT_AddSource(&timer.source);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(WAIT_Poll(nullptr, 0, -1), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(timer.timedOut);
    EXPECT_EQ(timer.dispatched, 1);
}

// The message loop's wait with nothing to come but a started child's end wakes when it ends and
// reaps it: no zombie is left.
TEST(WaitTest, ChildsEndWakesTheWaitAndIsReaped) {
    TempDir dir;
    std::string script = dir.write("quick.sh", "#!/bin/sh\nexit 0\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_GT(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", script.c_str(), nullptr, nullptr, SW_SHOW)),
              32);
    std::string children = "/proc/self/task/" + std::to_string(gettid()) + "/children";
    auto hasChildren = [&] {
        std::ifstream list(children);
        std::string pid;
        return bool(list >> pid);
    };
    ASSERT_TRUE(hasChildren());
    for (int i = 0; i < 50 && hasChildren(); i++) WAIT_Poll(nullptr, 0, 5000);
    EXPECT_FALSE(hasChildren());
}

// ---------------------------------------------------------------------------------------------
// Helpers ending with the launcher

// True once the process is gone (or a zombie that is no longer ours to reap).
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 1, 3, " Z ") == 0;
}

// A guard against hanging, never a measure: generous.
bool WaitGone(pid_t pid) {
    for (int i = 0; i < 1000 && !Gone(pid); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Gone(pid);
}

pid_t ReadPid(const std::string& path) {
    for (int i = 0; i < 1000; i++) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// A launcher stand-in: the signal watcher, then a helper waited for as a box's is. The helper
// writes its own pid and the pid of a process it started, and waits.
pid_t StartLauncherWithHelper(const std::string& folder) {
    pid_t launcher = fork();
    if (launcher == 0) {
        PLATFORM_HandleSignals();
        std::string output;
        int status = 0;
        SHELL_RunAndWait({"sh", "-c",
                          "cd '" + folder + "' && sleep 30 & echo $! > '" + folder +
                              "/grandchild' && echo $$ > '" + folder + "/helper' && wait"},
                         &output, &status);
        _exit(0);
    }
    return launcher;
}

struct EndCase {
    const char* name;
    int signal;
    bool grandchildToo;  // the watcher ends the helper's process group; a kill leaves it be
};

class HelperEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(HelperEnd, HelperEndsWithTheLauncher) {
    TempDir dir;
    pid_t launcher = StartLauncherWithHelper(dir.path());
    ASSERT_GT(launcher, 0);
    pid_t helper = ReadPid(dir.file("helper")), grandchild = ReadPid(dir.file("grandchild"));
    ASSERT_GT(helper, 0);
    ASSERT_GT(grandchild, 0);
    kill(launcher, GetParam().signal);
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    if (GetParam().signal == SIGKILL) EXPECT_TRUE(WIFSIGNALED(status));
    else EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    EXPECT_TRUE(WaitGone(helper)) << "the helper outlived the launcher";
    if (GetParam().grandchildToo) EXPECT_TRUE(WaitGone(grandchild));
    kill(grandchild, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Signals, HelperEnd,
                         ::testing::Values(EndCase{"Term", SIGTERM, true},
                                           EndCase{"Int", SIGINT, true},
                                           EndCase{"Kill", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
