#!/usr/bin/env bash
# What a check's diagnosis costs and how often it is right:
#   bash bench/diagnosis.sh [gpsum] [earlier gpsum]
# 1,000 folders of random progressions (N up to 6, M up to 40, ratios
# such as 1.1, 0.9 and 2.5), whose izvads.txt is written, for each variant
# in turn, with the bytes `gpsum explain --as VARIANT` gives: how many a
# check names rightly, how many hold the program's own bytes (nothing to
# diagnose), how many an earlier variant already explains.  Then the cost:
# the check of the 1,000 folders holding the program's bytes against the
# same folders holding "99", which every variant is tried on and none
# explains (the dearest mismatch), -j1 and the default jobs; target at
# most 4x.  And a check of 100,000 matching folders of "3 5 2 4 8", against
# an earlier build when one is given: the diagnosis must cost nothing
# there.  On the 15-processor development machine, gcc-O2 (others
# building beside it, so within about 10%):
#   precision_53     diagnosed 78, program's bytes 922, another 0, none 0
#   precision_24     diagnosed 861, program's bytes 139, another 0, none 0
#   extended_powers  diagnosed 766, program's bytes 197, another 37, none 0
#     (another: precision_24 gives the same bytes, and is tried first)
#   -j1: check 0.023 s, every variant tried 0.042 s  1.79x
#   -jN: check 0.014 s, every variant tried 0.016 s  1.11x
#   100,000 matching: 0.84 s; earlier build 0.83 s  1.01x
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
earlier=${2:+$(realpath "$2")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$top/bench/timing.sh"

python3 - "$work/tree" <<'PY'
import os, random, sys
random.seed(36)
root = sys.argv[1]
for i in range(1000):
    n = random.randint(2, 6)
    m = random.randint(n, 40)
    base = random.choice(['1', '2', '0.5', '3', '1.5', '7', '0.3'])
    q = random.choice(['1.1', '1.01', '0.9', '1.3', '2.5', '1.0001', '3.7', '0.77', '1.000001', '1.7', '0.6'])
    members = [f"{float(base) * float(q) ** k:.12g}" for k in range(n)]
    d = os.path.join(root, f"f{i:04d}")
    os.makedirs(d)
    with open(os.path.join(d, 'ievads.txt'), 'w') as f:
        f.write(f"{n} {m} {' '.join(members)}")
PY
"$gpsum" run -r "$work/tree" 2>/dev/null || true

for variant in precision_53 precision_24 extended_powers; do
    rm -rf "$work/made" && cp -r "$work/tree" "$work/made"
    python3 - "$gpsum" "$variant" "$work/made" <<'PY'
import json, os, subprocess, sys
gpsum, variant, root = sys.argv[1:]
for name in sorted(os.listdir(root)):
    d = os.path.join(root, name)
    out = subprocess.run([gpsum, "explain", "--json", "--as", variant, d], capture_output=True, text=True).stdout
    result = json.loads(out.splitlines()[0])["result"]
    # A variant's run that stops leaves no izvads.txt.
    if result is not None:
        with open(os.path.join(d, "izvads.txt"), "w") as f:
            f.write(result)
PY
    { "$gpsum" check --json -r "$work/made" 2>/dev/null || true; } | python3 -c '
import json, sys
variant = sys.argv[1]
right = same = other = none = stops = 0
for line in sys.stdin:
    r = json.loads(line)
    if r["type"] != "folder":
        continue
    if r["verdict"] in ("stops", "no_output"):
        stops += 1
    elif r["verdict"] == "ok":
        same += 1
    elif r["diagnosis"] == variant:
        right += 1
    elif r["diagnosis"] is None:
        none += 1
    else:
        other += 1
print(f"{variant:16s} diagnosed {right}, program\x27s bytes {same}, another {other}, none {none}, no result {stops}")
' "$variant"
done

rm -rf "$work/wrong" && cp -r "$work/tree" "$work/wrong"
for d in "$work/wrong"/f*; do [ -e "$d/izvads.txt" ] && printf '99' >"$d/izvads.txt"; done
for jobs in 1 0; do
    option=(); [ "$jobs" = 1 ] && option=(-j1)
    plain=$(best "$gpsum" check "${option[@]}" -r "$work/tree")
    tried=$(best "$gpsum" check "${option[@]}" -r "$work/wrong")
    echo "$([ "$jobs" = 1 ] && echo -j1 || echo -jN): check $plain s, every variant tried $tried s  $(ratio "$tried" "$plain")x"
done

rm -rf "$work/tree" "$work/made" "$work/wrong"
mkdir -p "$work/hd"
(cd "$work/hd" && seq -f 'f%06g' 100000 | xargs mkdir)
for d in "$work/hd"/f*; do printf '3 5 2 4 8' >"$d/ievads.txt"; done
"$gpsum" run -r "$work/hd" 2>/dev/null
now=$(best "$gpsum" check -r "$work/hd")
if [ -n "$earlier" ]; then
    before=$(best "$earlier" check -r "$work/hd")
    echo "100,000 matching: $now s; earlier build $before s  $(ratio "$now" "$before")x"
else
    echo "100,000 matching: $now s"
fi
