// The few ways other builds of the program are known to have computed: the
// whole run under another precision control (a runtime or system whose
// default control word a rebuild inherited), or with the two running
// powers kept as extended numbers (a port that declared them so).  Used
// only to remake a stored result; the program itself is `program`.
//
// What the program's shortcuts become under a variant.  The precision
// control rounds the results of the four operations only: comparisons,
// loads and stores to single are untouched, so the comparisons taken from
// the bits (ext_less_plain), the loop counts (iterations_below) and the
// reading loop's end after a failed read hold under every variant as they
// are.  The reader gathers digits as an integer only while they are exact
// at the variant's precision (number_reader.cpp, held against its per-step
// steps).  The power loops' integer steps and jumps assume 64-bit products
// and single powers, and are not taken: a variant's loops are literal.
#pragma once

#include <cstdint>

namespace gpsum {

enum class arithmetic_variant {
    program,          // as the program is defined
    precision_53,     // precision control 10: every operation rounded to 53 bits
    precision_24,     // precision control 00: to 24 bits
    extended_powers,  // jauda and kvadr never stored to single
};

// Bits of significand the four operations round to under the variant.
constexpr int significand_bits(arithmetic_variant v) {
    switch (v) {
    case arithmetic_variant::precision_53: return 53;
    case arithmetic_variant::precision_24: return 24;
    case arithmetic_variant::program:
    case arithmetic_variant::extended_powers: break;
    }
    return 64;
}

// The longest loop a variant's run takes.  Every build that can have made
// a stored result counted its loops in 16-bit integers, which never reach
// a bound above this and so never end those loops: no such result exists
// to remake.  The variants' loops are literal, and this bound keeps them
// to milliseconds.
inline constexpr std::uint64_t variant_loop_limit = 32767;

}  // namespace gpsum
