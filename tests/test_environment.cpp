// The unit tests run under the program's own arithmetic environment, so
// that every operation rounds and reports as it does in a run.  Only the
// tests do: GoogleTest's own floating point (its timings, its printing)
// runs between them under the unit's masked reset word, where it cannot
// fault on a host that computes doubles on the x87 unit.
#include "platform/fpu.h"
#include "progression/fp_environment.h"

#include <gtest/gtest.h>

namespace {

class run_environment_per_test : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { gpsum::fp_setup(); }
    void OnTestEnd(const testing::TestInfo&) override { gpsum::fpu_init(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!gpsum::fp_install()) return 1;
    testing::UnitTest::GetInstance()->listeners().Append(new run_environment_per_test);
    return RUN_ALL_TESTS();
}
