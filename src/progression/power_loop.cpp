// Why the shortcuts are exact.
//
// Rounding to nearest is symmetric, so |power| follows its own sequence
// m' = single(m × |q|), and the sign flips at every step when q is negative.
// That sequence is monotone (rounding is monotone): it rises for |q| >= 1
// and falls below, over finitely many singles, so once a step leaves m
// unchanged it stays so for good; the rest of the count only decides the
// sign.  Any count of 2^33 or more therefore ends at the same fixed point.
//
// Runs.  Within one segment of singles of one ulp u (a binade, or the
// denormal range) a power is N × u for an integer N.  Take
// D(N) = R64(N × |q|) − N, exact by Sterbenz's lemma for 1/2 < |q| < 2.  If
// d − 1/2 < D(N)/u < d + 1/2, with no tie, the store rounds N + D(N) to
// N + d: the step adds exactly d ulps.  D is strictly monotone in N along
// the steps (it grows in the direction they go, for |q| above and below 1
// alike), so along a run N, N + d, N + 2d, ... the lower bound, once true,
// stays true, and the upper bound is true up to one crossing and false after
// it.  A run is therefore checked at its first point and located at its last
// one, and jumped over in one move.  Ties, segment crossings (binades, the
// denormal range) and every step that could overflow are taken literally.
#include "progression/power_loop.h"


namespace gpsum {

namespace {

constexpr std::uint32_t segment_size = 1u << 23;
constexpr std::uint32_t infinity_bits = single_exponent_mask;
// Runs shorter than this are not worth locating.
constexpr std::uint64_t shortest_run = 4;

loop_count huge_count() { return loop_count{0, true}; }

single magnitude_step(std::uint32_t m, extended q_magnitude) {
    return ext_to_single(ext_mul(ext_from_single(single_from_bits(m)), q_magnitude));
}

// The magnitude step in integers, where it is safe to: m' = single(R64(m q))
// for a positive single m and |q| with a 64-bit significand sq and
// exponent eq (value sq 2^eq).
//
// Why it is exact.  m = sm 2^em with sm below 2^24; the product sm sq is an
// integer of at most 88 bits, formed here without loss in a 64-bit high
// part and a 32-bit low part.  The unit rounds it once to 64 bits, to
// nearest, ties to even: the same rounding is done here on the integer,
// carry included.  Storing to single rounds that 64-bit value once more, to
// 24 bits in the normal range and to a multiple of 2^-149 below it, ties to
// even again; a carry into 2^24 (or out of the denormal range) is the next
// binade, which the encoding of the bits takes care of.  Only the values for
// which these are the unit's whole story take this path: a normal |q|, a
// product whose value lies between 2^-1000 and 2^127 (no extended
// underflow, and a store that can neither overflow nor be near doing so).
// Every other step, the ones that could overflow above all, goes to the
// unit, whose fault it must be.
struct q_parts {
    std::uint64_t sig = 0;
    int exp = 0;        // |q| = sig 2^exp
    bool usable = false;
};

q_parts parts_of(extended q_magnitude) {
    q_parts p;
    int field = ext_biased_exponent(q_magnitude);
    if (field == 0 || field == ext_exponent_mask) return p;
    p.sig = ext_mantissa(q_magnitude);
    p.exp = field - ext_bias - 63;
    p.usable = true;
    return p;
}

// Rounds v 2^-shift to an integer, to nearest, ties to even; 0 < shift.
std::uint64_t round_shift_right(std::uint64_t v, int shift) {
    if (shift > 64) return 0;
    std::uint64_t kept = shift == 64 ? 0 : v >> shift;
    std::uint64_t rest = shift == 64 ? v : v & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    bool up = rest > half || (rest == half && (kept & 1) != 0);
    return kept + (up ? 1 : 0);
}

// false when the step must be taken on the unit.
bool integer_step(std::uint32_t m, const q_parts& q, std::uint32_t& next) {
    if (!q.usable || m == 0) return false;
    std::uint32_t field = m >> 23;
    std::uint64_t sm = m & single_fraction_mask;
    int em;
    if (field == 0) {
        em = -149;
    } else {
        sm |= std::uint64_t{1} << 23;
        em = static_cast<int>(field) - 127 - 23;
    }
    // sm sq = high 2^32 + low, high below 2^57, low below 2^32.
    std::uint64_t lo = sm * (q.sig & 0xFFFFFFFFu);
    std::uint64_t high = sm * (q.sig >> 32) + (lo >> 32);
    auto low = static_cast<std::uint32_t>(lo);
    int bits = 64 - __builtin_clzll(high) + 32;  // high is not 0: sm and sq are not
    std::uint64_t p64;
    int e64 = em + q.exp;  // value = sm sq 2^e64
    if (bits <= 64) {
        p64 = (high << 32) | low;
    } else {
        // R64: keep the top 64 bits, the dropped ones all in low.
        int shift = bits - 64;  // 1 .. 25
        p64 = (high << (32 - shift)) | (low >> shift);
        std::uint32_t rest = low & ((std::uint32_t{1} << shift) - 1);
        std::uint32_t half = std::uint32_t{1} << (shift - 1);
        if (rest > half || (rest == half && (p64 & 1) != 0)) {
            if (++p64 == 0) {  // carried out of 64 bits
                p64 = std::uint64_t{1} << 63;
                ++e64;
            }
        }
        e64 += shift;
    }
    int lead = __builtin_clzll(p64);
    p64 <<= lead;
    e64 -= lead;
    int e = e64 + 63;  // the value lies in [2^e, 2^(e+1))
    if (e > 126 || e < -1000) return false;
    if (e >= -126) {
        std::uint64_t r = round_shift_right(p64, 40);  // 24 bits, or 2^24
        std::uint32_t biased = static_cast<std::uint32_t>(e + 127);
        if (r == std::uint64_t{1} << 24) {
            r >>= 1;
            ++biased;
        }
        next = (biased << 23) | (static_cast<std::uint32_t>(r) & single_fraction_mask);
        return true;
    }
    // Below the normal range: a multiple of 2^-149; 2^23 of them is the
    // smallest normal, whose bits are the same number.
    int shift = -149 - e64;  // above 40 here
    next = static_cast<std::uint32_t>(round_shift_right(p64, shift));
    return true;
}


// Positions of the singles of one segment, m = segment × 2^23 + j, and the
// bounds (d ± 1/2) u of a run of steps of d ulps.
struct segment_walk {
    std::uint32_t segment;
    extended q;      // |q|, strictly between 1/2 and 2, not 1
    extended lower;  // (d - 1/2) u
    extended upper;  // (d + 1/2) u

    // D(N) at position j.
    extended drift(std::int64_t j) const {
        extended x = ext_from_single(single_from_bits((segment << 23) | static_cast<std::uint32_t>(j)));
        return ext_sub(ext_mul(x, q), x);
    }
    bool below_upper(std::int64_t j) const { return ext_less(drift(j), upper); }
};

bool between_half_and_two(extended q_magnitude) {
    int field = ext_biased_exponent(q_magnitude);
    std::uint64_t mantissa = ext_mantissa(q_magnitude);
    if (field == ext_bias) return mantissa != ext_integer_bit;    // (1, 2)
    if (field == ext_bias - 1) return mantissa != ext_integer_bit;  // (1/2, 1)
    return false;
}

// An estimate of how many steps of d ulps a run from j0 takes before D
// reaches (d + 1/2) u; the exact end is searched around it, so some 30
// bits of it are plenty.  In integers: host floating point would run under
// the run's unmasked control word on hosts that compute it on the x87 unit.
//
// D(N) = N (|q| - 1) reaches (d + 1/2) u at N_end = (2d + 1) / (2 (|q| - 1))
// in ulps; with |q - 1| = dq 2^-k that is |2d + 1| 2^(k-1) / dq.
std::uint64_t estimated_run(const segment_walk& walk, std::int64_t j0, std::int32_t d) {
    constexpr std::uint64_t saturated = std::uint64_t{1} << 40;  // beyond any run
    std::uint64_t mantissa = ext_mantissa(walk.q);
    bool above_one = ext_biased_exponent(walk.q) == ext_bias;
    // q in (1, 2): q - 1 = (mantissa - 2^63) 2^-63; q in (1/2, 1):
    // 1 - q = (2^64 - mantissa) 2^-64.
    std::uint64_t dq = above_one ? mantissa - ext_integer_bit : std::uint64_t{0} - mantissa;
    int k = above_one ? 63 : 64;
    std::uint64_t numerator = d > 0 ? 2 * static_cast<std::uint64_t>(d) + 1 : 2 * static_cast<std::uint64_t>(-d) - 1;
    int s = 64 - __builtin_clzll(dq);
    int nb = 64 - __builtin_clzll(numerator);
    // The numerator raised to 63 bits over dq's top 32 bits (top = dq
    // 2^(32-s), within 2^-31): base = numerator 2^(31-nb+s) / dq, 31 bits.
    std::uint64_t top = s > 32 ? dq >> (s - 32) : dq << (32 - s);
    std::uint64_t base = (numerator << (63 - nb)) / top;
    int r = k - 32 + nb - s;  // N_end = base 2^r
    std::uint64_t n_end;
    if (r >= 0 && (r >= 40 || base >= saturated >> r)) n_end = saturated;
    else if (r >= 0) n_end = base << r;
    else n_end = r <= -64 ? 0 : base >> -r;
    auto n0 = static_cast<std::uint64_t>(j0) + (walk.segment != 0 ? segment_size : 0);
    // Rising runs end above n0, falling runs below it.
    if (d > 0) return n_end > n0 ? (n_end - n0) / static_cast<std::uint64_t>(d) : 0;
    return n0 > n_end ? (n0 - n_end) / static_cast<std::uint64_t>(-d) : 0;
}

// The number of steps of exactly d ulps from j0, at most cap: the last
// t < cap at which the upper bound still holds, plus one.  The bound holds
// at t = 0 (checked by the caller) and fails for good once it fails.
std::uint64_t run_length(const segment_walk& walk, std::int64_t j0, std::int32_t d, std::uint64_t cap,
                         std::uint64_t estimate) {
    auto holds = [&](std::uint64_t t) { return walk.below_upper(j0 + static_cast<std::int64_t>(t) * d); };
    std::uint64_t last_good = 0;     // holds
    std::uint64_t first_bad = cap;   // fails, or the cap
    std::uint64_t guess = estimate >= cap - 1 ? cap - 1 : estimate;
    // Gallop from the guess towards the crossing, then bisect.
    if (holds(guess)) {
        last_good = guess;
        for (std::uint64_t stride = 1; last_good + stride < cap; stride *= 2) {
            if (!holds(last_good + stride)) {
                first_bad = last_good + stride;
                break;
            }
            last_good += stride;
        }
    } else {
        first_bad = guess;
        for (std::uint64_t stride = 1; first_bad > stride; stride *= 2) {
            if (holds(first_bad - stride)) {
                last_good = first_bad - stride;
                break;
            }
            first_bad -= stride;
        }
    }
    while (first_bad - last_good > 1) {
        std::uint64_t middle = last_good + (first_bad - last_good) / 2;
        if (holds(middle)) last_good = middle;
        else first_bad = middle;
    }
    return last_good + 1;
}

// From magnitude m, which a step of d ulps within its segment has just
// reached: the steps of d ulps that follow in one run, at most remaining.
std::uint64_t steps_in_run(std::uint32_t m, std::int32_t d, extended q_magnitude, std::uint64_t remaining) {
    std::uint32_t segment = m >> 23;
    auto j0 = static_cast<std::int64_t>(m & (segment_size - 1));
    // Every position of the run, its end included, stays in 1 .. 2^23 - 1.
    std::int64_t room = d > 0 ? (segment_size - 1 - j0) / d : (j0 - 1) / -d;
    if (room <= 0) return 0;
    std::uint64_t cap = remaining < static_cast<std::uint64_t>(room) ? remaining : static_cast<std::uint64_t>(room);
    if (cap < shortest_run) return 0;
    segment_walk walk{segment, q_magnitude, {}, {}};
    std::uint64_t estimate = estimated_run(walk, j0, d);
    if (estimate < shortest_run) return 0;
    // u/2 = 2^(segment - 151) in a binade, 2^-150 in the denormal range.
    int half_ulp_exponent = (segment != 0 ? static_cast<int>(segment) : 1) - 151;
    extended half_ulp = ext_from_bits(static_cast<std::uint16_t>(ext_bias + half_ulp_exponent), ext_integer_bit);
    walk.lower = ext_mul(ext_from_i32(2 * d - 1), half_ulp);
    walk.upper = ext_mul(ext_from_i32(2 * d + 1), half_ulp);
    extended first = walk.drift(j0);
    if (!ext_less(walk.lower, first) || !ext_less(first, walk.upper)) return 0;
    return run_length(walk, j0, d, cap, estimate);
}

}  // namespace

single magnitude_step_as_taken(single m, extended q_magnitude) {
    std::uint32_t next;
    if (integer_step(m.bits, parts_of(q_magnitude), next)) return single_from_bits(next);
    return magnitude_step(m.bits, q_magnitude);
}

loop_count iterations_below(extended bound) {
    int field = ext_biased_exponent(bound);
    std::uint64_t mantissa = ext_mantissa(bound);
    if (ext_sign(bound) || mantissa == 0) return loop_count{0, false};
    int exponent = field == 0 ? 1 - ext_bias : field - ext_bias;
    if (exponent < 0) return loop_count{1, false};
    if (exponent >= 64) return huge_count();
    if (exponent == 63) return loop_count{mantissa, false};
    std::uint64_t whole = mantissa >> (63 - exponent);
    bool fraction = (mantissa << (exponent + 1)) != 0;
    return loop_count{whole + (fraction ? 1 : 0), false};
}

single power_after(single power, extended q, loop_count n, power_stats* stats) {
    power_stats unused;
    power_stats& counted = stats != nullptr ? *stats : unused;
    bool flips = ext_sign(q) && n.odd();
    extended q_magnitude = ext_sign(q) ? ext_neg(q) : q;
    bool runs_possible = between_half_and_two(q_magnitude);
    std::uint32_t m = power.bits & ~single_sign_bit;
    q_parts q_integer = parts_of(q_magnitude);
    std::int32_t previous_d = 0;
    // Any count from 2^63 on reaches the fixed point long before its end,
    // and is even like every count of 2^64 or more.
    std::uint64_t remaining = n.at_least_2_64 ? std::uint64_t{1} << 63 : n.count;
    while (remaining > 0 && m != infinity_bits) {
        std::uint32_t next;
        if (!integer_step(m, q_integer, next)) next = magnitude_step(m, q_magnitude).bits;
        --remaining;
        ++counted.literal_steps;
        if (next == m) {
            counted.fixed_point = true;
            break;  // a fixed point: the rest is the sign's
        }
        bool same_segment = (next >> 23) == (m >> 23);
        auto d = static_cast<std::int32_t>(static_cast<std::int64_t>(next) - static_cast<std::int64_t>(m));
        m = next;
        // A run is looked for only once a step has repeated the one before:
        // where the step changes at every move, the search costs more than
        // the steps it could save.  Which steps are jumped changes no result.
        bool repeated = d == previous_d;
        previous_d = d;
        if (runs_possible && repeated && same_segment && remaining >= shortest_run) {
            std::uint64_t steps = steps_in_run(m, d, q_magnitude, remaining);
            m = static_cast<std::uint32_t>(static_cast<std::int64_t>(m) + static_cast<std::int64_t>(steps) * d);
            remaining -= steps;
            if (steps > 0) {
                ++counted.runs_jumped;
                counted.steps_jumped += steps;
            }
        }
    }
    std::uint32_t sign = (power.bits & single_sign_bit) ^ (flips ? single_sign_bit : 0);
    return single_from_bits(m | sign);
}

}  // namespace gpsum
