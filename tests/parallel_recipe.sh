#!/usr/bin/env bash
# The README's recipe for archives beyond one process: a NUL-separated folder
# list split into blocks by GNU parallel, each checked by a gpsum of its
# own, the reports in list order.  Run locally on a small archive with one
# wrong result.
#   parallel_recipe.sh path-to-gpsum
set -euo pipefail
gpsum=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/archive"
for i in $(seq 1 400); do
    d="$work/archive/folder $i"
    mkdir "$d"
    printf '3 7 %d %d %d' "$i" "$i" "$i" >"$d/ievads.txt"
    printf '%d' $((4 * i)) >"$d/izvads.txt"
done
printf '5' >"$work/archive/folder 123/izvads.txt"

status=0
# parallel hands its command to a shell: the path goes quoted, as it may
# hold blanks.
(cd "$work" && find archive -name ievads.txt -printf '%h\0' | sort -z -V |
    parallel --pipe --null --keep-order --block 2k "$(printf '%q' "$gpsum")" check -0 --files-from - \
        >"$work/out" 2>"$work/err") || status=$?
expected=$(for i in $(seq 1 400); do
    if [ "$i" = 123 ]; then echo 'archive/folder 123: FAILED (has "5", gives "492")'
    else echo "archive/folder $i: OK"; fi
done)
problem=""
[ "$status" -ne 0 ] || problem+=" status 0 despite a failure;"
[ "$(cat "$work/out")" = "$expected" ] || problem+=" reports differ;"
grep -q '^gpsum: WARNING: 1 result did NOT match$' "$work/err" || problem+=" no WARNING line;"
blocks=$(grep -c 'did NOT match' "$work/err" || true)
[ "$blocks" -eq 1 ] || problem+=" $blocks WARNING lines;"
if [ -n "$problem" ]; then
    echo "FAIL parallel recipe:$problem"
    head -5 "$work/out" "$work/err"
    exit 1
fi
echo "ok   parallel recipe: 400 folders in blocks, one failure found, order kept"
