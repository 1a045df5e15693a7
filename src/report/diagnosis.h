// Why a check's izvads.txt differs from what the run gives: the first of a
// fixed list of explanations whose bytes are exactly the stored ones.
#pragma once

#include "platform/extended_bits.h"
#include "progression/arithmetic_variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gpsum::cli {

// In the order they are tried.  The ones that remake the result under
// another arithmetic come first: a variant's own bytes are the stronger
// explanation.
enum class diagnosis {
    none,             // none of them: a finding
    precision_53,     // the run's bytes under 53-bit precision control
    precision_24,     // under 24-bit precision control
    extended_powers,  // with jauda and kvadr kept extended
    text_form,        // the same number written another way
    line_end,         // the run's bytes, then CR LF, LF or Ctrl-Z
    empty,            // an empty file
    input_newer,      // none of those, and ievads.txt was modified after izvads.txt
};
inline constexpr int diagnoses = 8;
static_assert(diagnoses == static_cast<int>(diagnosis::input_newer) + 1);

// The run's bytes remade under a variant, into bytes; false where the
// variant makes none (it stops, declines, or the input cannot be read
// again).  Asked at most once for each variant, and only for a mismatch.
class variant_maker {
public:
    virtual bool remake(arithmetic_variant variant, std::string& bytes) = 0;

protected:
    ~variant_maker() = default;
};

// What a mismatch is weighed by, all of it known before the diagnosis but
// the variants' bytes, which maker gives when it is there.
struct mismatch_facts {
    std::string_view found;  // the bytes a check read of izvads.txt
    std::int64_t found_size = 0;
    std::string_view expected;  // the run's bytes
    extended value{};           // the run's result, whose text expected is
    bool times_known = false;   // both files' modification times are known
    bool input_newer = false;   // and ievads.txt's is the later
    variant_maker* maker = nullptr;
};

// The explanation, or none.  A file longer than what was read of it is
// none: its bytes past that are unknown.
diagnosis diagnose(const mismatch_facts& facts);

// The JSON name ("text_form", ...); null for none.
const char* diagnosis_name(diagnosis d);
// The diagnosis of a JSON name; none for any other text.
diagnosis diagnosis_named(std::string_view name);
// A diagnosis in the words of a check's text line ("as made with 24-bit
// precision"), naming the two files as they were found; empty for none.
std::string diagnosis_words(diagnosis d, std::string_view input_name, std::string_view output_name);
// A variant in words, as the text report and explain put it ("as made
// with 53-bit precision"); empty for the program.
const char* variant_words(arithmetic_variant v);

// The variant a diagnosis remakes the result under, and back; program
// and none for the others.
arithmetic_variant variant_of(diagnosis d);
diagnosis diagnosis_of(arithmetic_variant v);

// Whether text, after any blanks, is wholly one decimal number (an
// optional sign, digits with at most one point, an optional exponent)
// that is value at the digits it shows: within half a unit of its last
// digit of value's exact decimal, or equal to the number in run_text.
bool same_number(std::string_view text, extended value, std::string_view run_text);

}  // namespace gpsum::cli
