#pragma once

namespace gpsum {

// The run in the current folder with the host's file services, as gpsum
// with no arguments does it: nothing printed on a normal run, a stop's two
// lines on the standard error and status 3.  Returns the exit status of a
// normal end; a stop ends the process itself.
int bare_run();

}  // namespace gpsum
