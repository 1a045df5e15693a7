#!/usr/bin/python3
"""gpsum.compute on one input from Python, in one thread and in several:
the time of a call, the calls per second, what a call costs over the C
call, and how the rate grows with threads (concurrent.futures).

  python_calls.py [--c-ns NS] [--calls N] [--rounds R] [--input TEXT]

Each figure is the best of the rounds.  --c-ns is the C call's time
(bench/compute_call), for the overhead; bench/python.sh gives it.
"""
import argparse
import concurrent.futures
import os
import time

import gpsum


def loop(data, calls):
    compute = gpsum.compute
    for _ in range(calls):
        compute(data)


def rate(pool, threads, data, calls, rounds):
    """The best rate of calls per second of threads running loop at once."""
    best = 0.0
    for _ in range(rounds):
        start = time.perf_counter()
        for done in [pool.submit(loop, data, calls) for _ in range(threads)]:
            done.result()
        best = max(best, threads * calls / (time.perf_counter() - start))
    return best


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
    print(f'gpsum.compute(b"{args.input}"), gpsum {gpsum.__version__}, {cores} processors')
    with concurrent.futures.ThreadPoolExecutor(cores) as pool:
        one = None
        for threads in counts:
            calls_per_second = rate(pool, threads, data, args.calls, args.rounds)
            if threads == 1:
                one = calls_per_second
                per_call = 1e9 / calls_per_second
                print(f"1 thread: {per_call:.0f} ns a call, {calls_per_second:,.0f} calls/s")
                if args.c_ns is not None:
                    print(f"C call: {args.c_ns:.0f} ns; Python adds {per_call - args.c_ns:.0f} ns "
                          f"(goal: at most 3000 ns)")
            else:
                scaling = calls_per_second / one
                goal = f" (goal: at least {0.7 * threads:.1f}x)" if threads == cores else ""
                print(f"{threads} threads: {calls_per_second:,.0f} calls/s, {scaling:.2f}x one thread, "
                      f"{scaling / threads:.2f} of {threads}x{goal}")


if __name__ == "__main__":
    main()
