#!/usr/bin/env bash
# gpsum check against the hash check an archivist would run instead:
#   bash bench/hash_check.sh [gpsum]
# On 30,000 and 100,000 folders of "3 5 2 4 8" and their izvads.txt in
# tmpfs: `sha256sum -c` of a manifest of both files of every folder in one
# process, the same manifest split over N processes (xargs -P, N the
# processor count), and gpsum check of the same folders (a list, as the
# manifest is one) at -j1 and -jN.  Best of 3 rounds, taken in turn.
# Targets: check -j1 at most 1.0x the one sha256sum, -jN at most 1.0x the
# split one.  On the 15-processor development machine, gcc-O2:
#   30000 folders: sha256sum 0.28 s, split 0.036 s; check -j1 0.38 s 1.35x, -j15 0.043 s 1.22x
#   100000 folders: sha256sum 0.94 s, split 0.094 s; check -j1 1.29 s 1.37x, -j15 0.130 s 1.39x
# (before the workers had descriptor tables of their own and runs of 32,
# -j15 was 0.15 s and 0.44 s: 4.6x and 4.9x).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$top/bench/timing.sh"
jobs=$(nproc)

for count in 30000 100000; do
    root="$work/$count"
    mkdir -p "$root"
    (cd "$root" && seq -f 'f%06g' "$count" | xargs mkdir)
    for d in "$root"/f*; do printf '3 5 2 4 8' >"$d/ievads.txt"; done
    "$gpsum" run -r "$root" 2>/dev/null
    (cd "$root" && find . -name '*.txt' -print0 | sort -z | xargs -0 sha256sum >"$work/manifest-$count")
    (cd "$root" && split -n "l/$jobs" "$work/manifest-$count" "$work/part-$count-")
    (cd "$root" && find . -mindepth 1 -maxdepth 1 -type d | sort >"$work/list-$count")
    one() { (cd "$root" && sha256sum --quiet -c "$work/manifest-$count"); }
    split_up() { (cd "$root" && printf '%s\n' "$work"/part-"$count"-* | xargs -P "$jobs" -n 1 sha256sum --quiet -c); }
    check1() { (cd "$root" && "$gpsum" check -j1 --status --files-from "$work/list-$count"); }
    checkn() { (cd "$root" && "$gpsum" check --status --files-from "$work/list-$count"); }
    declare -A b=([one]=999 [split_up]=999 [check1]=999 [checkn]=999)
    for _ in 1 2 3; do
        for f in one split_up check1 checkn; do
            t=$(seconds "$f")
            b[$f]=$(awk -v a="${b[$f]}" -v t="$t" 'BEGIN { print (t < a) ? t : a }')
        done
    done
    echo "$count folders: sha256sum ${b[one]} s, split ${b[split_up]} s;" \
        "check -j1 ${b[check1]} s $(ratio "${b[check1]}" "${b[one]}")x, -j$jobs ${b[checkn]} s $(ratio "${b[checkn]}" "${b[split_up]}")x"
    rm -rf "$root"
done
