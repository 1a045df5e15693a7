// The power loops' shortcuts: power_after gives the literal loop's power,
// bit for bit, for any count, and in milliseconds for any ratio and bound.
//
// Before changing anything.  Safe: the tuning (shortest_run,
// shortest_searched, the run estimate, run_length's gallop), which decides
// how fast a loop goes and never what it gives, since every step jumped is
// tested in integers first.  Not safe without a proof beside it: any
// condition under which a step is taken in integers instead of on the unit
// (integer_step's range, fast_step_on's window and binade tests, the top
// binade left to the unit), and which steps reach the unit, whose faults
// must come at the literal loop's iteration.  A wrong result shows in
// tests/power_loop_test.cpp, which holds power_after against the literal
// loop (the differential test, in the gcc-O2 preset; its slow part with
// GPSUM_SLOW_TESTS and ctest -L slow) and each step against the unit's;
// bench/power_loop_bench times the worst ratios near 1, before and after.
// The integer steps round through platform/round_half_even.h, whose own
// table is tests/rounding_test.cpp.
//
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
// D(N) = R64(N × |q|) − N, exact by Sterbenz's lemma for 1/2 < |q| < 2.
// D is strictly monotone in N along the steps (it grows in the direction
// they go, for |q| above and below 1 alike), so the positions N, N + d,
// N + 2d, ... at which the step is d ulps form one interval (see
// steps_in_run): a run is located by testing the step, in integers, at
// its first point and around its estimated end, and jumped over in one
// move.  Runs are looked for only where they are long enough to pay; the
// other steps are taken one by one, in integers while that is exact (see
// integer_step and fast_step_on).  Segment crossings and every step that
// could overflow are taken literally, the latter on the unit.
#include "progression/power_loop.h"

#include "platform/round_half_even.h"

#include <cassert>


namespace gpsum {

namespace {

// The positions of a segment (a binade, or the denormals): 2^23.
constexpr std::uint32_t segment_size = std::uint32_t{1} << single_fraction_bits;
constexpr std::uint32_t infinity_bits = single_exponent_mask;
// Runs shorter than this are not worth locating.
constexpr std::uint64_t shortest_run = 4;

loop_count huge_count() { return loop_count{0, true}; }

// The exponent field of a single's magnitude m (its sign bit clear), which
// names m's segment: 0 for the denormals.
constexpr std::uint32_t field_of(std::uint32_t m) { return m >> single_fraction_bits; }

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
    int exp = 0;  // |q| = sig 2^exp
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

// m = N u, N the whole number of ulps u of m's segment (the significand
// with its leading bit, or the denormal's bits).
std::uint64_t ulps_of(std::uint32_t m) { return field_of(m) != 0 ? (m & single_fraction_mask) | segment_size : m; }

// n sq for n below 2^24, exactly: high 2^32 + low, high below 2^56, low
// below 2^32, in 64-bit arithmetic alone.
struct split_product {
    std::uint64_t high;
    std::uint32_t low;
};

split_product product_of(std::uint64_t n, std::uint64_t sq) {
    std::uint64_t lo = n * (sq & 0xFFFFFFFFu);
    return {n * (sq >> 32) + (lo >> 32), static_cast<std::uint32_t>(lo)};
}

// false when the step must be taken on the unit.
bool integer_step(std::uint32_t m, const q_parts& q, std::uint32_t& next) {
    if (!q.usable || m == 0) return false;
    std::uint32_t field = field_of(m);
    std::uint64_t sm = ulps_of(m);
    int em = field == 0 ? single_denormal_ulp_exponent : static_cast<int>(field) - single_bias - single_fraction_bits;
    auto [high, low] = product_of(sm, q.sig);
    int bits = 64 - __builtin_clzll(high) + 32;  // high is not 0: sm and sq are not
    std::uint64_t p64;
    int e64 = em + q.exp;  // value = sm sq 2^e64
    if (bits <= 64) {
        p64 = (high << 32) | low;
    } else {
        // R64: keep the top 64 bits, the dropped ones all in low.
        int shift = bits - 64;  // 1 .. 25
        p64 = (high << (32 - shift)) | (low >> shift);
        std::uint64_t rest = low & ((std::uint32_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (half_even_rounds_up(p64, rest, half)) {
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
    // From the top binade on, a store could overflow or come near to.
    if (e >= single_emax || e < -1000) return false;
    if (e >= single_emin) {
        // 24 bits, or 2^24 by a carry.
        std::uint64_t r = shift_right_half_even(p64, 64 - single_precision).value;
        auto biased = static_cast<std::uint32_t>(e + single_bias);
        if (r == std::uint64_t{1} << single_precision) {
            r >>= 1;
            ++biased;
        }
        next = (biased << single_fraction_bits) | (static_cast<std::uint32_t>(r) & single_fraction_mask);
        return true;
    }
    // Below the normal range: a multiple of 2^-149; 2^23 of them is the
    // smallest normal, whose bits are the same number.
    int shift = single_denormal_ulp_exponent - e64;  // above 40 here
    next = static_cast<std::uint32_t>(shift_right_half_even(p64, shift).value);
    return true;
}


// The same step for a |q| within a factor 2 of 1, while the result keeps
// the ulp of m, in the few operations a step of a long loop can afford.
//
// Why it is exact.  |q| = sq 2^-s with s = 63 above 1 and 64 below, and m =
// N u with N = sm below 2^24 (u the ulp of m's segment).  While m's binade
// holds the result, or m is denormal and the result lies below 2^24 u
// (where the ulp is still 2^-149), the stored result is N' u with N' the
// product P = N sq rounded twice: to 64 significant bits (dropping w <= s
// - 40 bits) and then to a multiple of 2^s.  Rounding once at 2^s gives the
// same N' unless the low s bits L of P lie within 2^(w-1) of the half
// 2^(s-1): elsewhere the first rounding moves P by at most 2^(w-1) and
// crosses neither a half nor, other than as a carry into N' + 1 that single
// rounding makes too, a multiple of 2^s.  Those near ties, and every result
// that would leave the segment, are left to integer_step.
template <int s>
bool fast_step_on(std::uint64_t n, bool normal, std::uint64_t sq, std::uint64_t& rounded) {
    constexpr std::uint64_t half = std::uint64_t{1} << (s - 1);
    constexpr std::uint64_t window = std::uint64_t{1} << (s - 41);
    constexpr std::uint64_t binade_end = std::uint64_t{1} << single_precision;
    // P = N sq = top 2^s + rest, exactly.
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 u128;
    u128 p = static_cast<u128>(n) * sq;
    auto top = static_cast<std::uint64_t>(p >> s);
    auto rest = static_cast<std::uint64_t>(p) & (half | (half - 1));
#else
    auto [high, low] = product_of(n, sq);
    std::uint64_t top = high >> (s - 32);
    std::uint64_t rest = ((high & ((std::uint64_t{1} << (s - 32)) - 1)) << 32) | low;
#endif
    if (rest - (half - window) <= 2 * window) return false;
    // Below the binade the ulp halves, so that it is the exact product, not
    // the rounded one, that must lie in it.
    if (normal && top < binade_end / 2) return false;
    // Not a rounding with a tie rule: the ties, and the near ties, left
    // above, so that the comparison with half decides alone.  (The tie test
    // of round_half_even.h here, which could never fire, makes GCC stop
    // inlining the step into the loop: some 4% more instructions.)
    assert(rest != half);
    rounded = top + (rest > half ? 1 : 0);
    return rounded < binade_end;
}


// Which of the steps above a loop can take for |q|.
struct step_plan {
    q_parts integer;
    int fast_shift = 0;  // 63 or 64 when fast_step_on applies, else 0

    // Runs of equal steps need |q| strictly between 1/2 and 2 and not 1:
    // the fast step's range less its two powers of 2.
    bool runs_possible() const { return fast_shift != 0 && integer.sig != ext_integer_bit; }

    // fast_step_on with the shift of this |q|, which has one.
    bool fast_step(std::uint64_t n, bool normal, std::uint64_t& rounded) const {
        return fast_shift == 63 ? fast_step_on<63>(n, normal, integer.sig, rounded)
                                : fast_step_on<64>(n, normal, integer.sig, rounded);
    }
};

step_plan plan_for(extended q_magnitude) {
    step_plan plan{parts_of(q_magnitude), 0};
    if (plan.integer.usable && (plan.integer.exp == -63 || plan.integer.exp == -64))
        plan.fast_shift = -plan.integer.exp;
    return plan;
}

// The magnitude step in integers, fast where it can be; false where only
// the unit may take it.  m = 0 and the top binade (where a store could be
// near overflow) never take the fast path.
bool integer_step_taken(std::uint32_t m, const step_plan& plan, std::uint32_t& next) {
    std::uint64_t n = ulps_of(m);
    std::uint64_t rounded;
    if (plan.fast_shift != 0 && m != 0 && field_of(m) < single_largest_finite_field &&
        plan.fast_step(n, field_of(m) != 0, rounded)) {
        next = static_cast<std::uint32_t>(m + (rounded - n));
        return true;
    }
    return integer_step(m, plan.integer, next);
}

// The magnitude step as the loop takes it.
std::uint32_t step_from(std::uint32_t m, const step_plan& plan, extended q_magnitude) {
    std::uint32_t next;
    if (integer_step_taken(m, plan, next)) return next;
    return magnitude_step(m, q_magnitude).bits;
}

// Fast steps taken one after another from m, while fast_step_on applies and
// each step is longer than longest_searched ulps (where runs are too short
// to look for), at most limit of them; returns how many.  Every step taken
// here is the one the loop would take, and none can fault.
template <int s>
std::uint64_t fast_steps(std::uint32_t& m, std::uint64_t sq, std::uint64_t limit, std::uint64_t longest_searched) {
    if (m == 0 || field_of(m) >= single_largest_finite_field) return 0;
    // The steps move N within m's segment, so m follows N.
    bool normal = field_of(m) != 0;
    const std::uint64_t first = ulps_of(m);
    std::uint64_t n = first;
    std::uint64_t taken = 0;
    while (taken < limit) {
        std::uint64_t rounded;
        if (!fast_step_on<s>(n, normal, sq, rounded)) break;
        std::uint64_t size = rounded > n ? rounded - n : n - rounded;
        if (size <= longest_searched) break;
        n = rounded;
        ++taken;
    }
    m = static_cast<std::uint32_t>(m + (n - first));
    return taken;
}

// |q - 1| = dq 2^-k, for |q| strictly between 1/2 and 2, with 1 / |q - 1|
// to some 31 bits: 2^(k - 32 - s) reciprocal, s the bit length of dq.
struct distance_from_one {
    std::uint64_t dq = 1;
    int k = 1;
    std::uint64_t reciprocal = 0;
    int scale = 0;
};

distance_from_one distance_of(extended q_magnitude) {
    std::uint64_t mantissa = ext_mantissa(q_magnitude);
    distance_from_one distance;
    // q in (1, 2): q - 1 = (mantissa - 2^63) 2^-63; q in (1/2, 1):
    // 1 - q = (2^64 - mantissa) 2^-64.
    if (ext_biased_exponent(q_magnitude) == ext_bias) distance = {mantissa - ext_integer_bit, 63};
    else distance = {std::uint64_t{0} - mantissa, 64};
    // dq's top 32 bits (within 2^-31 of dq 2^(32-s)) under 2^63: 31 or 32 bits.
    int s = 64 - __builtin_clzll(distance.dq);
    std::uint64_t top = s > 32 ? distance.dq >> (s - 32) : distance.dq << (32 - s);
    distance.reciprocal = (std::uint64_t{1} << 63) / top;
    distance.scale = distance.k - 32 - s;
    return distance;
}

// A run of steps of d ulps lasts about 1 / (|q - 1| |d|) steps: D(N) moves by
// one ulp over 1 / |q - 1| ulps of N.  Runs are looked for only where |d| is
// at most 1 / (shortest_searched |q - 1|), so where they are at least about
// shortest_searched steps long; shorter ones cost more to locate than to
// take (measured in bench/).
constexpr std::uint64_t shortest_searched = 8;

std::uint64_t largest_step_with_long_runs(const distance_from_one& distance) {
    constexpr std::uint64_t beyond_any_step = std::uint64_t{1} << 40;
    std::uint64_t sixteenth = (std::uint64_t{1} << (distance.k - 4)) / distance.dq;  // 1 / (16 |q - 1|)
    if (sixteenth >= beyond_any_step) return beyond_any_step;
    return sixteenth * 16 / shortest_searched;
}

// An estimate of how many steps of d ulps a run from j0 (a position in
// segment) takes before D reaches (d + 1/2) u; the exact end is searched
// around it, so some 30 bits of it are plenty.  In integers: host floating
// point would run under the run's unmasked control word on hosts that
// compute it on the x87 unit.
//
// D(N) = N (|q| - 1) reaches (d + 1/2) u at N_end = (2d + 1) / (2 (|q| - 1))
// in ulps, which is |2d + 1| 2^(k-1) / dq.
std::uint64_t estimated_run(const distance_from_one& distance, std::uint32_t segment, std::int64_t j0, std::int32_t d) {
    constexpr std::uint64_t saturated = std::uint64_t{1} << 40;  // beyond any run
    // Below 2^26 for any step within a segment.
    std::uint64_t numerator = d > 0 ? 2 * static_cast<std::uint64_t>(d) + 1 : 2 * static_cast<std::uint64_t>(-d) - 1;
    std::uint64_t base = numerator * distance.reciprocal;  // below 2^59
    int r = distance.scale;                                // N_end = base 2^r
    std::uint64_t n_end;
    if (r >= 0 && (r >= 40 || base >= saturated >> r)) n_end = saturated;
    else if (r >= 0) n_end = base << r;
    else n_end = r <= -64 ? 0 : base >> -r;
    auto n0 = static_cast<std::uint64_t>(j0) + (segment != 0 ? segment_size : 0);
    // Rising runs end above n0, falling runs below it.
    if (d > 0) return n_end > n0 ? (n_end - n0) / static_cast<std::uint64_t>(d) : 0;
    return n0 > n_end ? (n0 - n_end) / static_cast<std::uint64_t>(-d) : 0;
}

// The number of t below cap for which holds(t), given that these t form
// an interval that starts at 0 and that holds(0): gallops from the estimate
// towards the end, then bisects.
template <typename predicate>
std::uint64_t run_length(const predicate& holds, std::uint64_t cap, std::uint64_t estimate) {
    std::uint64_t last_good = 0;    // holds
    std::uint64_t first_bad = cap;  // fails, or the cap
    std::uint64_t guess = estimate >= cap - 1 ? cap - 1 : estimate;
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
//
// Why a run can be located by its end.  Within a segment N_t = N + t d,
// and the step there is d exactly when R(N_t + D(N_t)) - N_t = d, R the
// store's rounding; as N_t is a whole number of ulps, that is D(N_t) in
// (d - 1/2, d + 1/2) u, or at one of the two ends with the tie going to d.
// D(N_t) grows strictly with t (by about t d |q - 1|), so the t where the
// step is d form one interval, each tie adding at most one t at an end of
// it.  The step is tested in integers only; where that path declines (near
// a tie, or at the top of the single range) the test counts as failed,
// which is safe: every step jumped was tested or lies between two tested
// ones, inside the interval.  No step of the search touches the unit, whose
// faults must come from literal steps alone.
std::uint64_t steps_in_run(std::uint32_t m, std::int32_t d, const step_plan& plan, const distance_from_one& distance,
                           std::uint64_t remaining, std::uint64_t hint) {
    std::uint32_t segment = field_of(m);
    auto j0 = static_cast<std::int64_t>(m & (segment_size - 1));
    // Every position of the run, its end included, stays in 1 .. 2^23 - 1.
    std::int64_t room = d > 0 ? (segment_size - 1 - j0) / d : (j0 - 1) / -d;
    if (room <= 0) return 0;
    std::uint64_t cap = remaining < static_cast<std::uint64_t>(room) ? remaining : static_cast<std::uint64_t>(room);
    if (cap < shortest_run) return 0;
    // The run just jumped, one step of d' = d -+ 1 ago, is as good a guess
    // as any: runs next to each other differ in length by about one part
    // in |d|.  Only the search's cost depends on the guess.
    std::uint64_t estimate = hint != 0 ? hint : estimated_run(distance, segment, j0, d);
    if (estimate < shortest_run) return 0;
    assert(plan.runs_possible());
    bool normal = segment != 0;
    std::int64_t n0 = j0 + (normal ? static_cast<std::int64_t>(segment_size) : 0);
    // The fast step, in any binade the result stays in (the top one too:
    // such a result is finite); near a tie, the integer step, which
    // declines where the unit alone may go.
    auto holds = [&](std::uint64_t t) {
        std::int64_t n = n0 + static_cast<std::int64_t>(t) * d;
        std::uint64_t rounded;
        if (plan.fast_step(static_cast<std::uint64_t>(n), normal, rounded))
            return static_cast<std::int64_t>(rounded) - n == d;
        auto at = static_cast<std::uint32_t>(static_cast<std::int64_t>(m) + static_cast<std::int64_t>(t) * d);
        std::uint32_t next;
        return integer_step(at, plan.integer, next) &&
               static_cast<std::int64_t>(next) - static_cast<std::int64_t>(at) == d;
    };
    if (!holds(0)) return 0;
    return run_length(holds, cap, estimate);
}

}  // namespace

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
    std::uint32_t m = power.bits & ~single_sign_bit;
    step_plan plan = plan_for(q_magnitude);
    bool runs_possible = plan.runs_possible();
    distance_from_one distance = runs_possible ? distance_of(q_magnitude) : distance_from_one{};
    std::uint64_t longest_searched = runs_possible ? largest_step_with_long_runs(distance) : 0;
    // Any count from 2^63 on reaches the fixed point long before its end,
    // and is even like every count of 2^64 or more.
    std::uint64_t remaining = n.at_least_2_64 ? std::uint64_t{1} << 63 : n.count;
    std::uint64_t last_run = 0;
    while (remaining > 0 && m != infinity_bits) {
        std::uint64_t taken = 0;
        if (plan.fast_shift == 63) taken = fast_steps<63>(m, plan.integer.sig, remaining, longest_searched);
        if (plan.fast_shift == 64) taken = fast_steps<64>(m, plan.integer.sig, remaining, longest_searched);
        remaining -= taken;
        counted.literal_steps += taken;
        if (remaining == 0) break;
        std::uint32_t next = step_from(m, plan, q_magnitude);
        --remaining;
        ++counted.literal_steps;
        if (next == m) {
            counted.fixed_point = true;
            break;  // a fixed point: the rest is the sign's
        }
        bool same_segment = field_of(next) == field_of(m);
        auto d = static_cast<std::int32_t>(static_cast<std::int64_t>(next) - static_cast<std::int64_t>(m));
        m = next;
        // Which steps are jumped changes no result.
        std::uint64_t size = d > 0 ? static_cast<std::uint64_t>(d)
                                   : static_cast<std::uint64_t>(-static_cast<std::int64_t>(d));
        if (size <= longest_searched && same_segment && remaining >= shortest_run) {
            std::uint64_t steps = steps_in_run(m, d, plan, distance, remaining, last_run);
            last_run = steps;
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

extended power_literal(extended power, extended q, std::uint64_t n, bool single_powers) {
    for (std::uint64_t l = 0; l < n; ++l) {
        extended product = ext_mul(power, q);
        power = single_powers ? ext_from_single(ext_to_single(product)) : product;
    }
    return power;
}

}  // namespace gpsum
