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

// A death test needs a child process, which wasm32 under node cannot start;
// there the end-to-end tests see the stop of the command itself.
#if GTEST_HAS_DEATH_TEST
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
    // Written out here, not taken from the table under test.
    const char* const messages[7] = {
        "Domain", "Denormal", "Divide by 0", "Overflow", "Underflow", "Partial loss of precision", "Stack fault"};
    for (int index = 1; index <= 7; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EXIT(gpsum::fperror(index), testing::ExitedWithCode(3), stop_text(messages[index - 1]));
    }
}
#endif

TEST(error_stop, the_report_holds_the_exact_two_lines) {
    struct row {
        int index;
        const char* bytes;
    };
    // clang-format off
    const row rows[] = {
        {1, "Floating point error: Domain.\r\nAbnormal program termination\r\n"},
        {2, "Floating point error: Denormal.\r\nAbnormal program termination\r\n"},
        {3, "Floating point error: Divide by 0.\r\nAbnormal program termination\r\n"},
        {4, "Floating point error: Overflow.\r\nAbnormal program termination\r\n"},
        {5, "Floating point error: Underflow.\r\nAbnormal program termination\r\n"},
        {6, "Floating point error: Partial loss of precision.\r\nAbnormal program termination\r\n"},
        {7, "Floating point error: Stack fault.\r\nAbnormal program termination\r\n"},
    };
    // clang-format on
    for (const row& r : rows) {
        gpsum::stop_report report = gpsum::make_stop_report(r.index);
        EXPECT_EQ(std::string(report.lines, report.length), r.bytes);
        EXPECT_EQ(report.length - report.first_length, 30u);
    }
    EXPECT_EQ(gpsum::make_stop_report(3).length, 66u);
    EXPECT_EQ(gpsum::make_stop_report(1).length, 61u);
    EXPECT_EQ(gpsum::make_stop_report(4).length, 63u);
}

TEST(error_stop, the_lowest_pending_flag_decides) {
    const std::uint16_t control = gpsum::default87;
    // Invalid, zero divide and overflow pending: invalid decides.
    EXPECT_EQ(gpsum::fp_fault_index(0x000D, control), 1);
    // Masked underflow and precision flags are set too, but do not count.
    EXPECT_EQ(gpsum::fp_fault_index(0x003C, control), 3);
    EXPECT_EQ(gpsum::fp_fault_index(0x0038, control), 4);
    EXPECT_EQ(gpsum::fp_fault_index(0x0030, control), 0);
    // A stack fault is flagged as invalid too.
    EXPECT_EQ(gpsum::fp_fault_index(0x0041, control), 1);
}

TEST(error_stop, a_denormal_operand_report_is_absorbed) {
    EXPECT_EQ(gpsum::fp_fault_index(0x0022, gpsum::default87), 0);
}

#if GTEST_HAS_DEATH_TEST
// The statement under the run's control word, set in the process that runs
// it: a death test's child on Windows is a new process, which starts from
// main, not from the test.
template <typename Statement>
void under_run_word(Statement statement) {
    gpsum::fp_setup();
    statement();
}

TEST(error_stop, faults_of_the_arithmetic_reach_the_stop) {
    const gpsum::extended zero = bits(0x0000, 0);
    const gpsum::extended one = bits(0x3FFF, 0x8000000000000000);
    const gpsum::extended largest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
    const gpsum::extended nan = bits(0x7FFF, 0xC000000000000000);
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_div(one, zero); }), testing::ExitedWithCode(3),
                stop_text("Divide by 0"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_div(zero, zero); }), testing::ExitedWithCode(3), stop_text("Domain"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_mul(largest, largest); }), testing::ExitedWithCode(3),
                stop_text("Overflow"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_add(largest, largest); }), testing::ExitedWithCode(3),
                stop_text("Overflow"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_to_single(bits(0x407E, 0xFFFFFF8000000000)); }),
                testing::ExitedWithCode(3), stop_text("Overflow"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_compare(nan, one); }), testing::ExitedWithCode(3), stop_text("Domain"));
    EXPECT_EXIT(under_run_word([&] { gpsum::ext_trunc_i16(bits(0x400F, 0x8000000000000000)); }),
                testing::ExitedWithCode(3), stop_text("Domain"));
}
#endif

}  // namespace
}  // namespace gpsum_test
