// The text of the progress line, for given counts and times.
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

using gpsum::cli::progress_line;

// Each row gives counts and a time and the exact line they must produce. A total of 0 drops the
// "of" part, and the time left shows only with a rate above 0 and folders still to do: 380 folders
// at 96/s give 4 s.
TEST(progress_line, text) {
    struct row {
        std::uint64_t done, failed, total;
        long long milliseconds;
        const char* text;
    };
    // clang-format off
    const row rows[] = {
        {12345, 3, 0, 1541, "gpsum: 12345 folders, 3 failed, 8011/s"},
        {0, 0, 0, 1000, "gpsum: 0 folders, 0 failed, 0/s"},
        {0, 0, 500, 1000, "gpsum: 0 of 500 folders, 0 failed, 0/s"},
        {120, 0, 500, 1250, "gpsum: 120 of 500 folders, 0 failed, 96/s, 4 s left"},
        {100, 2, 100, 2000, "gpsum: 100 of 100 folders, 2 failed, 50/s"},
        {10, 1, 10000, 1000, "gpsum: 10 of 10000 folders, 1 failed, 10/s, 17 min left"},
        {1, 0, 1000000, 1000, "gpsum: 1 of 1000000 folders, 0 failed, 1/s, 278 h left"},
        {18446744073709551615u, 18446744073709551615u, 18446744073709551615u, 1000,
         "gpsum: 18446744073709551615 of 18446744073709551615 folders, 184467440737095516"},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        char text[80];
        // The text is taken by the returned length, not up to a terminator. In the last row the
        // line is cut at 79 characters, one less than the array holds.
        unsigned n = progress_line::format(text, r.done, r.failed, r.total, std::chrono::milliseconds(r.milliseconds));
        EXPECT_EQ(std::string(text, n), r.text);
    }
}

}  // namespace
}  // namespace gpsum_test
