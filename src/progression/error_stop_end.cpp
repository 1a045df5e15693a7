// Kept alone in its file, so that a harness can stand in for it.
#include "progression/error_stop.h"

#include "platform/dos_files.h"

namespace gpsum {

void error_stop_end(int status) { dos::terminate(status); }

}  // namespace gpsum
