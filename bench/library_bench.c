/* libgpsum's calls timed in a loop: nanoseconds per call of gpsum_compute
 * on "3 5 2 4 8" (goal: at most 2 us), on an input that stops, and of
 * gpsum_explain; the median of several rounds, after a warm-up, in the
 * thread's processor time (a loaded machine's waits left out).
 *   library_bench [calls per round] */
#include <gpsum.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { rounds = 9 };

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

/* One call of the kind measured; 0 when it failed. */
typedef int (*bench_call)(const char* input);

static int compute_once(const char* input) {
    struct gpsum_outcome o;
    return gpsum_compute(input, strlen(input), &o) == GPSUM_OK;
}

static int explain_once(const char* input) {
    char* json = NULL;
    int ok = gpsum_explain(input, strlen(input), &json) == GPSUM_OK;
    gpsum_free(json);
    return ok;
}

static double median_ns(bench_call call, const char* input, long calls) {
    double per_call[rounds];
    for (long i = 0; i < calls / 10 + 1; ++i) call(input);
    for (int r = 0; r < rounds; ++r) {
        double start = now_ns();
        for (long i = 0; i < calls; ++i)
            if (!call(input)) {
                fprintf(stderr, "library_bench: a call failed\n");
                exit(1);
            }
        per_call[r] = (now_ns() - start) / (double)calls;
    }
    qsort(per_call, rounds, sizeof per_call[0], by_value);
    return per_call[rounds / 2];
}

int main(int argc, char** argv) {
    long calls = argc > 1 ? atol(argv[1]) : 200000;
    if (calls <= 0) calls = 200000;
    printf("libgpsum %s, %ld calls a round, median of %d rounds, processor time\n", gpsum_version(), calls, rounds);
    printf("gpsum_compute \"3 5 2 4 8\": %8.0f ns a call (goal: at most 2000)\n",
           median_ns(compute_once, "3 5 2 4 8", calls));
    printf("gpsum_compute \"2 5 0 0\" (a stop): %8.0f ns a call\n", median_ns(compute_once, "2 5 0 0", calls));
    printf("gpsum_explain \"3 5 2 4 8\": %8.0f ns a call\n", median_ns(explain_once, "3 5 2 4 8", calls / 10));
    return 0;
}
