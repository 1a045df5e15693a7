#!/usr/bin/env bash
# Fuzzes one target for a bounded time from a copy of its seed corpus.
#   fuzz.sh target seed-dir seconds [libFuzzer options...]
set -euo pipefail
target=$1 seeds=$2 seconds=$3
shift 3
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$seeds"/* "$corpus"/
# The error stop's two lines go to the target's standard error: closed here
# (libFuzzer keeps its own).
options=(-max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 -rss_limit_mb=2048
    -artifact_prefix="$corpus/")

status=0
"$target" "${options[@]}" "$@" "$corpus" || status=$?
for artifact in "$corpus"/crash-* "$corpus"/leak-* "$corpus"/timeout-* "$corpus"/oom-*; do
    [ -e "$artifact" ] && { echo "input that failed (base64):"; base64 "$artifact" | head -c 4000; echo; }
done
exit "$status"
