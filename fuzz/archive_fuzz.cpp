// The archive check over arbitrary bytes taken as an archive: no crash, no
// leak, memory bounded by libFuzzer's limit, and no folder OK unless its
// izvads.txt holds what its run gives (or the run stops).  The seeds are
// small archives of every format read, which the mutations damage.
#include "harness.h"

#include "discovery/archive_folders.h"
#include "jobs/folder_job.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpsum::cli::archive_check check;
    check.read_bytes("fuzzed", data, size);
    gpsum::cli::list_entry e;
    while (check.next(e)) {
        gpsum::cli::folder_record r = gpsum::cli::check_folder(e, gpsum::dos::folder_rules{});
        if (r.status() != 0) continue;
        using kind = gpsum::cli::outcome_kind;
        bool ok = r.came_to == kind::ok || r.came_to == kind::stops || r.came_to == kind::stops_unverified;
        if (!ok) gpsum_fuzz::violated("status 0 without an OK");
        if (r.came_to == kind::ok && (!r.found_known || r.found != r.expected))
            gpsum_fuzz::violated("an OK whose izvads.txt differs");
        if (r.folder.rfind("fuzzed", 0) != 0) gpsum_fuzz::violated("a folder outside the archive");
    }
    return 0;
}
