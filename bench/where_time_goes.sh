#!/usr/bin/env bash
# Where a batch folder's time goes, against the floor of the same work:
#   bash bench/where_time_goes.sh [folders]
# On tmpfs, 20,000 folders of "3 5 2 4 8" by default.  For run and check,
# in one thread and in N = nproc: the system calls per folder by name
# (strace -c -f, gpsum then the floor), and where the processor time goes
# (perf, sampled on the processor clock): the share in the kernel and in
# user space, and the heaviest symbols of each.  strace slows every call
# alike, so its counts are exact and its times only relative; perf needs
# the perf tool (linux-perf) and permission to sample (root, or
# kernel.perf_event_paranoid at most 1), else that part is left out.
set -euo pipefail
source "$(dirname "$0")/release_build.sh"
count=${1:-20000}
bench_release_build
floor="$build/bench/folder_floor"
jobs=$(nproc)
root=$(mktemp -d -p /dev/shm gpsum-where.XXXXXX)
trap 'rm -rf "$root"' EXIT
"$floor" make "$count" "$root" "$root/list"
"$gpsum" run -0 --files-from "$root/list" >/dev/null 2>&1 || true

# strace -c's table as "calls a folder  name  share of the time", the
# most frequent first, then the calls a folder in all.
per_folder() {  # output-of-strace-c
    awk -v n="$count" '
        /^-+/ { rule++; next }
        rule == 1 && NF >= 5 && $4 / n >= 0.01 { printf "%8.2f %-18s %6s%%\n", $4 / n, $NF, $1 }' "$1" | sort -rn
    awk -v n="$count" '$NF == "total" { printf "%8.2f calls a folder in all\n", $4 / n }' "$1"
}

trace() {  # label command...
    local label=$1
    shift
    strace -c -f -o "$root/strace.out" "$@" >/dev/null 2>&1 || true
    echo "  $label"
    per_folder "$root/strace.out" | sed 's/^/    /'
}

profile() {  # label command...
    local label=$1
    shift
    perf record -q -e cpu-clock -F 4999 -g -o "$root/perf.data" -- "$@" >/dev/null 2>&1 || return 0
    echo "  $label"
    perf report -i "$root/perf.data" --no-children --sort dso --stdio 2>/dev/null |
        awk '/^ +[0-9]/ && $2 != "" && n++ < 3 { printf "    %7s %s\n", $1, $2 }'
    echo "    heaviest symbols:"
    perf report -i "$root/perf.data" --no-children --sort sym --stdio 2>/dev/null |
        awk '/^ +[0-9.]+%/ && n++ < 14 { $2 = ""; printf "    %s\n", $0 }'
    if [ "$(basename "$1")" = gpsum ]; then
        echo "    heaviest in gpsum itself (shares of all samples):"
        perf report -i "$root/perf.data" --no-children --dsos gpsum --sort sym --stdio 2>/dev/null |
            awk '/^ +[0-9.]+%/ && n++ < 8 { $2 = ""; printf "    %s\n", $0 }'
    fi
}

for mode in run check; do
    echo "== $mode: system calls per folder ($count folders on tmpfs)"
    trace "gpsum $mode -j1" "$gpsum" "$mode" -j1 -0 --files-from "$root/list"
    trace "floor, one thread" "$floor" "$mode" 1 1 "$root/list"
    trace "gpsum $mode -j$jobs" "$gpsum" "$mode" -j"$jobs" -0 --files-from "$root/list"
done

if command -v perf >/dev/null && perf record -q -o /dev/null true >/dev/null 2>&1; then
    for mode in run check; do
        echo "== $mode: processor time"
        profile "gpsum $mode -j1" "$gpsum" "$mode" -j1 -0 --files-from "$root/list"
        profile "floor, one thread" "$floor" "$mode" 1 1 "$root/list"
        profile "gpsum $mode -j$jobs" "$gpsum" "$mode" -j"$jobs" -0 --files-from "$root/list"
        profile "floor, $jobs threads" "$floor" "$mode" "$jobs" 1 "$root/list"
    done
else
    echo "(perf cannot sample here: processor time left out)"
fi
