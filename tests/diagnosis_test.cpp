// The explanations of a mismatch, tried in their order on stored texts.
#include "report/diagnosis.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

using gpsum::cli::diagnosis;

// The first argument is the sign and exponent field, the second the 64-bit mantissa with its
// leading 1 written out. Here 0x4004 - 0x3FFF = 5 and the mantissa stands for 1.5, so the value is
// 1.5 * 2^5 = 48.
constexpr gpsum::extended forty_eight = gpsum::ext_from_bits(0x4004, 0xC000000000000000u);
constexpr gpsum::extended fraction = gpsum::ext_from_bits(0x4003, 0x8700000000000000u);  // 16.875
// Large enough that its expected text is rounded to seven digits, 1.743281e+09, so a stored text
// can show more digits than the expected one and still fit the value.
constexpr gpsum::extended large = gpsum::ext_from_bits(0x401D, 0xCFD0B3C000000000u);     // 1743280608

TEST(diagnosis, the_first_explanation_that_fits_is_named) {
    struct row {
        std::string found;
        std::string expected;
        gpsum::extended value;
        bool input_newer;
        diagnosis want;
    };
    // text_form fits when the value, rounded to the last digit the stored text shows, gives that
    // text. "16.8" is 0.075 away from 16.875 where half a unit is 0.05, so that row falls through
    // to the newer input. "1.743280e+09" is 608 away where half a unit is 500, and fails;
    // "1.7432806e+09" is 8 away where half a unit is 50, and fits. "0e+5" fits 48, which is 0 to
    // the nearest 100000, while a plain "0" does not.
    const row rows[] = {
        {"48.000000", "48", forty_eight, false, diagnosis::text_form},
        {"4.8E+01", "48", forty_eight, false, diagnosis::text_form},
        {"+48", "48", forty_eight, false, diagnosis::text_form},
        {"   48", "48", forty_eight, false, diagnosis::text_form},
        {"\t0.48e2", "48", forty_eight, false, diagnosis::text_form},
        {"16.9", "16.875", fraction, false, diagnosis::text_form},
        {"16.88", "16.875", fraction, false, diagnosis::text_form},  // a tie: either neighbour
        {"16.87", "16.875", fraction, false, diagnosis::text_form},
        {"16.8", "16.875", fraction, true, diagnosis::input_newer},
        {"17", "16.875", fraction, false, diagnosis::text_form},
        {"16.875000000000000000001", "16.875", fraction, false, diagnosis::none},
        {"-16.875", "16.875", fraction, false, diagnosis::none},
        {"48.", "48", forty_eight, false, diagnosis::text_form},
        {"48 ", "48", forty_eight, false, diagnosis::none},
        {"4.8E", "48", forty_eight, false, diagnosis::none},
        {"0", "48", forty_eight, false, diagnosis::none},
        {"0e+5", "48", forty_eight, false, diagnosis::text_form},
        {"5e+9999999999", "48", forty_eight, false, diagnosis::none},
        {"1e-9999999999", "48", forty_eight, false, diagnosis::none},
        {"48\r\n", "48", forty_eight, false, diagnosis::line_end},
        {"48\n", "48", forty_eight, true, diagnosis::line_end},
        {"48\x1a", "48", forty_eight, false, diagnosis::line_end},
        {"48\n\n", "48", forty_eight, false, diagnosis::none},
        {"48\r\n\x1a", "48", forty_eight, false, diagnosis::none},
        {"", "48", forty_eight, true, diagnosis::empty},
        {"49", "48", forty_eight, true, diagnosis::input_newer},
        {"49", "48", forty_eight, false, diagnosis::none},
        {"1.743280e+09", "1.743281e+09", large, false, diagnosis::none},
        {"1.7432806e+09", "1.743281e+09", large, false, diagnosis::text_form},
        {"1743280608", "1.743281e+09", large, false, diagnosis::text_form},
        {"1743280608.0000000000000000000000000000000000000001", "1.743281e+09", large, false, diagnosis::none},
    };
    // The rows "48\n" and "" have a newer input too, yet want line_end and empty: both
    // explanations take precedence over input_newer.
    for (const row& r : rows) {
        SCOPED_TRACE(r.found);
        gpsum::cli::mismatch_facts facts;
        facts.found = r.found;
        // The size equals the length of the text, so the file counts as read to its end; the next
        // test covers a size that differs.
        facts.found_size = static_cast<std::int64_t>(r.found.size());
        facts.expected = r.expected;
        facts.value = r.value;
        facts.times_known = true;
        facts.input_newer = r.input_newer;
        EXPECT_EQ(gpsum::cli::diagnose(facts), r.want);
        // Without the times, input_newer is never named.
        facts.times_known = false;
        facts.input_newer = false;
        // Just the rows that wanted input_newer change, and they fall to none because no other
        // explanation fits them, as with "49" for 48.
        diagnosis timeless = r.want == diagnosis::input_newer ? diagnosis::none : r.want;
        EXPECT_EQ(gpsum::cli::diagnose(facts), timeless);
    }
}

// Only what was read is weighed: a longer file is not diagnosed.
TEST(diagnosis, a_file_longer_than_what_was_read_is_none) {
    gpsum::cli::mismatch_facts facts;
    std::string found = std::string(64, ' ');
    facts.found = found;
    // One byte more than the 64 held in found, so the text is known to be incomplete.
    facts.found_size = 65;
    facts.expected = "48";
    facts.value = forty_eight;
    facts.times_known = true;
    // A newer input is enough to explain "49" in the table above. Wanting none here shows that an
    // incomplete text rules out even that explanation.
    facts.input_newer = true;
    EXPECT_EQ(gpsum::cli::diagnose(facts), diagnosis::none);
}

TEST(diagnosis, names) {
    // none has a null name, not an empty string, so a caller has to test the pointer before using
    // it as text.
    EXPECT_EQ(gpsum::cli::diagnosis_name(diagnosis::none), nullptr);
    EXPECT_STREQ(gpsum::cli::diagnosis_name(diagnosis::text_form), "text_form");
    EXPECT_STREQ(gpsum::cli::diagnosis_name(diagnosis::line_end), "line_end");
    EXPECT_STREQ(gpsum::cli::diagnosis_name(diagnosis::empty), "empty");
    EXPECT_STREQ(gpsum::cli::diagnosis_name(diagnosis::input_newer), "input_newer");
}

// A JSON name read back gives its diagnosis, and the words the text line
// shows for it; what is no name is none, which has no words.
TEST(diagnosis, a_name_read_back_and_its_words) {
    struct row {
        const char* name;
        diagnosis d;
        const char* words;
    };
    // Names match exactly: a capital letter or a trailing space makes one unknown. The word "none"
    // is no name either, in line with the null that diagnosis_name gives for it.
    const row rows[] = {
        {"precision_53", diagnosis::precision_53, "as made with 53-bit precision"},
        {"precision_24", diagnosis::precision_24, "as made with 24-bit precision"},
        {"extended_powers", diagnosis::extended_powers, "as made with the powers kept extended"},
        {"text_form", diagnosis::text_form, "the same number written another way, to the digits it shows"},
        {"line_end", diagnosis::line_end, "the same result with a line end or an end-of-file mark after it"},
        {"empty", diagnosis::empty, "an empty file, as a write cut short leaves it"},
        {"input_newer", diagnosis::input_newer, "IEVADS.TXT was modified after izvads.txt"},
        {"", diagnosis::none, ""},
        {"none", diagnosis::none, ""},
        {"Text_form", diagnosis::none, ""},
        {"text_form ", diagnosis::none, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(gpsum::cli::diagnosis_named(r.name), r.d);
        // The input's name goes first, then the output's. Only the words for input_newer show
        // them, so a swap of the two would be seen in that row alone.
        EXPECT_EQ(gpsum::cli::diagnosis_words(r.d, "IEVADS.TXT", "izvads.txt"), r.words);
    }
}

}  // namespace
}  // namespace gpsum_test
