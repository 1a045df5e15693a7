#!/usr/bin/env bash
# The Python module's calls against libgpsum's C call, from one command:
#   bash bench/python.sh [rounds] [calls]
# Builds a release tree with the module and bench/compute_call beside it,
# times gpsum_compute on "3 5 2 4 8" from C, then gpsum.compute from
# Debian's python3 in 1, 2, 4, 8 and nproc threads (bench/python_calls.py):
# the time of a call, the calls per second, the overhead over C and the
# scaling with threads.
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
rounds=${1:-5}
calls=${2:-200000}
bench_release_build gpsum_python compute_call
c_ns=$("$build/bench/compute_call" "3 5 2 4 8" "$calls")
PYTHONPATH="$build/python/module" /usr/bin/python3 "$top/bench/python_calls.py" --c-ns "$c_ns" \
    --calls "$calls" --rounds "$rounds"
