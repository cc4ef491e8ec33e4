// The layer's one wait: poll() on the descriptors the caller waits for (the display connection,
// a helper's pipe) and on those of the wait sources, with a timeout only when something is due.
//
// A source is a prepare/check/dispatch triple, as a main loop of another library drives its own
// context through it: before the wait it adds its descriptors and lowers the timeout (prepare),
// after it looks at what poll() returned for them (check) and runs what is ready (dispatch). The
// children that ShellExecuteA started are one such source (shell.cpp); a plugin adds its own.
#include "linux/internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// The family's state: the sources, in the order they were added.
struct WAIT_STATE {
    std::vector<const WAIT_SOURCE*> sources;
};
static WAIT_STATE WAIT_state;

void WAIT_AddSource(const WAIT_SOURCE* source) {
    if (source && std::find(WAIT_state.sources.begin(), WAIT_state.sources.end(), source) ==
                      WAIT_state.sources.end())
        WAIT_state.sources.push_back(source);
}

void WAIT_RemoveSource(const WAIT_SOURCE* source) { std::erase(WAIT_state.sources, source); }

static bool WAIT_Registered(const WAIT_SOURCE* source) {
    return std::find(WAIT_state.sources.begin(), WAIT_state.sources.end(), source) !=
           WAIT_state.sources.end();
}

int WAIT_Poll(pollfd* own, size_t count, int timeout) {
    std::vector<pollfd> fds(own, own + count);
    std::vector<const WAIT_SOURCE*> sources = WAIT_state.sources;  // a dispatch may change the list
    std::vector<size_t> starts;
    bool ready = false;
    for (const WAIT_SOURCE* s : sources) {
        starts.push_back(fds.size());
        ready |= s->prepare(s->context, &fds, &timeout);
    }
    starts.push_back(fds.size());
    int n = poll(fds.data(), fds.size(), ready ? 0 : timeout);
    if (n < 0) {
        if (errno != EINTR) PLATFORM_Warn("poll: %s", std::strerror(errno));
        for (pollfd& f : fds) f.revents = 0;  // a signal: the caller looks again
    }
    int woken = 0;
    for (size_t i = 0; i < count; i++) {
        own[i].revents = fds[i].revents;
        woken += fds[i].revents != 0;
    }
    for (size_t i = 0; i < sources.size(); i++) {
        const WAIT_SOURCE* s = sources[i];
        if (!WAIT_Registered(s)) continue;
        if (s->check(s->context, fds.data() + starts[i], starts[i + 1] - starts[i]))
            s->dispatch(s->context);
    }
    return woken;
}
