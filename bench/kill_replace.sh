#!/usr/bin/env bash
# SIGKILL at random moments of a batch over correct results, many times:
# counts the izvads.txt left damaged (empty, cut short or missing).  With
# --replace none may be; without it, each kill can leave one empty file
# per run under way.
#   kill_replace.sh GPSUM [FOLDERS [KILLS [JOBS [MODE]]]]   MODE: --replace (default) or in-place
set -uo pipefail
gpsum=$(realpath "$1")
folders=${2:-20000}
kills=${3:-100}
jobs=${4:-8}
mode=${5:---replace}
work=$(mktemp -d -p "${TMPDIR:-$(dirname "$gpsum")}")
trap 'rm -rf "$work"' EXIT
for i in $(seq "$folders"); do
    mkdir "$work/$i"
    printf '3 5 2 4 8' >"$work/$i/ievads.txt"
    printf '48' >"$work/$i/izvads.txt"
done
seq "$folders" >"$work/list"
flag=()
[ "$mode" = --replace ] && flag=(--replace)
damaged=0
for k in $(seq "$kills"); do
    (cd "$work" && exec "$gpsum" run "${flag[@]}" -j "$jobs" --files-from list >/dev/null 2>&1) &
    pid=$!
    # Somewhere in the first part of the batch: up to 0.3 s.
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # Anything but exactly "48" (grep -x takes "48" with no line end), or no file.
    bad=$(cd "$work" && find . -mindepth 2 -name izvads.txt -print0 | xargs -0 grep -Lx 48)
    present=$(cd "$work" && find . -mindepth 2 -name izvads.txt | wc -l)
    n=$(printf '%s' "$bad" | grep -c . || true)
    damaged=$((damaged + n + folders - present))
    # Each damaged file is mended, so that every kill starts from correct results.
    [ "$present" -lt "$folders" ] &&
        (cd "$work" && for d in $(seq "$folders"); do [ -e "$d/izvads.txt" ] || printf '48' >"$d/izvads.txt"; done)
    for f in $bad; do printf '48' >"$work/$f"; done
done
left=$(find "$work" -name '.izvads.txt.gpsum-tmp' | wc -l)
echo "$kills kills of 'gpsum run ${flag[*]} -j $jobs' over $folders folders: $damaged damaged izvads.txt; $left temporaries left"
[ "$mode" != --replace ] || [ "$damaged" -eq 0 ]
