#!/usr/bin/env bash
# The cost of the progress line: gpsum check over many folders with the line
# forced on (--progress, to /dev/null) against --no-progress.
#   bash bench/progress.sh [gpsum] [folders] [jobs] [rounds]
# The folders (default 1,000,000) are made on /dev/shm, each holding hard
# links to one ievads.txt and one izvads.txt, so that a million take no
# data pages of their own; they are read through a --files-from list.  The
# two runs alternate, rounds times each (default 7), and their fastest and
# their medians are compared: the fastest, since the load of a shared
# machine only ever adds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=${1:-$top/build/test-gcc-O2/gpsum}
count=${2:-1000000}
jobs=${3:-8}
rounds=${4:-7}
work=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$count" <<'PYTHON'
import os, sys
work, count = sys.argv[1], int(sys.argv[2])
with open(os.path.join(work, "ievads.txt"), "w") as f:
    f.write("3 5 2 4 8")
with open(os.path.join(work, "izvads.txt"), "w") as f:
    f.write("48")
with open(os.path.join(work, "list"), "w") as names:
    for i in range(count):
        top = os.path.join(work, f"t{i // 1000:04d}")
        if i % 1000 == 0:
            os.mkdir(top)
        d = os.path.join(top, f"f{i % 1000:03d}")
        os.mkdir(d)
        os.link(os.path.join(work, "ievads.txt"), os.path.join(d, "ievads.txt"))
        os.link(os.path.join(work, "izvads.txt"), os.path.join(d, "izvads.txt"))
        names.write(d + "\n")
PYTHON
"$gpsum" check -j"$jobs" --files-from "$work/list" >/dev/null 2>&1 || {
    echo "the tree does not check clean" >&2
    exit 1
}

seconds() {
    local start end
    start=$(date +%s.%N)
    "$gpsum" check -j"$jobs" --files-from "$work/list" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest() { sort -n | head -1; }

on=()
off=()
for ((r = 0; r < rounds; ++r)); do
    off+=("$(seconds --no-progress)")
    on+=("$(seconds --progress)")
done
off_median=$(printf '%s\n' "${off[@]}" | median)
on_median=$(printf '%s\n' "${on[@]}" | median)
echo "folders: $count, jobs: $jobs, rounds: $rounds"
off_fastest=$(printf '%s\n' "${off[@]}" | fastest)
on_fastest=$(printf '%s\n' "${on[@]}" | fastest)
echo "--no-progress: ${off[*]} s (fastest $off_fastest s, median $off_median s)"
echo "--progress:    ${on[*]} s (fastest $on_fastest s, median $on_median s)"
awk -v a="$off_fastest" -v b="$on_fastest" -v c="$off_median" -v d="$on_median" \
    'BEGIN { printf "progress costs %+.1f %% (fastest), %+.1f %% (median)\n", (b - a) / a * 100, (d - c) / c * 100 }'
