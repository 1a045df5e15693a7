#!/usr/bin/python3
"""gpsum.compute on one input from Python, in one thread and in several:
the time of a call, the calls per second, what a call costs over the C
call, and how the rate grows with threads (concurrent.futures); then the
same for gpsum.compute_many, each thread computing batches of 1000.

  python_calls.py [--c-ns NS] [--calls N] [--rounds R] [--input TEXT]

Each figure is the best of the rounds.  --c-ns is the C call's time
(bench/compute_call), for the overhead; bench/python.sh gives it.
"""
import argparse
import concurrent.futures
import os
import time

import gpsum


BATCH = 1000


def each(data, calls):
    compute = gpsum.compute
    for _ in range(calls):
        compute(data)


def batches(data, calls):
    compute_many = gpsum.compute_many
    batch = [data] * BATCH
    for _ in range(calls // BATCH):
        compute_many(batch)


def rate(pool, loop, threads, data, calls, rounds):
    """The best rate, in inputs computed a second, of threads running loop
    at once: the main thread alone, or as many of the pool's."""
    best = 0.0
    for _ in range(rounds):
        start = time.perf_counter()
        if threads == 1:
            loop(data, calls)
        for done in [pool.submit(loop, data, calls) for _ in range(threads if threads > 1 else 0)]:
            done.result()
        best = max(best, threads * (calls - calls % BATCH if loop is batches else calls) /
                   (time.perf_counter() - start))
    return best


def table(pool, loop, counts, args, data):
    cores = counts[-1]
    one = None
    for threads in counts:
        calls_per_second = rate(pool, loop, threads, data, args.calls, args.rounds)
        if threads == 1:
            one = calls_per_second
            per_call = 1e9 / calls_per_second
            print(f"  1 thread: {per_call:.0f} ns a call, {calls_per_second:,.0f} calls/s")
            if args.c_ns is not None:
                print(f"  over the C call ({args.c_ns:.0f} ns): {per_call - args.c_ns:.0f} ns "
                      f"(goal: at most 3000 ns)")
        else:
            scaling = calls_per_second / one
            goal = f" (goal: at least {0.7 * threads:.1f}x)" if threads == cores else ""
            print(f"  {threads} threads: {calls_per_second:,.0f} calls/s, {scaling:.2f}x one thread, "
                  f"{scaling / threads:.2f} of {threads}x{goal}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--c-ns", type=float)
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--input", default="3 5 2 4 8")
    args = parser.parse_args()
    data = args.input.encode()
    assert gpsum.compute(data).status == 0
    cores = os.cpu_count()
    counts = sorted({1, 2, 4, 8, cores} - {c for c in (2, 4, 8) if c > cores})
    print(f'b"{args.input}", gpsum {gpsum.__version__}, {cores} processors, load {os.getloadavg()[0]:.1f}')
    with concurrent.futures.ThreadPoolExecutor(cores) as pool:
        print("gpsum.compute, one input a call:")
        table(pool, each, counts, args, data)
        print(f"gpsum.compute_many, {BATCH} inputs a call (figures per input):")
        table(pool, batches, counts, args, data)

if __name__ == "__main__":
    main()
