#!/usr/bin/env bash
# The Windows zip: gpsum-X.Y.Z-win64.zip with gpsum.exe, the README, the
# licence and the manual page at its top level, the JSON Schemas in schema/,
# and no .deb.
#   zip_test.sh build-dir version
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
zip="$work/gpsum-$version-win64.zip"
[ -f "$zip" ] || { echo "no $(basename "$zip")"; ls "$work"; exit 1; }
ls "$work"/*.deb >/dev/null 2>&1 && { echo "the Windows build made a .deb"; exit 1; }
listing=$(cd "$work" && cmake -E tar tf "$zip" | sort)
expected=$(printf '%s\n' LICENSE NEWS README.md gpsum.1.txt gpsum.exe schema/ schema/check.schema.json schema/explain.schema.json \
    schema/run.schema.json | sort)
[ "$listing" = "$expected" ] || { echo "the zip holds:"; echo "$listing"; exit 1; }
echo "$(basename "$zip"): gpsum.exe, README.md, LICENSE, NEWS, the manual page and the JSON Schemas"
