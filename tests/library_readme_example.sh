#!/usr/bin/env bash
# The README's C example, taken from it as it is written (the ```c block
# under "## The C library"), built against the static library and run; its
# output must be the ```text block that follows it.
#   library_readme_example.sh README.md cc include-dir libgpsum.a [emulator words joined by |]
set -euo pipefail
readme=$1
cc=$2
include=$3
library=$4
emulator=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first block of each kind after the heading.
block() {
    awk -v kind="$1" '
        /^## / { inside = ($0 == "## The C library") }
        inside && !done && $0 == "```" kind { taking = 1; next }
        taking && $0 == "```" { done = 1; taking = 0 }
        taking { print }' "$readme"
}
block c >"$work/example.c"
block text >"$work/expected"
[ -s "$work/example.c" ] || { echo "README.md has no C example under '## The C library'"; exit 1; }
[ -s "$work/expected" ] || { echo "README.md shows no output of its C example"; exit 1; }
"$cc" -std=c99 -Wall -Wextra -Werror -I"$include" -o "$work/example" "$work/example.c" "$library" -lstdc++ -lm -lpthread
IFS='|' read -r -a run <<<"$emulator"
(cd "$work" && "${run[@]}" ./example >actual)
if ! cmp -s "$work/expected" "$work/actual"; then
    echo "the example printed:"; cat "$work/actual"; exit 1
fi
echo "README.md's C example builds and prints what it shows"
