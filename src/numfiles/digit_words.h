// Eight bytes of text at a time: which of them are decimal digits and what
// number the digits make.  Internal to the number reader.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace gpsum {

// Eight bytes as one word, the first in the low byte, on any host.
inline std::uint64_t eight_bytes(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline constexpr std::uint64_t eight_zeros = 0x3030303030303030u;

// Whether all eight bytes are '0' to '9': the high nibble of each is 3,
// and stays 3 with 6 added (no byte then carries into the next).
inline bool eight_digits(std::uint64_t v) {
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0u;
    return (v & high_nibbles) == eight_zeros && ((v + 0x0606060606060606u) & high_nibbles) == eight_zeros;
}

// How many of the bytes, from the first, are '0' to '9' (0 to 8).  With
// x = byte ^ '0', a digit is an x of 0 to 9: x + 0x76 stays below 0x80 for
// those, and x or x + 0x76 reaches 0x80 for every other byte.  An x of
// 0x8A or more carries into the byte after it, so only later bytes can be
// marked wrongly: the first byte marked is the first that is no digit.
inline int leading_digits(std::uint64_t v) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    std::uint64_t x = v ^ eight_zeros;
    std::uint64_t marked = (x | (x + 0x7676767676767676u)) & high_bits;
    return marked == 0 ? 8 : std::countr_zero(marked) / 8;
}

// The digit values of eight digit bytes, one a byte, the first the most
// significant, as a number: pairs, then fours, then the eight, each lane too
// wide to carry into the next.
inline std::uint64_t value_of_digit_values(std::uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// Eight digits as a number.
inline std::uint64_t value_of_eight(std::uint64_t v) { return value_of_digit_values(v - eight_zeros); }

// The first n digits (1 to 8) of v as a number, whatever the bytes after
// them: those bytes are shifted out, and the zeros shifted in lead.  A byte
// below '0' after them borrows from the bytes after it only.
inline std::uint64_t value_of_first(std::uint64_t v, int n) {
    return value_of_digit_values((v - eight_zeros) << (8 * (8 - n)));
}

}  // namespace gpsum
