// The x87 unit's reports on Linux: the kernel turns an unmasked x87
// exception into SIGFPE at the next waiting instruction and saves the unit's
// status and control words in the signal context.
#include "platform/fpu.h"

#include <csignal>
#include <cstdint>
#include <ucontext.h>

namespace gpsum {

namespace {

fpu_fault_handler installed_handler = nullptr;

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
void clear_saved_status(ucontext_t* uc, std::uint16_t bits) { uc->uc_mcontext.fpregs->sw &= ~static_cast<unsigned long>(bits); }
#endif

void on_sigfpe(int, siginfo_t*, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    std::uint16_t status = saved_status(uc);
    std::uint16_t control = saved_control(uc);
    auto pending = static_cast<std::uint16_t>(status & ~control & fpu_flag_bits);
    if (pending != 0 && installed_handler != nullptr && installed_handler(status, control)) {
        // Absorbed: the unit resumes without the pending flags, and without
        // the summary and busy bits that would report them again.
        clear_saved_status(uc, static_cast<std::uint16_t>(pending | 0x8080));
        return;
    }
    // Not the unit's report (an integer division, say): die of it as usual.
    signal(SIGFPE, SIG_DFL);
}

}  // namespace

void fpu_install_fault_handler(fpu_fault_handler handler) {
    installed_handler = handler;
    struct sigaction action = {};
    action.sa_sigaction = on_sigfpe;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

void fpu_remove_fault_handler() {
    signal(SIGFPE, SIG_DFL);
    installed_handler = nullptr;
}

}  // namespace gpsum
