#!/usr/bin/env bash
# The bare run's code lies together at the start of the text: the C
# library's start-up and allocator and gpsum's run, reader and formatter
# are all inside the section that the link gathers them in, and that
# section stays a small part of the text.  A member renamed or an object
# moved would scatter them again without any other test noticing.
#   startup_layout.sh gpsum
set -euo pipefail
binary=$1
failed=0
start=""
size=""
read -r start size < <(readelf -SW "$binary" |
    sed -n 's/.*\] \.text\.startup_path *PROGBITS *\([0-9a-f]*\) *[0-9a-f]* *\([0-9a-f]*\).*/\1 \2/p') || true
[ -n "${start:-}" ] || { echo "no .text.startup_path section"; exit 1; }
start=$((16#$start))
size=$((16#$size))
[ "$size" -le $((384 * 1024)) ] || { echo "the start-up section holds $size bytes"; failed=1; }
symbols=$(readelf -sW -C "$binary")
# Whole names: a part of one would take the first function whose name holds
# it (malloc_printerr for malloc).
for name in __libc_start_main malloc 'gpsum::bare_run()' \
    'gpsum::read_number(gpsum::filestream&, gpsum::extended&)' \
    'gpsum::format_extended(gpsum::extended, int)' 'gpsum::run(gpsum::dos::file_services&)'; do
    address=$(awk -v n="$name" '$4 == "FUNC" {
        whole = $8
        for (i = 9; i <= NF; ++i) whole = whole " " $i
        if (whole == n) { print $2; exit }
    }' <<<"$symbols")
    [ -n "$address" ] || { echo "no symbol $name"; failed=1; continue; }
    address=$((16#$address))
    if [ "$address" -lt "$start" ] || [ "$address" -ge $((start + size)) ]; then
        echo "$name lies outside the start-up section"
        failed=1
    fi
done
exit $failed
