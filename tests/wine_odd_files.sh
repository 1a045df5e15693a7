#!/usr/bin/env bash
# gpsum.exe under wine meets what only the host can make: a FIFO, and a
# link to a device, as ievads.txt or izvads.txt.  A batch refuses each for
# what it is, as on POSIX; neither is waited on, read or written, and a
# folder whose input was refused gets no izvads.txt.  A host link to a
# folder, which wine shows as a reparse point, is passed over by -r as a
# junction is, and is a folder to a wildcard.
#   wine_odd_files.sh path-to-gpsum.exe [wine]
set -uo pipefail
exe=$(realpath "$1")
wine=${2:-wine}
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0

# row NAME SETUP WORDS OUT ERR STATUS AFTER: SETUP runs in a fresh folder f,
# then gpsum.exe WORDS in its parent; OUT and ERR are the exact streams
# without CRs, AFTER what f holds then (ls -F).
row() {
    local name=$1 setup=$2 words=$3 want_out=$4 want_err=$5 want_status=$6 want_after=$7
    local top
    top=$(mktemp -d -p "$base")
    mkdir "$top/f"
    (cd "$top/f" && eval "$setup")
    local status=0
    # shellcheck disable=SC2086
    (cd "$top" && timeout 60 "$wine" "$exe" $words >"$top/out" 2>"$top/err") || status=$?
    local out err after
    out=$(tr -d '\r' <"$top/out")
    err=$(tr -d '\r' <"$top/err")
    after=$(cd "$top/f" && ls -AF | tr '\n' ' ')
    local problem=""
    [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
    [ "$out" = "$want_out" ] || problem+=" stdout '$out';"
    [ "$err" = "$want_err" ] || problem+=" stderr '$err';"
    [ "$after" = "$want_after" ] || problem+=" f holds '$after' (want '$want_after');"
    if [ -n "$problem" ]; then
        echo "FAIL $name:$problem"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

input="printf '3 5 2 4 8' >ievads.txt"
unreadable="gpsum: WARNING: 1 input could not be read"
output_unreadable="gpsum: WARNING: 1 output could not be read"
not_written="gpsum: WARNING: 1 result was not written"
one_failed="gpsum: 1 folder checked: 0 OK, 1 FAILED"

row "a FIFO for input, checked" "mkfifo ievads.txt; printf 48 >izvads.txt" "check f" \
    "f: FAILED (ievads.txt is a FIFO)" "$unreadable
$one_failed" 1 "ievads.txt| izvads.txt "
row "a FIFO for input, run: no result is made" "mkfifo ievads.txt" "run f" \
    "" "gpsum: f: ievads.txt is a FIFO
$unreadable" 1 "ievads.txt| "
row "a device for input, run: the old result stays" "ln -s /dev/zero ievads.txt; printf older >izvads.txt" \
    "run --json f" \
    '{"type":"folder","folder":"f","archive":null,"path":null,"status":1,"result":null,"fault":null,"reason":"ievads.txt is a device","input":"ievads.txt","output":"izvads.txt","verdict":"input_unreadable"}
{"type":"summary","mode":"run","folders":1,"ok":0,"failed":1,"unentered":0,"archives_damaged":0,"archives_passed":0,"list_read":true,"verdicts":{"ok":0,"stops":0,"mismatch":0,"no_output":0,"output_unreadable":0,"input_unreadable":1,"ambiguous":0,"not_a_folder":0,"not_written":0,"bad_entry":0,"stops_unverified":0,"no_output_ignored":0,"archive_cut":0,"not_found":0,"changed":0,"unlisted":0},"interrupted":false}' \
    "$unreadable" 1 "ievads.txt@ izvads.txt "
row "a FIFO for output, run" "$input; mkfifo izvads.txt" "run f" \
    "" "gpsum: f: izvads.txt is a FIFO
$not_written" 1 "ievads.txt izvads.txt| "
row "a FIFO for output, checked" "$input; mkfifo izvads.txt" "check f" \
    'f: FAILED (izvads.txt is a FIFO, gives "48")' "$output_unreadable
$one_failed" 1 "ievads.txt izvads.txt| "
row "a device for output, checked" "$input; ln -s /dev/zero izvads.txt" "check f" \
    'f: FAILED (izvads.txt is a device, gives "48")' "$output_unreadable
$one_failed" 1 "ievads.txt izvads.txt@ "
row "a device for output, run --replace: no temporary is left" "$input; ln -s /dev/null izvads.txt" \
    "run --replace f" "" "gpsum: f: izvads.txt is a device
$not_written" 1 "ievads.txt izvads.txt@ "
row "a FIFO in upper case for output, run" "$input; mkfifo IZVADS.TXT" "run f" \
    "" "gpsum: f: izvads.txt is a FIFO
$not_written" 1 "IZVADS.TXT| ievads.txt "

# f/link leads to ../elsewhere, whose izvads.txt does not match.
linked="mkdir real ../elsewhere; printf '3 5 2 4 8' | tee real/ievads.txt >../elsewhere/ievads.txt
printf 48 >real/izvads.txt; printf 47 >../elsewhere/izvads.txt; ln -s ../elsewhere link"
row "a link to a folder under -r: not followed, the found folder joined by a backslash" "$linked" "check -r f" "f\\real: OK" \
    "gpsum: 1 folder checked: 1 OK, 0 FAILED" 0 "link@ real/ "
row "a link to a folder by a wildcard: a folder" "$linked" 'check f\*' \
    'f\link: FAILED (has "47", gives "48")
f\real: OK' "gpsum: WARNING: 1 result did NOT match
gpsum: 2 folders checked: 1 OK, 1 FAILED" 1 "link@ real/ "

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
