// The x87 unit's reports on Linux: the kernel turns an unmasked x87
// exception into SIGFPE at the next waiting instruction and saves the unit's
// status and control words in the signal context.
#include "platform/extended_bits.h"
#include "platform/fpu.h"

#include <csignal>
#include <pthread.h>
#include <cstdint>
#include <ucontext.h>

namespace gpsum {

namespace {

// The process's registration.
fpu_fault_classifier installed_classifier = nullptr;
fpu_fault_stop installed_stop = nullptr;

// The saved words: 16-bit fields of the FXSAVE image on x86-64, 32-bit
// fields of the FSAVE image on i386.
#if defined(__x86_64__)
std::uint16_t saved_status(const ucontext_t* uc) { return uc->uc_mcontext.fpregs->swd; }
std::uint16_t saved_control(const ucontext_t* uc) { return uc->uc_mcontext.fpregs->cwd; }
void clear_saved_status(ucontext_t* uc, std::uint16_t bits) {
    uc->uc_mcontext.fpregs->swd = static_cast<std::uint16_t>(uc->uc_mcontext.fpregs->swd & ~bits);
}
#else
std::uint16_t saved_status(const ucontext_t* uc) { return static_cast<std::uint16_t>(uc->uc_mcontext.fpregs->sw); }
std::uint16_t saved_control(const ucontext_t* uc) { return static_cast<std::uint16_t>(uc->uc_mcontext.fpregs->cw); }
void clear_saved_status(ucontext_t* uc, std::uint16_t bits) {
    uc->uc_mcontext.fpregs->sw &= ~static_cast<unsigned long>(bits);
}
#endif

void on_sigfpe(int, siginfo_t*, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    std::uint16_t status = saved_status(uc);
    std::uint16_t control = saved_control(uc);
    std::uint16_t pending = fpu_pending(status, control);
    if (pending != 0 && installed_classifier != nullptr) {
        int fault = installed_classifier(status, control);
        if (fault == 0) {
            // Absorbed: the unit resumes without the pending flags, and
            // without the summary and busy bits that would report them again.
            clear_saved_status(uc, static_cast<std::uint16_t>(pending | status_summary_bits));
            return;
        }
        // The stop leaves the handler for the thread's recovery point.  The
        // kernel gave the handler a fresh unit; SA_NODEFER leaves SIGFPE
        // unblocked, so nothing is left to undo.
        if (installed_stop != nullptr) installed_stop(fault);
    }
    // Not the unit's report (an integer division, say): die of it as usual.
    signal(SIGFPE, SIG_DFL);
}

}  // namespace

bool fpu_install_fault_handler(fpu_fault_classifier classify, fpu_fault_stop stop) {
    installed_classifier = classify;
    installed_stop = stop;
    struct sigaction action = {};
    action.sa_sigaction = on_sigfpe;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGFPE, &action, nullptr) != 0) return false;
    // A parent may have left SIGFPE blocked across exec; a fault would then
    // kill the process without a word.
    sigset_t fpe;
    sigemptyset(&fpe);
    sigaddset(&fpe, SIGFPE);
    return pthread_sigmask(SIG_UNBLOCK, &fpe, nullptr) == 0;
}

void fpu_remove_fault_handler() {
    signal(SIGFPE, SIG_DFL);
    installed_classifier = nullptr;
    installed_stop = nullptr;
}

}  // namespace gpsum
