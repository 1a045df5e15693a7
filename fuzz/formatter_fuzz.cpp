// The result formatter over 80-bit patterns that a run can produce (finite
// values, denormals, both zeros), with the form of the text checked: fixed
// notation for the middle magnitudes and scientific notation beyond them, at
// most 15 characters and a sign, no trailing zero after a point.
#include "harness.h"

#include "numfiles/filestream.h"
#include "numfiles/result_formatter.h"
#include "progression/fp_environment.h"

#include <cstring>
#include <string>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

void check_text(const std::string& text, int field) {
    std::string body = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (body.empty() || body.size() > 15) gpsum_fuzz::violated("text too long or empty");
    std::size_t e = body.find('e');
    std::string digits = body.substr(0, e);
    if (digits.empty() || !digit(digits[0])) gpsum_fuzz::violated("no leading digit");
    std::size_t point = digits.find('.');
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (!digit(digits[i]) && i != point) gpsum_fuzz::violated("a stray character");
    if (point != std::string::npos && (digits.back() == '0' || digits.back() == '.'))
        gpsum_fuzz::violated("a trailing zero or point");
    int b = field == 0 ? 0 : field - 16383;
    if (e == std::string::npos) {
        // Fixed notation: from 0.0001 (the binade of 2^-14 may go either
        // way) to just below 2^24; denormals are written as 0.
        if (field != 0 && (b < -14 || b > 23)) gpsum_fuzz::violated("fixed notation out of its range");
        if (point != std::string::npos && digits.size() - point - 1 > 6) gpsum_fuzz::violated("over six decimals");
        return;
    }
    if (field == 0 || (b >= -13 && b <= 23)) gpsum_fuzz::violated("scientific notation in the fixed range");
    std::string exponent = body.substr(e + 1);
    if (exponent.size() < 3 || exponent.size() > 5 || (exponent[0] != '+' && exponent[0] != '-'))
        gpsum_fuzz::violated("a malformed exponent");
    for (std::size_t i = 1; i < exponent.size(); ++i)
        if (!digit(exponent[i])) gpsum_fuzz::violated("a malformed exponent");
    if (point != std::string::npos && digits.size() - point - 1 > 6) gpsum_fuzz::violated("over seven digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    std::uint64_t mantissa;
    std::uint16_t field;
    std::memcpy(&mantissa, data, 8);
    std::memcpy(&field, data + 8, 2);
    int exponent = field & 0x7FFF;
    bool integer_bit = (mantissa >> 63) != 0;
    // Only what the unit produces: no infinities or NaNs, no unnormals, no
    // pseudo-denormals.
    if (exponent == 0x7FFF || (exponent != 0 && !integer_bit) || (exponent == 0 && integer_bit)) return 0;

    gpsum::dos::memory_files files;
    gpsum_fuzz::ready_unit();
    if (GPSUM_FUZZ_CATCH_STOP()) gpsum_fuzz::violated("the formatter faulted on a finite value");
    {
        gpsum::filestream stream(files);
        gpsum::create_for_writing(stream, "izvads.txt");
        gpsum::put_extended(stream, gpsum::ext_from_bits(field, mantissa));
        gpsum::close(stream);
    }
    GPSUM_FUZZ_END_CATCH();
    check_text(files.files["izvads.txt"].bytes, exponent);
    return 0;
}
