// Rounding an integer to nearest, ties to even: the one tie rule of every
// place that rounds in integers (the software arithmetic's round and pack,
// the number reader's digit steps, the power loops' integer steps), so that
// a tie cannot go one way in one copy and the other way in another.
//
// The functions take any unsigned integer type, unsigned __int128 included
// (which the standard's traits do not count as one without extensions).
#pragma once

namespace gpsum {

// Whether `kept`, with the bits `dropped` cut off below it, rounds up:
// when what is cut off is above half, or exactly half and kept is odd.
// `half` is the weight of the highest bit cut off (dropped < 2 half), or 0
// when no bit is cut off (dropped then 0, and nothing rounds).  Written
// without branches: the number reader's steps want none where the data
// decides.
template <typename uint>
constexpr bool half_even_rounds_up(uint kept, uint dropped, uint half) {
    return (dropped > half) | ((dropped == half) & (half != 0) & ((kept & 1) != 0));
}

template <typename uint>
struct half_even_shift {
    uint value;    // at most 2^(width - n): that value only by a carry out of the width - n bits kept
    bool inexact;  // a bit cut off was set
};

// v 2^-n rounded to nearest, ties to even, for any n >= 0: v itself at 0,
// and at n equal to the width of the type or beyond, 1 for a v above half
// of 2^n and 0 otherwise (a tie there goes to 0, the even one).
template <typename uint>
constexpr half_even_shift<uint> shift_right_half_even(uint v, int n) {
    constexpr int width = static_cast<int>(sizeof(uint) * 8);
    if (n <= 0) return {v, false};
    if (n > width) return {uint{0}, v != 0};
    uint one = 1;
    uint half = one << (n - 1);
    uint kept = n == width ? uint{0} : v >> n;
    uint dropped = n == width ? v : v & (half | (half - 1));
    return {static_cast<uint>(kept + (half_even_rounds_up(kept, dropped, half) ? one : uint{0})), dropped != 0};
}

}  // namespace gpsum
