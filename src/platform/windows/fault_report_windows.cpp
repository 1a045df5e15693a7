// The x87 unit's reports on Windows: an unmasked x87 exception reaches a
// vectored exception handler as EXCEPTION_FLT_*, with the unit's status and
// control words in the context's FXSAVE area.
#include "platform/fpu.h"

#include <windows.h>

namespace gpsum {

namespace {

fpu_fault_handler installed_handler = nullptr;
void* registration = nullptr;

bool is_unit_report(DWORD code) {
    switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    if (!is_unit_report(exception->ExceptionRecord->ExceptionCode) || installed_handler == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;
    XMM_SAVE_AREA32& saved = exception->ContextRecord->FltSave;
    std::uint16_t status = saved.StatusWord;
    std::uint16_t control = saved.ControlWord;
    auto pending = static_cast<std::uint16_t>(status & ~control & fpu_flag_bits);
    if (pending != 0 && installed_handler(status, control)) {
        // Absorbed: resume without the flags that would report it again.
        saved.StatusWord = static_cast<WORD>(status & ~(pending | 0x8080));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void fpu_install_fault_handler(fpu_fault_handler handler) {
    installed_handler = handler;
    if (registration == nullptr) registration = AddVectoredExceptionHandler(1, on_exception);
}

void fpu_remove_fault_handler() {
    if (registration != nullptr) RemoveVectoredExceptionHandler(registration);
    registration = nullptr;
    installed_handler = nullptr;
}

}  // namespace gpsum
