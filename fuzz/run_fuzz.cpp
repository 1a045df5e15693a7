// The whole run in-process over arbitrary "ievads.txt" bytes, on the
// in-memory file services: it must end normally with status 0 or 1, or in
// the error stop, and leave izvads.txt either holding a number or (after a
// stop) as it was; it must release every handle; and a fixed input must
// then give what it gives in a fresh process.
#include "harness.h"

#include "progression/run.h"

#include <string>

namespace {

gpsum::outcome run_on(const std::string& input, gpsum::dos::memory_files& files) {
    files.files["ievads.txt"].bytes = input;
    files.files["izvads.txt"].bytes = "older";
    return gpsum::run(files);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpsum::dos::memory_files files;
    gpsum::outcome o = run_on(std::string(reinterpret_cast<const char*>(data), size), files);
    const std::string& output = files.files["izvads.txt"].bytes;
    if (files.open_handles() != 0) gpsum_fuzz::violated("a run left a handle open");
    if (o.status == 3) {
        if (output != "older") gpsum_fuzz::violated("an error stop touched izvads.txt");
        if (o.stop.fault_index != 1 && o.stop.fault_index != 3 && o.stop.fault_index != 4)
            gpsum_fuzz::violated("a stop of a masked fault");
    } else if (o.status == 0) {
        if (output.empty() || output.size() > 16 || output != o.text) gpsum_fuzz::violated("no number written");
    } else {
        gpsum_fuzz::violated("a run with its files in place ended with status 1");
    }

    // Whatever the fuzzed run left behind, the next run starts afresh.
    gpsum::dos::memory_files fresh;
    gpsum::outcome again = run_on("3 5 2 4 8", fresh);
    if (again.status != 0 || fresh.files["izvads.txt"].bytes != "48") gpsum_fuzz::violated("a later run differs");
    return 0;
}
