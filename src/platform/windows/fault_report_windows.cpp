// The x87 unit's reports on Windows: an unmasked x87 exception reaches a
// vectored exception handler as EXCEPTION_FLT_*, with the unit's status and
// control words in the context's FXSAVE area.
#include "platform/extended_bits.h"
#include "platform/fpu.h"

#include <windows.h>

namespace gpsum {

namespace {

// The process's registration.
fpu_fault_classifier installed_classifier = nullptr;
fpu_fault_stop installed_stop = nullptr;
void* registration = nullptr;

// The fault the thread was sent on to report.
thread_local int fault_to_report = 0;

// Where a stopped thread resumes: outside the exception dispatch, so that
// the stop may leave for the recovery point from an ordinary frame.
[[noreturn]] void resume_in_stop() {
    // The context left the unit's flags cleared; start it afresh anyway.
    __asm__ volatile("fninit" ::: "memory");
    installed_stop(fault_to_report);
    ExitProcess(3);
}

bool is_unit_report(DWORD code) {
    switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK: return true;
    default: return false;
    }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    if (!is_unit_report(exception->ExceptionRecord->ExceptionCode) || installed_classifier == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT& context = *exception->ContextRecord;
    XMM_SAVE_AREA32& saved = context.FltSave;
    std::uint16_t status = saved.StatusWord;
    std::uint16_t control = saved.ControlWord;
    std::uint16_t pending = fpu_pending(status, control);
    if (pending == 0) return EXCEPTION_CONTINUE_SEARCH;
    int fault = installed_classifier(status, control);
    // Resume without the flags that would report it again.
    saved.StatusWord = static_cast<WORD>(status & ~(pending | status_summary_bits));
    if (fault == 0) return EXCEPTION_CONTINUE_EXECUTION;
    if (installed_stop == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    // Redirected rather than jumped from here: a longjmp out of the
    // dispatcher would cross frames that cannot be unwound.  The new frame
    // starts below the interrupted one, aligned as after a call.
    fault_to_report = fault;
    context.Rsp = ((context.Rsp - 512) & ~static_cast<DWORD64>(15)) - 8;
    context.Rip = reinterpret_cast<DWORD64>(&resume_in_stop);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool fpu_install_fault_handler(fpu_fault_classifier classify, fpu_fault_stop stop) {
    installed_classifier = classify;
    installed_stop = stop;
    if (registration == nullptr) registration = AddVectoredExceptionHandler(1, on_exception);
    return registration != nullptr;
}

void fpu_remove_fault_handler() {
    if (registration != nullptr) RemoveVectoredExceptionHandler(registration);
    registration = nullptr;
    installed_classifier = nullptr;
    installed_stop = nullptr;
}

}  // namespace gpsum
