#!/usr/bin/env bash
# An archive's folders go to the pool as a tree's do:
#   bash bench/archive_jobs.sh [gpsum]
# A tar and a zip of 100 folders whose ievads.txt holds 50,000 members
# each, with their izvads.txt; gpsum check of each at -j1 and -j8, wall
# times and the ratio.  The goal: -j8 at least 4x faster than -j1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$gpsum" <<'PY'
import io, os, subprocess, sys, tarfile, zipfile
work, gpsum = sys.argv[1], sys.argv[2]
d = os.path.join(work, "probe")
os.makedirs(d)
data = ("50000 60000 " + " ".join(str(1 + k % 7) for k in range(50000))).encode()
with open(os.path.join(d, "ievads.txt"), "wb") as f:
    f.write(data)
subprocess.run([gpsum], cwd=d, check=False)
with open(os.path.join(d, "izvads.txt"), "rb") as f:
    result = f.read()
with zipfile.ZipFile(os.path.join(work, "r.zip"), "w", zipfile.ZIP_DEFLATED) as z, \
        tarfile.open(os.path.join(work, "r.tar"), "w") as t:
    for i in range(100):
        for name, body in (("ievads.txt", data), ("izvads.txt", result)):
            path = "batch/%03d/%s" % (i, name)
            z.writestr(path, body)
            info = tarfile.TarInfo(path)
            info.size = len(body)
            t.addfile(info, io.BytesIO(body))
PY

. "$top/bench/timing.sh"
echo "== 100 folders of 50,000 members, $(nproc) processors"
for archive in r.tar r.zip; do
    "$gpsum" check --status "$work/$archive" || { echo "gpsum check $archive failed"; exit 1; }
    one=$(best "$gpsum" check --status -j1 "$work/$archive")
    eight=$(best "$gpsum" check --status -j8 "$work/$archive")
    printf '%-6s -j1 %7.3f s   -j8 %7.3f s   %5sx\n' "$archive" "$one" "$eight" \
        "$(awk -v a="$one" -v b="$eight" 'BEGIN { printf "%.1f", a / b }')"
done
