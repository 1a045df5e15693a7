// The recovery point of a run: where an error stop leaves for, per thread,
// so that the run's caller gets the stop as an outcome and carries on.
//
// The jump crosses only frames of the run's own arithmetic and reading,
// which own nothing: the streams and handles belong to the caller of the
// guarded step, which releases them after the jump.
#pragma once

#include "progression/error_stop.h"

#if defined(_WIN32)
// Plain register save and restore: no unwinding of the frames crossed.
using recovery_buffer = void* [5];
#define GPSUM_RECOVERY_SET(buffer) __builtin_setjmp(buffer)
#define GPSUM_RECOVERY_JUMP(buffer) __builtin_longjmp(buffer, 1)
#else
#include <csetjmp>
// The signal mask is not saved: SIGFPE stays unblocked in its handler, so a
// jump out of it leaves the mask as it was, and no system call is spent.
using recovery_buffer = sigjmp_buf;
#define GPSUM_RECOVERY_SET(buffer) sigsetjmp(buffer, 0)
#define GPSUM_RECOVERY_JUMP(buffer) siglongjmp(buffer, 1)
#endif

namespace gpsum {

struct recovery_point {
    recovery_buffer buffer;
    stop_report report;
    recovery_point* outer = nullptr;
};

// Makes point this thread's recovery point until it is disarmed.
void arm_recovery(recovery_point& point);
void disarm_recovery(recovery_point& point);

// With a recovery point armed on this thread, records the report there and
// jumps to it; otherwise returns.
void recover_from_stop(const stop_report& report);

}  // namespace gpsum
