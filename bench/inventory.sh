#!/usr/bin/env bash
# An inventory and a check against it, beside a plain check of the same
# folders:
#   bash bench/inventory.sh [gpsum] [count]
# On COUNT (100,000) folders of "3 5 2 4 8" and their izvads.txt in a
# temporary directory, plus the same folders as a .tar.gz: gpsum check -r,
# gpsum inventory -r and gpsum check --inventory -r, each the best of 3,
# with the default jobs and with -j1.  Target: each at most 1.5x the plain
# check.  On the 15-processor development machine, gcc-O2 (others building
# beside it, so within about 10%):
#   check -r                      0.81 s
#   inventory -r                  0.91 s  1.12x
#   check --inventory -r          1.03 s  1.27x
#   check hd.tar.gz               0.96 s
#   inventory hd.tar.gz           0.97 s  1.01x
#   check --inventory hd.tar.gz   1.17 s  1.22x
#   check -j1 -r                  1.83 s
#   inventory -j1 -r              2.21 s  1.21x
#   check --inventory -j1 -r      2.52 s  1.38x
#   check -j1 hd.tar.gz           0.82 s
#   inventory -j1 hd.tar.gz       0.97 s  1.17x
#   check --inventory -j1 ...gz   1.11 s  1.34x
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
count=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best: the best of 3 runs of a command, in seconds.
. "$top/bench/timing.sh"

root="$work/hd"
mkdir -p "$root"
(cd "$root" && seq -f 'f%06g' "$count" | xargs mkdir)
for d in "$root"/f*; do printf '3 5 2 4 8' >"$d/ievads.txt"; done
"$gpsum" run -r "$root" 2>/dev/null
(cd "$work" && tar czf hd.tar.gz hd)
(cd "$work" && "$gpsum" inventory -r hd >inv-disk && "$gpsum" inventory hd.tar.gz >inv-archive)

status=0
report() {
    local what=$1 plain=$2 taken=$3 r
    r=$(ratio "$taken" "$plain")
    printf '%-40s %8.3f s  %5sx the plain check\n' "$what" "$taken" "$r"
    awk -v r="$r" 'BEGIN { exit !(r > 1.5) }' && status=1 || true
}
cd "$work"
echo "== $count folders, $(nproc) processors"
for jobs in "" -j1; do
    plain=$(best "$gpsum" check $jobs --status -r hd)
    printf '%-40s %8.3f s\n' "check $jobs -r" "$plain"
    report "inventory $jobs -r" "$plain" "$(best "$gpsum" inventory $jobs -r hd)"
    report "check --inventory $jobs -r" "$plain" "$(best "$gpsum" check $jobs --status --inventory inv-disk -r hd)"
    plain=$(best "$gpsum" check $jobs --status hd.tar.gz)
    printf '%-40s %8.3f s\n' "check $jobs hd.tar.gz" "$plain"
    report "inventory $jobs hd.tar.gz" "$plain" "$(best "$gpsum" inventory $jobs hd.tar.gz)"
    report "check --inventory $jobs hd.tar.gz" "$plain" \
        "$(best "$gpsum" check $jobs --status --inventory inv-archive hd.tar.gz)"
done
[ "$status" -eq 0 ] && echo "every one within 1.5x" || echo "OVER 1.5x"
exit "$status"
