// The unit tests run under the program's own arithmetic environment, so
// that every operation rounds and reports as it does in a run.
#include "progression/fp_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!gpsum::fp_install()) return 1;
    gpsum::fp_setup();
    return RUN_ALL_TESTS();
}
