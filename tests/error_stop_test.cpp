// The fault handler and the error stop, as processes: the exact two lines,
// status 3, and which pending fault decides.
#include "platform/extended.h"
#include "progression/error_stop.h"
#include "progression/fp_environment.h"
#include "ext_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

// The exact bytes are compared by the end-to-end tests; a death test on
// Windows reads the child's output in text mode, so there only the fault
// line is matched.
std::string stop_text(const std::string& message) {
#ifdef _WIN32
    return "Floating point error: " + message + "\\.";
#else
    return "^Floating point error: " + message + "\\.\r\nAbnormal program termination\r\n$";
#endif
}

TEST(error_stop, every_fault_index_writes_its_message_and_ends_with_status_3) {
    for (int index = 1; index <= 7; ++index) {
        SCOPED_TRACE(index);
        std::string message = gpsum::fault_table[index - 1].message;
        EXPECT_EXIT(gpsum::__fperror(index), testing::ExitedWithCode(3), stop_text(message));
    }
}

TEST(error_stop, the_lowest_pending_flag_decides) {
    const std::uint16_t control = gpsum::__default87;
    // Invalid, zero divide and overflow pending: invalid decides.
    EXPECT_EXIT(gpsum::fp_fault_handler(0x000D, control), testing::ExitedWithCode(3), stop_text("Domain"));
    // Masked underflow and precision flags are set too, but do not count.
    EXPECT_EXIT(gpsum::fp_fault_handler(0x003C, control), testing::ExitedWithCode(3), stop_text("Divide by 0"));
    EXPECT_EXIT(gpsum::fp_fault_handler(0x0038, control), testing::ExitedWithCode(3), stop_text("Overflow"));
}

TEST(error_stop, a_denormal_operand_report_is_absorbed) {
    EXPECT_TRUE(gpsum::fp_fault_handler(0x0022, gpsum::__default87));
}

TEST(error_stop, faults_of_the_arithmetic_reach_the_stop) {
    const gpsum::extended zero = bits(0x0000, 0);
    const gpsum::extended one = bits(0x3FFF, 0x8000000000000000);
    const gpsum::extended largest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
    const gpsum::extended nan = bits(0x7FFF, 0xC000000000000000);
    EXPECT_EXIT(gpsum::ext_div(one, zero), testing::ExitedWithCode(3), stop_text("Divide by 0"));
    EXPECT_EXIT(gpsum::ext_div(zero, zero), testing::ExitedWithCode(3), stop_text("Domain"));
    EXPECT_EXIT(gpsum::ext_mul(largest, largest), testing::ExitedWithCode(3), stop_text("Overflow"));
    EXPECT_EXIT(gpsum::ext_add(largest, largest), testing::ExitedWithCode(3), stop_text("Overflow"));
    EXPECT_EXIT(gpsum::ext_to_single(bits(0x407E, 0xFFFFFF8000000000)), testing::ExitedWithCode(3),
                stop_text("Overflow"));
    EXPECT_EXIT(gpsum::ext_compare(nan, one), testing::ExitedWithCode(3), stop_text("Domain"));
    EXPECT_EXIT(gpsum::ext_trunc_i16(bits(0x400F, 0x8000000000000000)), testing::ExitedWithCode(3),
                stop_text("Domain"));
}

}  // namespace
}  // namespace gpsum_test
