/*
 * Keeps SIGXFSZ blocked in the calling thread for the object's lifetime. Pending state is sampled
 * after blocking; on destruction a newly pending signal is consumed before the old mask returns,
 * since unblocking would otherwise deliver it.
 */
#include "lib/file_size_signal.h"

#include <pthread.h>

#include <ctime>

namespace gpsum::lib {

namespace {

sigset_t file_size_only() {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, SIGXFSZ);
    return one;
}

bool file_size_pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
}

}  // namespace

file_size_signal_held::file_size_signal_held() {
    sigset_t one = file_size_only();
    held_ = pthread_sigmask(SIG_BLOCK, &one, &before_) == 0;
    if (held_) was_pending_ = file_size_pending();
}

file_size_signal_held::~file_size_signal_held() {
    if (!held_) return;
    if (!was_pending_ && file_size_pending()) {
        sigset_t one = file_size_only();
        // A zero timeout makes the wait a poll that cannot hang.
        const timespec now{};
        sigtimedwait(&one, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace gpsum::lib
