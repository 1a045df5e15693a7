#!/usr/bin/env bash
# Checking an archive as it is stored against unpacking it and checking the
# tree:
#   bash bench/archive.sh [gpsum] [folders]
# Makes a zip and a tar.gz of 100,000 folders (by default), half of them
# "3 5 2 4 8" and half a progression of 20-digit members, each with its
# izvads.txt; then, for each, `gpsum check ARCHIVE` against `unzip -q` (or
# `tar xzf`) into a tmpfs plus `gpsum check -r` of the tree there, as one
# run.  Prints the wall times, the ratio and gpsum's peak memory.  The goal:
# at least 2x faster, and under 64 MiB.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
count=${2:-100000}
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v unzip >/dev/null || { echo "bench/archive.sh needs unzip"; exit 1; }

python3 - "$work" "$count" "$gpsum" <<'PY'
import io, os, subprocess, sys, tarfile, zipfile
work, count, gpsum = sys.argv[1], int(sys.argv[2]), sys.argv[3]
short = b"3 5 2 4 8"
long_ = b"4 9 " + b" ".join(str(12345678901234567890 * (k + 1)).encode() for k in range(4))
results = {}
for data in (short, long_):
    d = os.path.join(work, "probe")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "ievads.txt"), "wb") as f:
        f.write(data)
    subprocess.run([gpsum], cwd=d, check=False)
    with open(os.path.join(d, "izvads.txt"), "rb") as f:
        results[data] = f.read()
    os.remove(os.path.join(d, "izvads.txt"))
zbuf = open(os.path.join(work, "r.zip"), "wb")
with zipfile.ZipFile(zbuf, "w", zipfile.ZIP_DEFLATED) as z, \
        tarfile.open(os.path.join(work, "r.tar.gz"), "w:gz") as t:
    for i in range(count):
        data = short if i % 2 == 0 else long_
        for name, body in (("ievads.txt", data), ("izvads.txt", results[data])):
            path = "batch/%06d/%s" % (i, name)
            z.writestr(path, body)
            info = tarfile.TarInfo(path)
            info.size = len(body)
            t.addfile(info, io.BytesIO(body))
PY

. "$top/bench/timing.sh"

unpack_zip() { rm -rf "$work/u" && mkdir "$work/u" && unzip -q "$work/r.zip" -d "$work/u" && "$gpsum" check --status -r "$work/u"; }
unpack_tgz() { rm -rf "$work/u" && mkdir "$work/u" && tar xzf "$work/r.tar.gz" -C "$work/u" && "$gpsum" check --status -r "$work/u"; }

echo "== $count folders, $(nproc) processors, work in $(df --output=fstype "$work" | tail -1)"
ls -l "$work/r.zip" "$work/r.tar.gz" | awk '{ printf "%-10s %12d bytes\n", $NF, $5 }' | sed "s|$work/||"
for kind in zip tgz; do
    archive=$work/r.${kind/tgz/tar.gz}
    "$gpsum" check --status "$archive" || { echo "gpsum check $(basename "$archive") failed"; exit 1; }
    inside=$(seconds "$gpsum" check --status "$archive")
    unpacked=$(seconds "unpack_$kind")
    memory=$(peak "$gpsum" check --status "$archive")
    printf '%-7s gpsum check ARCHIVE %7.3f s   unpack + check -r %7.3f s   %4sx   peak %6d KiB\n' \
        "$kind" "$inside" "$unpacked" "$(ratio "$unpacked" "$inside")" "$memory"
done
