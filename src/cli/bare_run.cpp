#include "cli/bare_run.h"

#include "numfiles/name_lookup.h"
#include "platform/process.h"
#include "progression/fp_environment.h"
#include "progression/run.h"

namespace gpsum {

int bare_run() {
    ignore_write_signals();
    host_files files;
    name_lookup names(files);
    outcome o = run(names);
    if (o.setup_failed) {
        static constexpr char line[] = "gpsum: cannot install the floating-point fault handler\n";
        write_standard_error(line, sizeof line - 1);
        return o.status;
    }
    if (o.status == error_stop_status) {
        // A stop ends at once, as it always has: no end procedure runs, and
        // lines that cannot be written change nothing.
        write_stop_lines(o.stop);
        end_process(error_stop_status);
    }
    fp_shutdown();
    return o.status;
}

}  // namespace gpsum
