// wasm32 under node: the program sees no signal (node takes them and ends
// as their default action says) and has no thread to watch with, so no
// interruption is ever requested and a write has nothing to wait for.
#include "platform/interrupts.h"

namespace gpsum {

struct interrupt_watch::state {};

interrupt_watch::interrupt_watch() : state_(nullptr) {}

interrupt_watch::~interrupt_watch() { delete state_; }

bool interrupt_watch::requested() const { return false; }

void interrupt_watch::enter_write() {}

void interrupt_watch::leave_write() {}

}  // namespace gpsum
