#!/usr/bin/env bash
# What looking for archives costs a walk: gpsum check -r --status of
# 100,000 folders (ievads.txt, izvads.txt and a notes.txt each, 1,000 to a
# directory), for each gpsum given, taken in turn, best and median of 7:
#   bash bench/walk_archives.sh [gpsum...]
# Give the build before a change and the one after it to compare them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$top/build/test-gcc-O2/gpsum"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(100000):
    d = os.path.join(root, "g%03d" % (i // 1000), "f%06d" % i)
    os.makedirs(d)
    for name, data in (("ievads.txt", "3 5 2 4 8"), ("izvads.txt", "48"), ("notes.txt", "x")):
        with open(os.path.join(d, name), "w") as f:
            f.write(data)
PY
seconds() {
    local start end
    start=$(date +%s.%N)
    "$1" check -r --status "$work/tree"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
declare -A times
for _ in 1 2 3 4 5 6 7; do
    for g in "$@"; do times[$g]+="$(seconds "$g") "; done
done
for g in "$@"; do
    # shellcheck disable=SC2086
    printf '%s  best %s s  median %s s\n' "$g" \
        "$(printf '%s\n' ${times[$g]} | sort -n | head -1)" "$(printf '%s\n' ${times[$g]} | sort -n | sed -n 4p)"
done
