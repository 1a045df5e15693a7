#include "platform/interrupts.h"

#include "platform/posix/interrupting_signals.h"

#include <csignal>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace gpsum {

namespace {

// The signal's own effect, from this thread: its default action.
void take_effect(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

}  // namespace

struct interrupt_watch::state {
    sigset_t before;
    std::atomic<int> signal{0};
    std::atomic<bool> done{false};
    std::thread watcher;
};

interrupt_watch::interrupt_watch(const std::atomic<int>& busy) : state_(new state) {
    sigset_t set = posix::interrupting_signals();
    pthread_sigmask(SIG_BLOCK, &set, &state_->before);
    state* s = state_;
    const std::atomic<int>* runs = &busy;
    s->watcher = std::thread([s, set, runs] {
        // Woken now and then to see whether the work is done, and, after a
        // signal, whether the runs under way have ended.
        const timespec tick{0, 20 * 1000 * 1000};
        while (!s->done.load()) {
            if (s->signal.load() != 0) {
                if (runs->load() == 0) take_effect(s->signal.load());
                nanosleep(&tick, nullptr);
                continue;
            }
            int got = sigtimedwait(&set, nullptr, &tick);
            if (got > 0) s->signal.store(got);
        }
    });
}

interrupt_watch::~interrupt_watch() {
    state_->done.store(true);
    state_->watcher.join();
    int sig = state_->signal.load();
    pthread_sigmask(SIG_SETMASK, &state_->before, nullptr);
    delete state_;
    // A signal that came as the work ended still takes effect.
    if (sig != 0) take_effect(sig);
}

bool interrupt_watch::requested() const { return state_->signal.load() != 0; }

}  // namespace gpsum
