/*
 * Readies the arithmetic unit and ends the process on failure.
 */
#include "harness.h"

#include "progression/fp_environment.h"

#include <cstdio>
#include <cstdlib>

namespace gpsum_fuzz {

gpsum::recovery_point stop_point;

void ready_unit() {
    if (!gpsum::fp_install()) violated("no fault handler");
    gpsum::fp_setup();
}

void violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    // SIGABRT makes libFuzzer save the failing input.
    std::abort();
}

}  // namespace gpsum_fuzz
