#!/usr/bin/env bash
# The archives whose names alone once made a check take gigabytes, each
# checked with its time and peak memory:
#   bash bench/archive_names.sh [gpsum]
# deep.tar.xz      one entry ievads.txt/ievads.txt/... 16,000 parts deep
# variants.tar.zst 100,000 entries of the case variants of the two names
#                  in one folder, each an input or a result
# long.tar.zst     3,000 entries of unique paths of 100 KB
# parts.tar.xz     5,000 entries N/x/x/.../ievads.txt, 2,040 parts each
# The goal: each under 1 s and 64 MiB.  long.tar.zst misses it inside
# libarchive (3.6), whatever the locale (C measured slower than C.UTF-8):
# its tar reader converts the path of every regular entry to wide
# characters, one mbrtowc a byte, to look for a slash at its end (about
# 60% of the time), and composes each pax path's UTF-8 (NFC, about 27%),
# some 13 ns a byte of path; gpsum asks for neither.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gpsum=$(realpath "${1:-$top/build/test-gcc-O2/gpsum}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v zstd >/dev/null || { echo "bench/archive_names.sh needs zstd"; exit 1; }

python3 - "$work" <<'PY'
import io, itertools, lzma, os, sys, tarfile
work = sys.argv[1]

def tar_of(entries):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.PAX_FORMAT) as t:
        for path, data in entries:
            info = tarfile.TarInfo(path)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
    return out.getvalue()

with open(os.path.join(work, "deep.tar.xz"), "wb") as f:
    f.write(lzma.compress(tar_of([("/".join(["ievads.txt"] * 16000), b"3 5 2 4 8")])))

def variants(name):
    return ["".join(c) for c in itertools.product(*[(x.lower(), x.upper()) if x.isalpha() else (x,) for x in name])]
names = variants("ievads.txt") + variants("izvads.txt")
entries = []
for i in range(100000):
    name = names[i % len(names)]
    entries.append(("v/" + name, b"3 5 2 4 8" if name.lower() == "ievads.txt" else b"48"))
with open(os.path.join(work, "variants.tar"), "wb") as f:
    f.write(tar_of(entries))

with open(os.path.join(work, "parts.tar.xz"), "wb") as f:
    f.write(lzma.compress(tar_of([("%d/" % i + "x/" * 2040 + "ievads.txt", b"") for i in range(5000)]), preset=9))

entries = [("%04d" % i + "x" * (100 * 1024 - 16) + "/ievads.txt", b"3 5 2 4 8") for i in range(3000)]
with open(os.path.join(work, "long.tar"), "wb") as f:
    f.write(tar_of(entries))
PY
zstd -q --rm "$work/variants.tar" "$work/long.tar"

for archive in deep.tar.xz variants.tar.zst long.tar.zst parts.tar.xz; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$gpsum" check "$work/$archive" >"$work/out" 2>&1 || true
    read -r seconds kib < <(tail -1 "$work/time")
    printf '%-17s %9d bytes   %6.2f s   peak %7d KiB   report %d bytes\n' "$archive" \
        "$(stat -c %s "$work/$archive")" "$seconds" "$kib" "$(stat -c %s "$work/out")"
done
