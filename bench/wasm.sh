#!/usr/bin/env bash
# gpsum.js under node against the native software build, whole runs of
# "3 5 2 4 8" and of 32767 members of 20 significant digits; then the
# page's window.gpsum.compute per call in headless chromium on the same
# inputs.  Needs the wasm preset's build (cmake --preset wasm).
#   bash bench/wasm.sh [runs]
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
runs=${1:-100}
wasm="$top/build/test-wasm"
[ -f "$wasm/gpsum.js" ] || { echo "no $wasm/gpsum.js: cmake --preset wasm && cmake --build --preset wasm" >&2; exit 1; }
bench_release_build_of soft

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_inputs "$work"

# Milliseconds of wall time per whole run, the median of the runs: node's
# start-up (compiling the module) is part of a run of gpsum.js.
measure() {  # folder runs command...
    python3 - "$@" <<'PY'
import os, statistics, subprocess, sys, time
folder, count, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = []
for _ in range(count):
    t = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True)
    times.append((time.perf_counter() - t) * 1000)
print(f"{statistics.median(times):.2f}")
PY
}

printf '%-26s %14s %14s %8s\n' input "soft ms/run" "node ms/run" ratio
for input in small large; do
    count=$runs
    [ "$input" = large ] && count=$((runs / 4 + 1))
    s=$(measure "$work/$input" "$count" "$top/build/bench-soft/gpsum")
    n=$(measure "$work/$input" "$count" node "$wasm/gpsum.js")
    label="3 5 2 4 8"
    [ "$input" = large ] && label="32767 members, 20 digits"
    printf '%-26s %14s %14s %8s\n' "$label" "$s" "$n" "$(python3 -c "print(f'{$n/$s:.2f}')")"
done

echo
echo "the page's window.gpsum.compute, microseconds per call (chromium, headless):"
mapfile -t per_call < <(/usr/bin/python3 "$top/bench/page_compute.py" "$wasm/web" "$work/small/ievads.txt" "$work/large/ievads.txt")
printf '%-26s %14s\n' "3 5 2 4 8" "${per_call[0]}" "32767 members, 20 digits" "${per_call[1]}"
