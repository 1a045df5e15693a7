#!/usr/bin/env bash
# Many folders in one call against one process per folder:
#   bash bench/batch.sh [gpsum] [spawn_each]
# On 10,000 and 100,000 folders of "3 5 2 4 8" in a temporary directory:
# gpsum run -j1 and gpsum check -j1 against spawning gpsum once per folder
# in turn (no shell), gpsum run with its default jobs against xargs -0 -P
# over the same single runs in batches of 250, and folders per second.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=${1:-$top/build/bench-x87/gpsum}
spawn_each=${2:-$top/build/bench-x87/bench/spawn_each}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$top/bench/timing.sh"
# Ratios here to one decimal, as the table shows them.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
rate() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }

for count in 10000 100000; do
    root="$work/$count"
    mkdir -p "$root"
    (cd "$root" && seq -f 'f%06g' "$count" | xargs mkdir)
    for d in "$root"/f*; do printf '3 5 2 4 8' >"$d/ievads.txt"; done
    find "$root" -mindepth 1 -maxdepth 1 -type d -print0 | sort -z >"$work/list-$count"
    jobs=$(nproc)
    run1=$(seconds "$gpsum" run -j1 -0 --files-from "$work/list-$count")
    check1=$(seconds "$gpsum" check -j1 --status -0 --files-from "$work/list-$count")
    runall=$(seconds "$gpsum" run -0 --files-from "$work/list-$count")
    checkall=$(seconds "$gpsum" check --status -0 --files-from "$work/list-$count")
    echo "== $count folders, $jobs processors"
    printf 'gpsum run -j1      %8.3f s  %8s folders/s\n' "$run1" "$(rate "$count" "$run1")"
    printf 'gpsum check -j1    %8.3f s  %8s folders/s\n' "$check1" "$(rate "$count" "$check1")"
    printf 'gpsum run -j%-4s   %8.3f s  %8s folders/s\n' "$jobs" "$runall" "$(rate "$count" "$runall")"
    printf 'gpsum check -j%-4s %8.3f s  %8s folders/s\n' "$jobs" "$checkall" "$(rate "$count" "$checkall")"
    if [ "$count" -eq 10000 ]; then
        each=$(seconds xargs -0 -n "$count" "$spawn_each" "$gpsum" <"$work/list-$count")
        para=$(seconds xargs -0 -P "$jobs" -n 250 "$spawn_each" "$gpsum" <"$work/list-$count")
        printf 'one process each   %8.3f s  %8s folders/s\n' "$each" "$(rate "$count" "$each")"
        printf 'xargs -P%-4s x 250 %8.3f s  %8s folders/s\n' "$jobs" "$para" "$(rate "$count" "$para")"
        printf 'run -j1 speed-up over one process each:   %5sx (target 30x)\n' "$(ratio "$each" "$run1")"
        printf 'check -j1 speed-up over one process each: %5sx (target 30x)\n' "$(ratio "$each" "$check1")"
        printf 'run -j%s speed-up over xargs -P%s:         %5sx (target 5x)\n' "$jobs" "$jobs" "$(ratio "$para" "$runall")"
    fi
    rm -rf "$root"
done
