#!/usr/bin/env bash
# The Windows zip: gpsum-X.Y.Z-win64.zip with gpsum.exe, the README, the
# licence, the manual page, the examples and the JSON Schemas (schema/) at
# its top level, and no .deb. Unpacked, with an emulator given (wine),
# gpsum.exe checks every example there as a Windows user would ask, by a
# wildcard it expands itself.
#   zip_test.sh build-dir version source-dir [emulator]
set -euo pipefail
build=$1
version=$2
source=$3
emulator=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
zip="$work/gpsum-$version-win64.zip"
[ -f "$zip" ] || { echo "no $(basename "$zip")"; ls "$work"; exit 1; }
ls "$work"/*.deb >/dev/null 2>&1 && { echo "the Windows build made a .deb"; exit 1; }
listing=$(cd "$work" && cmake -E tar tf "$zip" | LC_ALL=C sort)
expected=$({
    printf '%s\n' LICENSE NEWS README.md gpsum.1.txt gpsum.exe
    cd "$source" && find examples schema -type d -printf '%p/\n' -o -type f -print
} | LC_ALL=C sort)
[ "$listing" = "$expected" ] || { echo "the zip holds:"; echo "$listing"; echo "not:"; echo "$expected"; exit 1; }
echo "$(basename "$zip"): gpsum.exe, README.md, LICENSE, NEWS, the manual page, the examples and the JSON Schemas"
[ -n "$emulator" ] || exit 0

# Each example OK: those that stop, with the fault their expected-stderr.txt
# names ("Floating point error: Overflow." gives "Overflow").
want=""
count=0
stops=0
for dir in "$source"/examples/*/; do
    name=$(basename "$dir")
    count=$((count + 1))
    if [ -f "$dir/expected-stderr.txt" ]; then
        stops=$((stops + 1))
        fault=$(sed -n '1s/^Floating point error: \(.*\)\.\r\{0,1\}$/\1/p' "$dir/expected-stderr.txt")
        want+="examples\\$name: OK (stops: $fault)"$'\n'
    else
        want+="examples\\$name: OK"$'\n'
    fi
done
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
status=0
(cd "$work/unpacked" && timeout 60 "$emulator" ./gpsum.exe check 'examples\*' >"$work/out" 2>"$work/err") || status=$?
out=$(tr -d '\r' <"$work/out")$'\n'
err=$(tr -d '\r' <"$work/err")
# The check's closing line, the stops among the OK.
case $stops in 0) kinds="" ;; 1) kinds=" (1 stop)" ;; *) kinds=" ($stops stops)" ;; esac
want_err="gpsum: $count folders checked: $count OK$kinds, 0 FAILED"
if [ "$status" != 0 ] || [ "$out" != "$want" ] || [ "$err" != "$want_err" ]; then
    echo "gpsum.exe check examples\\* in the unpacked zip: status $status"
    echo "stdout:"; printf '%s' "$out"; echo "stderr:"; printf '%s\n' "$err"
    echo "wanted:"; printf '%s' "$want"
    exit 1
fi
echo "gpsum.exe check examples\\*: every example OK"
