#include "platform/interrupts.h"

namespace gpsum {

// The console's Ctrl-C ends the process through its own handler; nothing
// is watched here.
struct interrupt_watch::state {};
interrupt_watch::interrupt_watch() : state_(nullptr) {}
interrupt_watch::~interrupt_watch() = default;
bool interrupt_watch::requested() const { return false; }
void interrupt_watch::enter_write() {}
void interrupt_watch::leave_write() {}

}  // namespace gpsum
