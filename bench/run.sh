#!/usr/bin/env bash
# gpsum's benchmarks, from one command:
#   bash bench/run.sh [runs]
# Builds a release gpsum (x87) and the software build, then measures, on this
# machine: start-up against the floor program, big inputs, every ratio and
# bound through the power loops, and the two arithmetics against each other.
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${1:-300}
bench_release_build

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/small" "$work/members" "$work/blanks"
printf '3 5 2 4 8' >"$work/small/ievads.txt"
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(7)
members = [str(random.randrange(10**19, 10**20)) for _ in range(32767)]
open(f"{work}/members/ievads.txt", "w").write("32767 32767\n" + "\n".join(members) + "\n")
with open(f"{work}/blanks/ievads.txt", "w") as f:
    # Members 1 to 1000, then 1 again: the ratio is 1.
    f.write("1001 5\n" + "\n".join(str(i + 1) for i in range(1000)) + "\n")
    line = " " * 78 + "\r\n"
    for _ in range(100 * 1000 * 1000 // len(line)):
        f.write(line)
    f.write("1\n")
PY

floor="$build/bench/floor"
paired="$build/bench/paired"
echo "wall time, median of paired runs: gpsum, floor, ratio (target)"
printf '%-44s ' "3 5 2 4 8 (1.15)"
"$paired" "$runs" "$work/small" "$gpsum" -- "$floor"
printf '%-44s ' "32767 members of 20 digits (2)"
"$paired" "$((runs / 10 + 3))" "$work/members" "$gpsum" -- "$floor"
printf '%-44s ' "100 MB of blanks, floor in 512-byte reads (0.5)"
"$paired" 7 "$work/blanks" "$gpsum" -- "$floor" 512
echo
echo "power loops, one power, milliseconds:"
"$build/bench/power_loop_bench" 10000
echo
bash "$top/bench/backends.sh" "$runs"
