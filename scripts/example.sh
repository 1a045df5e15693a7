#!/usr/bin/env bash
# Builds gpsum and runs it on the bundled example: 3 5 2 4 8 gives 48.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/needs.sh"
gpsum_need_packages cmake g++ ninja-build

cmake -S "$top" -B "$top/build/example" -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build/example" >/dev/null

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$top/examples/powers-of-two/ievads.txt" "$run/"
(cd "$run" && "$top/build/example/gpsum")
echo "ievads.txt: $(tr -d '\r' < "$run/ievads.txt")"
echo "izvads.txt: $(cat "$run/izvads.txt")"
