#include "platform/interrupts.h"

#include "platform/posix/interrupting_signals.h"

#include <csignal>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace gpsum {

namespace {

// The signal's own effect, from this thread: its default action.  A
// process that outlives it (the first of a PID namespace ignores its own
// signals) ends as a shell reports a death by it.
void take_effect(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// The interrupting signals that the process does not ignore: a caller
// such as nohup has its reasons.
sigset_t watched_signals() {
    sigset_t set = posix::interrupting_signals();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction now;
        if (sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN)
            sigdelset(&set, sig);
    }
    return set;
}

// Sent to the watcher alone as the watch ends, so that it stops at once
// rather than at the end of its tick: a batch of a few folders would
// otherwise wait out the 20 ms.  Held like the others while the watch is
// on; one sent to a thread that has ended is lost with it.
int wake_signal() { return SIGRTMIN; }

constexpr long tick_ns = 20L * 1000 * 1000;
constexpr int ticks_per_second = 50;

}  // namespace

struct interrupt_watch::state {
    sigset_t before;
    std::atomic<int> signal{0};
    std::atomic<bool> done{false};
    // Set once the process is to end: no run starts a truncation after it.
    std::atomic<bool> ending{false};
    std::atomic<int> writing{0};
    std::thread watcher;
};

interrupt_watch::interrupt_watch() : state_(new state) {
    sigset_t set = watched_signals();
    sigaddset(&set, wake_signal());
    pthread_sigmask(SIG_BLOCK, &set, &state_->before);
    state* s = state_;
    s->watcher = std::thread([s, set] {
        const timespec tick{0, tick_ns};
        int waited = 0;
        while (!s->done.load()) {
            int got = sigtimedwait(&set, nullptr, &tick);
            if (got == wake_signal()) continue;
            int first = s->signal.load();
            if (got > 0 && first == 0) {
                s->signal.store(got);
                continue;
            }
            if (first == 0) continue;
            // After a first signal the batch has a second to end; a second
            // signal, or a batch still going after that, ends the process as
            // soon as no run is between truncation and close.
            if (got > 0 || ++waited >= ticks_per_second) {
                s->ending.store(true);
                while (s->writing.load() != 0) nanosleep(&tick, nullptr);
                take_effect(first);
            }
        }
    });
}

interrupt_watch::~interrupt_watch() {
    state_->done.store(true);
    pthread_kill(state_->watcher.native_handle(), wake_signal());
    state_->watcher.join();
    int sig = state_->signal.load();
    pthread_sigmask(SIG_SETMASK, &state_->before, nullptr);
    delete state_;
    // A signal that came as the work ended still takes effect.
    if (sig != 0) take_effect(sig);
}

bool interrupt_watch::requested() const { return state_->signal.load() != 0; }

void interrupt_watch::enter_write() {
    // Counted in before the look at ending, as the watcher sets ending
    // before it looks at the count: one of the two sees the other.
    state_->writing.fetch_add(1);
    if (!state_->ending.load()) return;
    state_->writing.fetch_sub(1);
    // The process is ending: this run waits for it rather than empty a file.
    const timespec tick{0, tick_ns};
    for (;;) nanosleep(&tick, nullptr);
}

void interrupt_watch::leave_write() { state_->writing.fetch_sub(1); }

}  // namespace gpsum
