#include "jobs/lost_input_guard.h"

#include "numfiles/file_names.h"
#include "numfiles/name_lookup.h"

namespace gpsum::cli {

// Below this layer the name lookup has looked in every case: a failure
// here is the input's, whatever its name.
dos::result lost_input_guard::open(const char* name, dos::access mode) {
    bool input = same_ignoring_ascii_case(name, input_name);
    if (!input && mode != dos::access::read_only && folder_refusal() != dos::error_none)
        return dos::failure(folder_refusal());
    dos::result r = folder_.open(name, mode);
    bool lost = walked_ || r.error == dos::error_ambiguous_name;
    if (input && mode == dos::access::read_only && !r.ok() && lost && lost_ == dos::error_none) lost_ = r.error;
    return r;
}

dos::result lost_input_guard::create(const char* name) {
    if (folder_refusal() != dos::error_none) return dos::failure(folder_refusal());
    return folder_.create(name);
}

int lost_input_guard::folder_refusal() const {
    int below = folder_.policy().folder_refusal();
    return below != dos::error_none ? below : lost_;
}

}  // namespace gpsum::cli
