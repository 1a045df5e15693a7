/* gpsum_compute from C on one input, in a loop: the nanoseconds of a call,
 * the best of five rounds, on standard output.  What the Python module adds
 * to a call is measured against this (bench/python.sh).
 *   compute_call [INPUT [CALLS]]     (default "3 5 2 4 8", 1000000) */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "gpsum.h"

static double nanoseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv) {
    const char* input = argc > 1 ? argv[1] : "3 5 2 4 8";
    long calls = argc > 2 ? atol(argv[2]) : 1000000;
    size_t size = strlen(input);
    struct gpsum_outcome o;
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        double start = nanoseconds();
        for (long i = 0; i < calls; ++i) {
            if (gpsum_compute(input, size, &o) != GPSUM_OK) return 1;
        }
        double per_call = (nanoseconds() - start) / (double)calls;
        if (round == 0 || per_call < best) best = per_call;
    }
    printf("%.1f\n", best);
    return 0;
}
