#!/usr/bin/env bash
# Process time of whole runs on the x87 build and on the software build:
# "3 5 2 4 8", and 32767 members of 20 significant digits.
#   bash bench/backends.sh [runs]
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${1:-200}
bench_release_build_of x87
bench_release_build_of soft

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_inputs "$work"

# Milliseconds of process time (user + system) per run: perf stat's
# task-clock over repeated runs where perf works, else the children's times.
measure() {  # binary folder runs
    local binary=$1 folder=$2 count=$3
    if perf stat -e task-clock true >/dev/null 2>&1; then
        (cd "$folder" && perf stat -x, -e task-clock -r "$count" "$binary" 2>&1 >/dev/null |
            awk -F, '/task-clock/ { printf "%.3f\n", $1 }')
    else
        (cd "$folder" && python3 - "$binary" "$count" <<'PY'
import os, subprocess, sys
binary, count = sys.argv[1], int(sys.argv[2])
for _ in range(count):
    subprocess.run([binary], check=False)
t = os.times()
print(f"{(t.children_user + t.children_system) / count * 1000:.3f}")
PY
        )
    fi
}

printf '%-26s %12s %12s %8s\n' input "x87 ms/run" "soft ms/run" ratio
for input in small large; do
    count=$runs
    [ "$input" = large ] && count=$((runs / 8 + 1))
    x=$(measure "$top/build/bench-x87/gpsum" "$work/$input" "$count")
    s=$(measure "$top/build/bench-soft/gpsum" "$work/$input" "$count")
    label="3 5 2 4 8"
    [ "$input" = large ] && label="32767 members, 20 digits"
    printf '%-26s %12s %12s %8s\n' "$label" "$x" "$s" "$(python3 -c "print(f'{$s/$x:.2f}')")"
done
