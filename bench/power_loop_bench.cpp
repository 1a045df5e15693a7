// Time of the power loops' shortcut for one power, over ratios near 1 and
// the figures the README quotes.  Prints the worst of many ratios drawn
// near 1.
//   power_loop_bench [ratios]
#include "platform/extended.h"
#include "platform/fpu.h"
#include "progression/fp_environment.h"
#include "progression/power_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

using gpsum::extended;

// The best of three timings, so that a figure is the loop's and not a
// moment when the machine was busy elsewhere.
double seconds_for(extended q, gpsum::loop_count n) {
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto start = std::chrono::steady_clock::now();
        gpsum::single p = gpsum::power_after(gpsum::single_from_bits(0x3F800000u), q, n);
        auto stop = std::chrono::steady_clock::now();
        if (p.bits == 0x12345678u) std::puts("");  // keep the call
        double seconds = std::chrono::duration<double>(stop - start).count();
        if (attempt == 0 || seconds < best) best = seconds;
    }
    return best;
}

// q = ±(1 + offset × 2^-exponent_of_offset), built from bits.
extended ratio(double offset) {
    // offset in (−1/2, 1): 1 + offset as an extended, through its bits.
    double value = 1.0 + offset;
    int e;
    double m = std::frexp(value, &e);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
    return gpsum::ext_from_bits(static_cast<std::uint16_t>(16383 + e - 1), mantissa);
}

// The bound 10^k as a loop count.
gpsum::loop_count count_of(double power_of_ten) {
    if (power_of_ten >= 19.2) return gpsum::loop_count{0, true};
    return gpsum::loop_count{static_cast<std::uint64_t>(std::pow(10.0, power_of_ten)), false};
}

}  // namespace

int main(int argc, char** argv) {
    gpsum::fp_setup();
    gpsum::fpu_set_control(0x137F);  // overflow shows as an infinity here
    int scans = argc > 1 ? std::atoi(argv[1]) : 10000;

    struct figure {
        const char* name;
        double offset;
        bool negative;
    };
    // clang-format off
    const figure figures[] = {
        {"1.0000001", 1e-7, false}, {"0.9999999", -1e-7, false}, {"-1.0000001", 1e-7, true},
        {"1 + 2^-23", std::ldexp(1.0, -23), false}, {"1.001", 1e-3, false}, {"2", 1.0, false},
    };
    // clang-format on
    std::printf("%-12s %12s %12s %12s\n", "ratio", "1e7 (ms)", "1e9 (ms)", "1e30 (ms)");
    for (const auto& f : figures) {
        extended q = ratio(f.offset);
        if (f.negative) q = gpsum::ext_neg(q);
        std::printf("%-12s %12.3f %12.3f %12.3f\n", f.name, 1e3 * seconds_for(q, count_of(7)),
                    1e3 * seconds_for(q, count_of(9)), 1e3 * seconds_for(q, count_of(30)));
    }

    // Ratios drawn log-uniformly in |q - 1| from 2^-26 to 2^-4, above and
    // below 1, with M = 10^30 and M = 10^9: the worst of each.  The slowest
    // 20 of the first pass are timed again, best of 15, so that the worst
    // reported is a ratio's and not a busy moment's.
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> exponent(4.0, 26.0);
    for (double bound : {30.0, 9.0}) {
        std::vector<std::pair<double, double>> timed;  // seconds, offset
        for (int i = 0; i < scans; ++i) {
            double offset = std::pow(2.0, -exponent(rng)) * ((rng() & 1) != 0 ? -1.0 : 1.0);
            timed.emplace_back(seconds_for(ratio(offset), count_of(bound)), offset);
        }
        std::size_t kept = timed.size() < 20 ? timed.size() : 20;
        std::partial_sort(timed.begin(), timed.begin() + static_cast<std::ptrdiff_t>(kept), timed.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        double worst = 0;
        double worst_offset = 0;
        for (std::size_t i = 0; i < kept; ++i) {
            double best = seconds_for(ratio(timed[i].second), count_of(bound));
            for (int again = 0; again < 4; ++again)
                best = std::min(best, seconds_for(ratio(timed[i].second), count_of(bound)));
            if (best > worst) {
                worst = best;
                worst_offset = timed[i].second;
            }
        }
        std::printf("worst of %d ratios, M = 1e%.0f: 1 %+.9g, %.3f ms\n", scans, bound, worst_offset, 1e3 * worst);
    }
    return 0;
}
