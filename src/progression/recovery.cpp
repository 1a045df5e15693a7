#include "progression/recovery.h"

namespace gpsum {

namespace {

// Per thread, and set only around a guarded step: the one piece of state a
// fault report reaches without being handed it.
thread_local recovery_point* armed = nullptr;

}  // namespace

void arm_recovery(recovery_point& point) {
    point.outer = armed;
    armed = &point;
}

void disarm_recovery(recovery_point& point) { armed = point.outer; }

void recover_from_stop(const stop_report& report) {
    recovery_point* point = armed;
    if (point == nullptr) return;
    // Disarmed before the jump: a fault while the caller cleans up is not
    // sent back into a frame that has gone.
    armed = point->outer;
    point->report = report;
    GPSUM_RECOVERY_JUMP(point->buffer);
}

}  // namespace gpsum
