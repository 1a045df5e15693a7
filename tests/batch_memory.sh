#!/usr/bin/env bash
# A million folders in one call take flat memory: the list is read as the
# work goes, the queue and the window of reports waiting for their turn are
# bounded.  The folders do not exist, so each costs one failed lookup, and
# the list comes through a pipe, so that nothing is held on disk either.
#   batch_memory.sh path-to-gpsum
set -euo pipefail
gpsum=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=1000000
status=0
seq -f "$work/absent-%g" "$count" |
    /usr/bin/time -f '%M' -o "$work/rss" "$gpsum" check -j 4 --quiet --files-from - >"$work/out" 2>"$work/err" ||
    status=$?
rss=$(tail -n 1 "$work/rss")
lines=$(wc -l <"$work/out")
problem=""
[ "$status" -eq 1 ] || problem+=" status $status;"
[ "$lines" -eq "$count" ] || problem+=" $lines report lines;"
grep -q "^gpsum: WARNING: $count folders could not be entered\$" "$work/err" || problem+=" no WARNING line;"
[ "$rss" -lt 30000 ] || problem+=" $rss KiB resident;"
if [ -n "$problem" ]; then
    echo "FAIL a million folders:$problem"
    exit 1
fi
echo "ok   a million folders in one call, $rss KiB resident at most"
