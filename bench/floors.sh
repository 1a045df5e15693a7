#!/usr/bin/env bash
# gpsum's batch modes and its reader against the floors of the same work,
# from one command:
#   bash bench/floors.sh [rounds] [folders]
# Builds a release gpsum (x87) with the floor programs beside it, makes
# 100,000 folders of "3 5 2 4 8" on tmpfs (/dev/shm) and on the disk the
# build is on, and prints one table: for run and check, the floor in one
# thread, gpsum -j1, the floor in N threads of one process and in N
# processes, gpsum -jN (N = nproc), and the ratios to the floors of one
# process, and what the advisory lock on izvads.txt alone adds to the
# one-thread floor (the floor again, with gpsum's flock).  Then a clean input of 32,767 members of 20 digits against the
# floor that reads it in blocks of 64 KiB.  Every figure is the best of
# the rounds, taken in turn so that a busy machine hits all alike.
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
rounds=${1:-3}
count=${2:-100000}
bench_release_build
floor="$build/bench/folder_floor"
jobs=$(nproc)

shm=$(mktemp -d -p /dev/shm gpsum-floors.XXXXXX)
disk=$(mktemp -d -p "$build" floors-work.XXXXXX)
trap 'rm -rf "$shm" "$disk"' EXIT

. "$top/bench/timing.sh"
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
# Ratios here with their x, as the table shows them.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

declare -A best
measure() {  # key command...
    local key=$1
    shift
    best[$key]=$(least "${best[$key]:-}" "$(seconds "$@")")
}

for place in shm disk; do
    root=${!place}
    "$floor" make "$count" "$root" "$root/list"
    # izvads.txt made once, so that every check has its file.
    "$gpsum" run -0 --files-from "$root/list" >/dev/null 2>&1 || true
    for ((r = 0; r < rounds; ++r)); do
        for mode in run check; do
            measure "$place,$mode,floor1" "$floor" "$mode" 1 1 "$root/list"
            measure "$place,$mode,floorL" "$floor" "$mode" 1 1 "$root/list" lock
            measure "$place,$mode,gpsum1" "$gpsum" "$mode" -j1 -0 --files-from "$root/list"
            measure "$place,$mode,floorT" "$floor" "$mode" "$jobs" 1 "$root/list"
            measure "$place,$mode,floorP" "$floor" "$mode" 1 "$jobs" "$root/list"
            measure "$place,$mode,gpsumN" "$gpsum" "$mode" -j"$jobs" -0 --files-from "$root/list"
        done
    done
    rm -rf "${root:?}" && mkdir "$root"
done

echo "$count folders of \"3 5 2 4 8\", N = $jobs, best of $rounds rounds, seconds"
printf '%-12s %8s %9s %7s %10s %10s %9s %7s\n' "" floor-1 gpsum-j1 ratio floor-N-thr floor-N-pr gpsum-jN ratio
for place in shm disk; do
    for mode in run check; do
        k="$place,$mode"
        printf '%-12s %8.3f %9.3f %7s %10.3f %10.3f %9.3f %7s\n' "$mode ($place)" \
            "${best[$k,floor1]}" "${best[$k,gpsum1]}" "$(ratio "${best[$k,gpsum1]}" "${best[$k,floor1]}")" \
            "${best[$k,floorT]}" "${best[$k,floorP]}" "${best[$k,gpsumN]}" \
            "$(ratio "${best[$k,gpsumN]}" "${best[$k,floorT]}")"
    done
done
for place in shm disk; do
    printf '%-12s' "lock ($place)"
    for mode in run check; do
        k="$place,$mode"
        printf ' %s: floor-1 %.3f with it, +%s' "$mode" "${best[$k,floorL]}" \
            "$(awk -v a="${best[$k,floorL]}" -v b="${best[$k,floor1]}" 'BEGIN { printf "%.2fx", (a - b) / b }')"
    done
    echo
done

# The reader: 32,767 members of 20 digits, no blank but the line ends.
mkdir "$shm/members"
awk 'BEGIN {
    print "32767 32767"
    for (i = 0; i < 32767; ++i) {
        line = (1 + i % 9) ""
        for (j = 1; j < 20; ++j) line = line "" ((i * 7 + j * j * 3 + int(i / (j + 1))) % 10)
        print line
    }
}' >"$shm/members/ievads.txt"
printf '%-44s ' "32767 members of 20 digits, against 64 KiB reads"
"$build/bench/paired" "$((rounds * 40 + 1))" "$shm/members" "$gpsum" -- "$build/bench/floor"
