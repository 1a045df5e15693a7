#!/usr/bin/env bash
# check and explain inside archives: the archives of archive_make.py, each
# checked as it is stored, against the same tree checked on disk with -r:
# every report line and JSON record equal but for the folder's prefix (and
# the two keys that say where in the archive it is).  Then the damaged
# copies, line for line, and the modes that refuse an archive.  Where the
# build reads no archives, only its refusal is checked, and the test is
# skipped (77).
#   archive_test.sh path-to-gpsum [emulator...]
set -uo pipefail
gpsum=$(realpath "$1")
shift
# A cross build's gpsum runs under the emulator given after it.
emulator=("$@")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
. "$(dirname "$0")/expect_lib.sh"

python3 "$(dirname "$0")/archive_make.py" "$base" || { echo "FAIL the archives could not be made"; exit 1; }

if "${emulator[@]}" "$gpsum" --version | grep -qx 'features: no archives'; then
    for mode in check explain; do
        run "$mode" t.zip
        expect "$mode t.zip, no archives here" 2 "" $'gpsum: this build reads no archives\nTry \'gpsum --help\'.\n'
    done
    [ "$failures" -eq 0 ] || exit 1
    echo "this build reads no archives: skipped"
    exit 77
fi

# The tree on disk, as every archive must report it.
run check -r tree
tree_out=$out
tree_err=$err
expect "the tree on disk" 1 "tree: OK
tree/UP: OK
tree/a/b/c: OK
tree/a/z: FAILED (ievads.txt: No such file or directory)
tree/café: OK
tree/dirbelow: FAILED (ievads.txt: No such file or directory)
tree/dirin: FAILED (ievads.txt: Is a directory)
tree/dirout: FAILED (izvads.txt is a directory, gives \"48\")
tree/linkin: FAILED (ievads.txt is a symbolic link)
tree/linkout: FAILED (izvads.txt is a symbolic link, gives \"48\")
tree/no-output: FAILED (no izvads.txt, gives \"48\")
tree/split: OK
tree/tampered: FAILED (has \"47\", gives \"48\")
tree/twice: OK
" "gpsum: WARNING: 1 result did NOT match
gpsum: WARNING: 1 folder has no izvads.txt
gpsum: WARNING: 2 outputs could not be read
gpsum: WARNING: 4 inputs could not be read
gpsum: 14 folders checked: 6 OK, 8 FAILED
"
run check --json -r tree
tree_json=$out

# The disk's JSON as it reads for an archive: its folder renamed, and the
# archive and the path in it given.
as_archive_json() {
    python3 -c '
import json, sys
archive = sys.argv[1]
for line in sys.stdin:
    if not line.strip():
        continue
    r = json.loads(line)
    # The summary holds counts only: an archive agrees with it as it is.
    if r["type"] != "summary":
        inner = r["folder"][len("tree/"):] if r["folder"] != "tree" else ""
        r["folder"] = archive + ("/" + inner if inner else "")
        r["archive"], r["path"] = archive, inner
    print(json.dumps(r, ensure_ascii=False, separators=(",", ":")))' "$1" <<<"$tree_json"
}

archives="t.zip t.tar t.tar.gz t.tar.bz2 t.tar.xz v7.tar"
# zstd, where its tool is at hand to make one.
if command -v zstd >/dev/null && zstd -q "$base/t.tar" -o "$base/t.tar.zst"; then archives+=" t.tar.zst"; fi
# A 7z, made by 7-Zip itself (the archive's paths stored once, links as
# links), where it is at hand.
seven=$(command -v 7zz || command -v 7z || true)
if [ -n "$seven" ] && (cd "$base/tree" && "$seven" a -snl -bd ../t.7z . >/dev/null); then
    archives+=" t.7z"
    head -c 150 "$base/t.7z" >"$base/cut.7z"
    run check cut.7z
    expect "a 7z cut short" 1 "cut.7z: FAILED (archive: damaged at byte 32; no folder before it, nothing of it checked)
" "gpsum: WARNING: no folders were checked
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
"
fi
for archive in $archives; do
    for jobs in -j1 -j4; do
        run check "$jobs" "$archive"
        expect "check $jobs $archive: as the tree on disk" 1 "${tree_out//tree/$archive}" "$tree_err"
    done
    run check -r "$archive"
    expect "check -r $archive: the same" 1 "${tree_out//tree/$archive}" "$tree_err"
    run check --json "$archive"
    keep_json check-archive
    want=$(as_archive_json "$archive")
    got=$(python3 -c 'import json,sys
for l in sys.stdin:
    if l.strip(): print(json.dumps(json.loads(l), ensure_ascii=False, separators=(",", ":")))' <<<"$out")
    if [ "$status" = 1 ] && [ -n "$got" ] && [ "$got" = "$want" ]; then ok "check --json $archive: as the tree on disk"; else
        fail "check --json $archive"
        diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
    fi
done

# Damage: the folders read before it keep their verdicts; those it touches
# say why; never an OK they did not earn.
run check cut.tar
expect "a tar cut short" 1 "cut.tar: OK
cut.tar/UP: OK
cut.tar/a/b/c: OK
cut.tar/a/z: FAILED (archive: truncated at byte 8804)
cut.tar/split: FAILED (archive: truncated at byte 8804)
cut.tar/tampered: FAILED (archive: truncated at byte 8804)
cut.tar: FAILED (archive: truncated at byte 8804; 6 folders before it reported, the rest not checked)
" "gpsum: WARNING: 3 folders were cut short by a damaged archive
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 6 folders checked: 3 OK, 3 FAILED; 1 archive damaged
"
run check cutend.tar
expect "a tar cut at an entry's end, its end blocks lost" 1 "cutend.tar: OK
cutend.tar/UP: OK
cutend.tar/a/b/c: OK
cutend.tar/a/z: FAILED (archive: truncated at byte 8192)
cutend.tar/split: FAILED (archive: truncated at byte 8192)
cutend.tar: FAILED (archive: truncated at byte 8192; 5 folders before it reported, the rest not checked)
" "gpsum: WARNING: 2 folders were cut short by a damaged archive
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 5 folders checked: 3 OK, 2 FAILED; 1 archive damaged
"
run check --json cut.tar
keep_json check-archive
# The archive's own record last before the summary; a folder whose input
# was read before the cut keeps what it gives, and says it was cut, never
# that its input was unreadable.
last=$(tail -n 2 <<<"${out%$'\n'}" | head -n 1)
split=$(grep '"folder":"cut.tar/split"' <<<"$out")
if [ "$last" = '{"type":"archive","archive":"cut.tar","entered":true,"damage":"truncated at byte 8804","stopped_at":8804,"folders_before":6,"reason":"archive: truncated at byte 8804","status":1}' ] &&
    [[ $split == *'"status":0,"result":"48",'*'"expected":"48","found":null,"found_size":null,"diagnosis":null,"verdict":"archive_cut"}' ]] &&
    ! grep -q '"verdict":"input_unreadable"' <<<"$out"; then
    ok "check --json cut.tar: the archive's record, and the folders it cut"
else
    fail "check --json cut.tar: $last / $split"
fi
damaged_err="gpsum: WARNING: 1 result did NOT match
gpsum: WARNING: 1 folder has no izvads.txt
gpsum: WARNING: 3 outputs could not be read
gpsum: WARNING: 4 inputs could not be read
gpsum: 14 folders checked: 5 OK, 9 FAILED
"
run check crc.zip
want=${tree_out//tree/crc.zip}
expect "a member whose checksum fails" 1 \
    "${want/crc.zip\/split: OK/crc.zip/split: FAILED (archive: bad checksum at byte 1315)}" "$damaged_err"
# The gzip trailer no longer matches: the folders whole before the end
# keep their verdicts, and those the end would have settled fail with it.
run check crc.tar.gz
expect "a .tar.gz whose trailer fails its check" 1 "crc.tar.gz: OK
crc.tar.gz/UP: OK
crc.tar.gz/a/b/c: OK
crc.tar.gz/a/z: FAILED (archive: bad checksum at byte 575)
crc.tar.gz/café: OK
crc.tar.gz/dirbelow: FAILED (archive: bad checksum at byte 575)
crc.tar.gz/dirin: FAILED (archive: bad checksum at byte 575)
crc.tar.gz/dirout: FAILED (archive: bad checksum at byte 575)
crc.tar.gz/linkin: FAILED (ievads.txt is a symbolic link)
crc.tar.gz/linkout: FAILED (izvads.txt is a symbolic link, gives \"48\")
crc.tar.gz/no-output: FAILED (archive: bad checksum at byte 575)
crc.tar.gz/split: OK
crc.tar.gz/tampered: FAILED (has \"47\", gives \"48\")
crc.tar.gz/twice: OK
crc.tar.gz: FAILED (archive: bad checksum at byte 575; 14 folders before it reported, the rest not checked)
" "gpsum: WARNING: 1 result did NOT match
gpsum: WARNING: 1 output could not be read
gpsum: WARNING: 1 input could not be read
gpsum: WARNING: 5 folders were cut short by a damaged archive
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 14 folders checked: 6 OK, 8 FAILED; 1 archive damaged
"
run check locked.zip
want=${tree_out//tree/locked.zip}
expect "an encrypted member" 1 "${want/locked.zip\/UP: OK/locked.zip/UP: FAILED (archive: entry is encrypted)}" \
    "$damaged_err"
run check --json crc.zip locked.zip
keep_json check-archive
# Read by its entries' headers, a zip cut in its central directory would
# pass for whole.
run check cutdir.zip
expect "a zip cut in its central directory" 1 "cutdir.zip: FAILED (archive: no central directory at its end; no folder before it, nothing of it checked)
" "gpsum: WARNING: no folders were checked
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
"
# Headers an unpacker reads otherwise than libarchive: a zip goes by its
# central directory (names, sizes, the last of a path stored twice), and
# a local header at odds with it, a warning or a path past 4096 bytes
# fails the entry's folder, or the archive where it names none.
#   archive|report, lines split by \n|warnings, split by \n|closing line
while IFS='|' read -r archive report warnings closing; do
    run check "$archive"
    expect "an untrusted header: $archive" 1 "$(printf '%b' "$report")
" "$(printf '%b' "$warnings" | sed 's/^/gpsum: WARNING: /')
gpsum: $closing
"
done <<'ROWS'
zswap.zip|zswap.zip/a: FAILED (archive: local header disagrees with the central directory on the name)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
zsize.zip|zsize.zip/a: FAILED (archive: local header disagrees with the central directory on the sizes)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
zorder.zip|zorder.zip/a: FAILED (has "99", gives "48")|1 result did NOT match|1 folder checked: 0 OK, 1 FAILED
zoverlap.zip|zoverlap.zip: FAILED (archive: entries overlap at byte 51; no folder before it, nothing of it checked)|no folders were checked\n1 archive is damaged: what lies past the damage was not checked|0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
zcrctwin.zip|zcrctwin.zip/a: FAILED (archive: bad checksum at byte 139)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
zreplaced.zip|zreplaced.zip/a: FAILED (archive: bad checksum at byte 95)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
z64twice.zip|z64twice.zip: FAILED (archive: zip64 end records at bytes 255 and 427 disagree; no folder before it, nothing of it checked)|no folders were checked\n1 archive is damaged: what lies past the damage was not checked|0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
z64disks.zip|z64disks.zip: FAILED (archive: zip64 end locator names 2 disks; no folder before it, nothing of it checked)|no folders were checked\n1 archive is damaged: what lies past the damage was not checked|0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
paxlong.tar|paxlong.tar/x: FAILED (archive: damaged at byte 1001472)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
paxslash.tar|paxslash.tar: FAILED (archive: damaged at byte 1001472)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
acl.tar|acl.tar/a: FAILED (archive: damaged at byte 2560)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
longpath.tar|longpath.tar/ok: OK\nlongpath.tar: FAILED (archive: path longer than 4096 bytes)|1 input could not be read|2 folders checked: 1 OK, 1 FAILED
pkname.tar|pkname.tar/a: FAILED (izvads.txt is a directory, gives "48")|1 output could not be read|1 folder checked: 0 OK, 1 FAILED
tarhead.zip|tarhead.zip/a: FAILED (izvads.txt is a directory, gives "48")|1 output could not be read|1 folder checked: 0 OK, 1 FAILED
linkdir.tar|linkdir.tar/a: FAILED (archive: 2 entries named like the files stored through a symbolic link, as "a/Ievads.txt")\nlinkdir.tar/b: FAILED (archive: 2 entries named like the files stored through a symbolic link, as "a/Ievads.txt")\nlinkdir.tar: FAILED (archive: 2 entries named like the files stored through a symbolic link, as "a/Ievads.txt")|3 inputs could not be read|3 folders checked: 0 OK, 3 FAILED
ROWS
# Headers libarchive reads otherwise than GNU tar, in tars made by hand:
# a global pax header (g) holds for every entry after it until the next
# replaces it, its path renaming each that has no path of its own (a long
# name does not count), its size, sparse map or link target unsettling
# them; a typeflag A entry is a regular file, which libarchive takes for
# an ACL of the next entry; a pax path's bytes are the name, composed or
# not.  Some plain and gzipped too.
python3 - "$base" <<'PY'
import gzip, sys, tarfile
S = b"3 5 2 4 8"
def header(name, data=b"", kind=b"0"):
    info = tarfile.TarInfo(name)
    info.size, info.type, info.mtime = len(data), kind, 1700000000
    if kind == b"2":
        info.size, info.linkname = 0, data.decode()
        data = b""
    return info.tobuf(tarfile.USTAR_FORMAT) + data + bytes(-len(data) % 512)
def pax(kind, **keywords):
    body = b""
    for key, value in keywords.items():
        record = (" %s=%s\n" % (key.replace("_", "."), value)).encode()
        length = len(record) + 1
        while len(str(length)) + len(record) != length:
            length += 1
        body += str(length).encode() + record
    return header("pax_header", body, kind)
def long_name(name):
    return header("././@LongLink", name.encode() + b"\0", b"L")
TARS = {
    "gpath": [header("a/ievads.txt", S), header("a/izvads.txt", b"48"), pax(b"g", path="a/izvads.txt"),
              header("z/notes", b"99")],
    "greset": [header("a/ievads.txt", S), pax(b"g", path="a/izvads.txt"), header("z/notes", b"48"),
               pax(b"g", comment="cafe"), header("z/izvads.txt", b"99")],
    "gown": [pax(b"g", path="a/izvads.txt"), pax(b"x", path="a/ievads.txt"), header("q/x", S),
             header("b/izvads.txt", b"48"), long_name("l/ievads.txt"), header("l/ievads.txt", b"47")],
    "gsize": [pax(b"g", size="2"), header("a/ievads.txt", S), header("a/izvads.txt", b"48")],
    "gsparse": [pax(b"g", GNU_sparse_name="s/ievads.txt"), header("a/ievads.txt", S), header("a/izvads.txt", b"48")],
    "glink": [pax(b"g", linkpath="izvads.txt"), header("a/ievads.txt", S), header("a/izvads.txt", b"48"),
              header("b/ievads.txt", S), header("b/izvads.txt", b"c", b"2"), header("c/izvads.txt", b"48")],
    "gempty": [header("a/ievads.txt", S), header("a/izvads.txt", b"48"), pax(b"g", path=""), header("b/x", b"1")],
    "acl2": [header("a/ievads.txt", S), header("a/izvads.txt", b"48"), header("a/izvads.txt", b"99", b"A"),
             header("b/ievads.txt", S), header("b/izvads.txt", b"48")],
    "aclend": [header("a/ievads.txt", S), header("a/izvads.txt", b"48"), header("a/izvads.txt", b"99", b"A")],
    "aclnamed": [header("a/ievads.txt", S), header("a/izvads.txt", b"48"), long_name("a/izvads.txt"),
                 header("x", b"99", b"A"), header("b/ievads.txt", S)],
    "gacl": [pax(b"g", path="a/izvads.txt"), header("a/ievads.txt", b"99", b"A"), pax(b"x", path="a/ievads.txt"),
             header("b/ievads.txt", S)],
    # A pax path stored decomposed, which libarchive composes (NFC).
    "nfd": [pax(b"x", path="cafe\u0301/ievads.txt"), header("cafe/ievads.txt", S),
            pax(b"x", path="cafe\u0301/izvads.txt"), header("cafe/izvads.txt", b"48")],
    # Cut after its last entry, the blocks of zeros lost.
    "gcut": [header("a/ievads.txt", S), pax(b"g", path="a/izvads.txt"), header("z/notes", b"99")],
}
for name, headers in TARS.items():
    raw = b"".join(headers) + (bytes(1024) if name != "gcut" else b"")
    open("%s/%s.tar" % (sys.argv[1], name), "wb").write(raw)
    open("%s/%s.tar.gz" % (sys.argv[1], name), "wb").write(gzip.compress(raw, mtime=0))
PY
#   archive|report, lines split by \n|warnings, split by \n (none: status 0)|closing line
while IFS='|' read -r archive report warnings closing; do
    run check "$archive"
    want_err=$(printf '%b' "$warnings" | sed 's/^/gpsum: WARNING: /')
    want_status=1
    [ -z "$warnings" ] && want_status=0 || want_err+=$'\n'
    want_err+="gpsum: $closing"$'\n'
    expect "headers GNU tar reads otherwise: $archive" "$want_status" "$(printf '%b' "$report")
" "$want_err"
done <<'ROWS'
gpath.tar|gpath.tar/a: FAILED (has "99", gives "48")|1 result did NOT match|1 folder checked: 0 OK, 1 FAILED
gpath.tar.gz|gpath.tar.gz/a: FAILED (has "99", gives "48")|1 result did NOT match|1 folder checked: 0 OK, 1 FAILED
greset.tar|greset.tar/a: OK\ngreset.tar/z: FAILED (ievads.txt: No such file or directory)|1 input could not be read|2 folders checked: 1 OK, 1 FAILED
greset.tar.gz|greset.tar.gz/a: OK\ngreset.tar.gz/z: FAILED (ievads.txt: No such file or directory)|1 input could not be read|2 folders checked: 1 OK, 1 FAILED
gown.tar|gown.tar/a: FAILED (has "47", gives "48")|1 result did NOT match|1 folder checked: 0 OK, 1 FAILED
gsize.tar|gsize.tar/a: FAILED (archive: a global header sets every entry's size)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
gsparse.tar.gz|gsparse.tar.gz/a: FAILED (archive: a global header gives every entry a sparse map)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
glink.tar|glink.tar/a: OK\nglink.tar/b: FAILED (archive: a global header sets every link's target)\nglink.tar/c: FAILED (ievads.txt: No such file or directory)|2 inputs could not be read|3 folders checked: 1 OK, 2 FAILED
gempty.tar|gempty.tar/a: OK\ngempty.tar: FAILED (archive: a global header gives every entry an empty name)|1 input could not be read|2 folders checked: 1 OK, 1 FAILED
acl2.tar|acl2.tar/a: FAILED (has "99", gives "48")\nacl2.tar/b: FAILED (archive: damaged at byte 3584)|1 result did NOT match\n1 input could not be read|2 folders checked: 0 OK, 2 FAILED
acl2.tar.gz|acl2.tar.gz/a: FAILED (has "99", gives "48")\nacl2.tar.gz/b: FAILED (archive: damaged at byte 160)|1 result did NOT match\n1 input could not be read|2 folders checked: 0 OK, 2 FAILED
aclend.tar|aclend.tar/a: FAILED (archive: damaged at byte 4096)\naclend.tar: FAILED (archive: damaged at byte 4096; 1 folder before it reported, the rest not checked)|1 input could not be read\n1 archive is damaged: what lies past the damage was not checked|1 folder checked: 0 OK, 1 FAILED; 1 archive damaged
aclnamed.tar|aclnamed.tar/a: FAILED (archive: a typeflag A entry named by the extended header before it)\naclnamed.tar/b: FAILED (archive: damaged at byte 4608)|2 inputs could not be read|2 folders checked: 0 OK, 2 FAILED
gacl.tar|gacl.tar/a: FAILED (archive: damaged at byte 3584)|1 input could not be read|1 folder checked: 0 OK, 1 FAILED
nfd.tar|nfd.tar/cafe\xcc\x81: OK||1 folder checked: 1 OK, 0 FAILED
gcut.tar|gcut.tar/a: FAILED (has "99", gives "48")\ngcut.tar: FAILED (archive: truncated at byte 3072; 1 folder before it reported, the rest not checked)|1 result did NOT match\n1 archive is damaged: what lies past the damage was not checked|1 folder checked: 0 OK, 1 FAILED; 1 archive damaged
ROWS
# The check is that of the tree GNU tar leaves, where no header after a
# typeflag A entry has libarchive's warning.
for archive in gpath greset gown nfd; do
    mkdir "$base/$archive.d"
    tar -xf "$base/$archive.tar" -C "$base/$archive.d" 2>/dev/null
    run check -r "$archive.d"
    disk_status=$status disk_out=${out//$archive.d/$archive.tar} disk_err=$err
    run check "$archive.tar"
    expect "check $archive.tar: as GNU tar unpacks it" "$disk_status" "$disk_out" "$disk_err"
done
# A mismatch inside an archive is diagnosed as on disk: by the stored
# times (to the second) for a newer input, and by remaking the run under a
# variant.
python3 - "$base" <<'PY'
import io, sys, tarfile, zipfile
base = sys.argv[1]
rows = [("newer", b"3 5 2 4 8", b"49", 2000000000, 1900000000),
        ("older", b"3 5 2 4 8", b"49", 1900000000, 2000000000),
        ("bits24", b"2 10 1 1.1", b"13.837425", 1900000000, 1900000000)]
with tarfile.open(f"{base}/times.tar", "w") as t:
    for name, data, stored, input_time, output_time in rows:
        for file, bytes_, when in (("ievads.txt", data, input_time), ("izvads.txt", stored, output_time)):
            info = tarfile.TarInfo(f"{name}/{file}")
            info.size = len(bytes_)
            info.mtime = when
            t.addfile(info, io.BytesIO(bytes_))
with zipfile.ZipFile(f"{base}/times.zip", "w") as z:
    for name, data, stored, input_time, output_time in rows:
        for file, bytes_, year in (("ievads.txt", data, 2030 if input_time > output_time else 2020),
                                   ("izvads.txt", stored, 2030 if output_time > input_time else 2020)):
            z.writestr(zipfile.ZipInfo(f"{name}/{file}", (year, 1, 1, 0, 0, 0)), bytes_)
PY
for archive in times.tar times.zip; do
    run check "$archive"
    expect "diagnoses in $archive" 1 "$archive/bits24: FAILED (has \"13.837425\", gives \"13.837426\"; as made with 24-bit precision)
$archive/newer: FAILED (has \"49\", gives \"48\"; ievads.txt was modified after izvads.txt)
$archive/older: FAILED (has \"49\", gives \"48\")
" "gpsum: WARNING: 3 results did NOT match
gpsum: 3 folders checked: 0 OK, 3 FAILED
"
done
run check zunicode.zip
expect "a zip named by Unicode path fields" 0 "zunicode.zip/café: OK
" "gpsum: 1 folder checked: 1 OK, 0 FAILED
"
run check --json zswap.zip longpath.tar
keep_json check-archive
run explain zswap.zip/a
expect "explain of a folder whose entry is damaged" 1 "" "gpsum: zswap.zip/a: archive: local header disagrees with the central directory on the name
"
# A zip is read from its end: a FIFO that would give one is no folder and
# no archive, and is not waited on.
mkfifo "$base/zip.fifo"
run check zip.fifo
expect "a FIFO is no archive" 1 "zip.fifo: FAILED (Not a directory)
" "gpsum: WARNING: 1 folder could not be entered
gpsum: 1 folder checked: 0 OK, 1 FAILED
"
rm -f "$base/zip.fifo"
run check flipped.tar.xz
expect "a compressed stream that does not decompress" 1 "flipped.tar.xz: FAILED (archive: damaged; no folder before it, nothing of it checked)
" "gpsum: WARNING: no folders were checked
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 0 folders checked: 0 OK, 0 FAILED; 1 archive damaged; nothing to check
"
run check notes.txt notes.gz
expect "files that are no archive" 1 "notes.txt: FAILED (not a folder or an archive)
notes.gz: FAILED (not a folder or an archive)
" "gpsum: WARNING: 2 folders could not be entered
gpsum: 2 folders checked: 0 OK, 2 FAILED
"

# Lists, quiet and status as for folders.
printf 'tree/UP\nt.tar.gz\n' >"$base/list"
run check -q --files-from list
expect "--files-from with an archive, --quiet" 1 "$(grep FAILED <<<"${tree_out//tree/t.tar.gz}")
" "${tree_err%gpsum: 14 *}gpsum: 15 folders checked: 7 OK, 8 FAILED
"
run check --status t.zip tree/UP
expect "--status" 1 "" ""
# The files of a list are looked at in their turn, by the workers: the
# report keeps the list's order with any number of them.
printf 'tree/UP\nt.tar.gz\nnotes.txt\ntree/UP\nt.zip\nmissing\ntree/UP\n' >"$base/list"
run check -j1 --files-from list
one_status=$status one_out=$out one_err=$err
[ "$one_status" = 1 ] && grep -q '^t.zip/UP: ' <<<"$one_out" && grep -qx 'notes.txt: FAILED (not a folder or an archive)' <<<"$one_out" ||
    fail "--files-from of folders, archives and files, -j1: status $one_status"
for jobs in 2 5; do
    run check -j$jobs --files-from list
    expect "--files-from of folders, archives and files, -j$jobs as -j1" "$one_status" "$one_out" "$one_err"
done

# The progress line of a batch that names an archive: the folders counted,
# no total (the one name held thousands).  Drawn once the batch has run a
# second, so the archive is big enough to last that long here.
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(50000):
        z.writestr("f%d/ievads.txt" % i, b"3 5 2 4 8")
        z.writestr("f%d/izvads.txt" % i, b"48")' "$base/many.zip"
run check --progress -q many.zip tree/UP
if [ "$status" = 0 ] && ! grep -q ' of ' <<<"${err//$'\r'/$'\n'}"; then ok "progress of an archive: no total"; else
    fail "progress of an archive: status $status, $(tr '\r' '\n' <<<"$err" | grep ' of ' | head -1)"
fi
rm -f "$base/many.zip"

# Archives a walk meets: told by their names (the suffixes read, in any
# case), then by their bytes; each is named and counted, not entered, and
# no failure, unless --archives enters it as if it were named.
mkdir -p "$base/met/a/deep" "$base/met/b"
printf '3 5 2 4 8' >"$base/met/a/ievads.txt"
printf 48 >"$base/met/a/izvads.txt"
cp "$base/t.tar.gz" "$base/met/top.tgz"
cp "$base/t.zip" "$base/met/a/old.zip"
cp "$base/cut.tar" "$base/met/b/LATE.TAR"
cp "$base/notes.txt" "$base/met/b/notes.zip"
passed=": not checked (an archive; name it to check it, or use --archives)"
met_out="met/top.tgz$passed
met/a: OK
met/a/old.zip$passed
met/b/LATE.TAR$passed
"
met_err="gpsum: WARNING: 3 archives were passed over: name them to check them, or use --archives
gpsum: 1 folder checked: 1 OK, 0 FAILED; 3 archives passed over
"
for options in "" -j1; do
    run check -r $options met
    expect "check -r $options of a tree with archives in it: each named" 0 "$met_out" "$met_err"
done
run check -r -q met
expect "check -r -q: the archives passed over are still named" 0 "${met_out/met\/a: OK
/}" "$met_err"
run check -r --status met
expect "check -r --status of a tree with archives in it" 0 "" ""
run check -r --json met
keep_json check-archive
want='{"type":"archive","archive":"met/a/old.zip","entered":false,"damage":null,"stopped_at":null,"folders_before":null,"reason":"an archive; name it to check it, or use --archives","status":0}'
if [ "$status" = 0 ] && [ "$(grep -c '"type":"archive"' <<<"$out")" = 3 ] && grep -qxF "$want" <<<"$out"; then
    ok "check -r --json: a record for each archive passed over"
else
    fail "check -r --json of a tree with archives in it: status $status"
fi
cut_out=$(cd "$base" && "${emulator[@]}" "$gpsum" check cut.tar 2>/dev/null)
met_entered="${tree_out//tree/met/top.tgz}met/a: OK
${tree_out//tree/met/a/old.zip}${cut_out//cut.tar/met/b/LATE.TAR}
"
for jobs in -j1 -j4; do
    run check -r --archives $jobs met
    expect "check -r --archives $jobs: each archive checked in the walk's place" 1 "$met_entered" \
        "gpsum: WARNING: 2 results did NOT match
gpsum: WARNING: 2 folders have no izvads.txt
gpsum: WARNING: 4 outputs could not be read
gpsum: WARNING: 8 inputs could not be read
gpsum: WARNING: 3 folders were cut short by a damaged archive
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 35 folders checked: 16 OK, 19 FAILED; 1 archive damaged
"
done
# The names a walk looks into: a zip under each, y where it is taken.
mkdir -p "$base/names/ievads"
cp "$base/tree/ievads.txt" "$base/tree/izvads.txt" "$base/names/"
while read -r name taken; do
    cp "$base/t.zip" "$base/names/$name"
    [ "$taken" = y ] && printf '%s\n' "$name"
done >"$base/names.taken" <<'ROWS'
a.zip y
b.ZIP y
c.Tar y
d.tar.gz y
e.TGZ y
f.tar.bz2 y
g.tbz2 y
h.tbz y
i.tar.xz y
j.txz y
k.tar.zst y
l.tzst y
m.7z y
n.gz n
o.xz n
p.bz2 n
xtar.gz n
.zip n
q.zip.txt n
zip n
r.tar.gzip n
ROWS
want="names: OK
$(LC_ALL=C sort "$base/names.taken" | sed "s|^|names/|; s|\$|$passed|")
"
run check -r names
expect "the names a walk takes for archives" 0 "$want" "gpsum: WARNING: 13 archives were passed over: name them to check them, or use --archives
gpsum: 1 folder checked: 1 OK, 0 FAILED; 13 archives passed over
"

# The modes that cannot take an archive, and explain.
before=$(cd "$base" && ls -R | md5sum)
run run t.zip
expect "run t.zip: nothing touched" 2 "" "gpsum: run writes izvads.txt files and cannot write into t.zip; unpack it, or use check
Try 'gpsum --help'.
"
[ "$(cd "$base" && ls -R | md5sum)" = "$before" ] || fail "run t.zip touched a file"
printf 't.tar\n' >"$base/list"
run run --files-from list
expect "run of a listed archive" 1 "" "gpsum: t.tar: an archive: run writes izvads.txt files and cannot write into it; unpack it, or use check
gpsum: WARNING: 1 folder could not be entered
gpsum: 1 folder run: 0 written, 0 stopped, 1 not written
"
[ "$(cd "$base" && ls -R | md5sum)" = "$before" ] || fail "run of a listed archive touched a file"
run explain t.zip
expect "explain of an archive of many folders" 2 "" "gpsum: explain takes one folder, and t.zip holds 14; name one, as in:
  gpsum explain t.zip/
  gpsum explain t.zip/UP
  gpsum explain t.zip/a/b/c
  gpsum explain t.zip/a/z
  gpsum explain t.zip/café
  ...
Try 'gpsum --help'.
"
# inputs_tar TAR NAME...: a tar of ievads.txt files of "3 5 2 4 8" under
# the names given (Python escapes), in GNU form for names of any length.
inputs_tar() {
    python3 -c '
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w", format=tarfile.GNU_FORMAT) as t:
    for name in sys.argv[2:]:
        i = tarfile.TarInfo(name.encode().decode("unicode_escape") + "/ievads.txt")
        i.size = 9
        t.addfile(i, io.BytesIO(b"3 5 2 4 8"))
' "$base/$1" "${@:2}"
}
# pasted NAME FOLDER...: the suggested lines of the last run, each pasted into
# bash, name these folders in turn (the word gpsum is given is the name's
# bytes) and explain them.
pasted() {
    local name=$1 line word n=0 problem="" real
    shift
    real=$(printf '%q ' "${emulator[@]}" "$gpsum")
    while IFS= read -r line; do
        case $line in "  gpsum explain "*) ;; *) continue ;; esac
        n=$((n + 1))
        word=$(cd "$base" && bash -c "gpsum() { printf '%sx' \"\$2\"; }; $line") && word=${word%x}
        [ "$word" = "${!n-}" ] || problem+=" line $n names '$word';"
        (cd "$base" && bash -c "gpsum() { $real \"\$@\"; }; $line" >/dev/null 2>&1) || problem+=" line $n fails;"
    done <<<"$err"
    [ "$n" = $# ] || problem+=" $n lines;"
    if [ -z "$problem" ]; then ok "$name"; else fail "$name:$problem"; fi
}
# Names stored in an archive reach the terminal escaped, as in the reports,
# in $'...', which reads the escapes back to the name's bytes.
inputs_tar names.tar 'a\x1b[31m' 'b\nc' 'd\\e' "f'\\tg"
run explain names.tar
expect "explain of an archive names its folders escaped" 2 "" "gpsum: explain takes one folder, and names.tar holds 4; name one, as in:
  gpsum explain \$'names.tar/a\\x1B[31m'
  gpsum explain \$'names.tar/b\\nc'
  gpsum explain \$'names.tar/d\\\\e'
  gpsum explain \$'names.tar/f\\'\\tg'
Try 'gpsum --help'.
"
pasted "explain of an archive: its escaped suggestions pasted" $'names.tar/a\e[31m' $'names.tar/b\nc' \
    'names.tar/d\e' $'names.tar/f\'\tg'
# The suggestions are quoted for the shell, so that a name cannot add a
# command to a pasted line, and an archive named like an option is a path.
inputs_tar -shell.tar 'a;touch b' "q'z \$(x)"
run explain -- -shell.tar
expect "explain of an archive quotes its suggestions" 2 "" "gpsum: explain takes one folder, and -shell.tar holds 2; name one, as in:
  gpsum explain './-shell.tar/a;touch b'
  gpsum explain './-shell.tar/q'\\''z \$(x)'
Try 'gpsum --help'.
"
pasted "explain of an archive: its quoted suggestions pasted" './-shell.tar/a;touch b' "./-shell.tar/q'z \$(x)"
# Entries named like the files through "..", which unpacking refuses: no
# folder's, but the check says they were there, once for them all.
python3 -c '
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w", format=tarfile.USTAR_FORMAT) as t:
    for name, data in (("ok/ievads.txt", b"3 5 2 4 8"), ("ok/izvads.txt", b"48"), ("../up/ievads.txt", b"1"),
                       ("a/b/../IZVADS.TXT", b"48"), ("../notes", b"x")):
        i = tarfile.TarInfo(name)
        i.size = len(data)
        t.addfile(i, io.BytesIO(data))
' "$base/dots.tar"
run check dots.tar
expect "check of an archive with entries through \"..\"" 1 "dots.tar/ok: OK
dots.tar: FAILED (archive: 2 entries named like the files through \"..\", as \"../up/ievads.txt\")
" "gpsum: WARNING: 1 input could not be read
gpsum: 2 folders checked: 1 OK, 1 FAILED
"
run check --json dots.tar
keep_json check-archive
# unzip takes "../ok/izvads.txt" for ok/izvads.txt: a check of that folder
# alone says so as the whole archive's does.
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, data in (("ok/ievads.txt", b"3 5 2 4 8"), ("ok/izvads.txt", b"48"), ("../ok/izvads.txt", b"99")):
        z.writestr(name, data)
' "$base/dots.zip"
run check dots.zip/ok
expect "check of a folder in a zip with an entry through \"..\" to it" 1 "dots.zip/ok: OK
dots.zip: FAILED (archive: an entry named like the files through \"..\", as \"../ok/izvads.txt\")
" "gpsum: WARNING: 1 input could not be read
gpsum: 2 folders checked: 1 OK, 1 FAILED
"
# explain reads no izvads.txt: one larger than it holds of a file is no
# reason, as on disk.
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("big/ievads.txt", b"3 5 2 4 8")
    with z.open("big/izvads.txt", "w") as f:
        for _ in range(65):
            f.write(bytes(1 << 20))
' "$base/bigout.zip"
mkdir -p "$base/bigout"
printf '3 5 2 4 8' >"$base/bigout/ievads.txt"
truncate -s 65M "$base/bigout/izvads.txt"
run explain bigout
disk_status=$status
disk=${out/bigout/bigout.zip\/big}
run explain bigout.zip/big
expect "explain of a folder with an izvads.txt of 65 MiB: as on disk" "$disk_status" "$disk" ""
# Each folder it names is explained as that folder on disk, the top too.
run explain tree
disk_status=$status
disk=${out/tree/t.zip}
run explain t.zip/
expect "explain t.zip/: the top, as on disk" "$disk_status" "$disk" ""
for folder in UP a/b/c twice linkin café dirin dirbelow; do
    for json in "" --json; do
        run explain $json "tree/$folder"
        disk_status=$status
        disk=${out/tree\/$folder/t.tar.xz\/$folder}
        [ -n "$json" ] && disk=${disk/\"archive\":null,\"path\":null/\"archive\":\"t.tar.xz\",\"path\":\"$folder\"}
        run explain $json "t.tar.xz/$folder"
        [ -n "$json" ] && keep_json explain-archive
        expect "explain $json t.tar.xz/$folder: as on disk" "$disk_status" "$disk" ""
    done
done
# A folder named in an archive: check takes it and what is below it, as a
# walk from there; run refuses it as it refuses the archive; explain of a
# folder whole before the damage, as check has it.
run check t.tar.gz/a
expect "check of a path in an archive: the folders below it" 1 "t.tar.gz/a/b/c: OK
t.tar.gz/a/z: FAILED (ievads.txt: No such file or directory)
" "gpsum: WARNING: 1 input could not be read
gpsum: 2 folders checked: 1 OK, 1 FAILED
"
run check t.zip/UP/ t.zip/nothing t.zip/../UP
expect "check of folders in an archive, and of paths that are none" 1 "t.zip/UP: OK
t.zip/nothing: FAILED (No such folder in the archive)
t.zip/../UP: FAILED (No such folder in the archive)
" "gpsum: WARNING: 2 folders could not be entered
gpsum: 3 folders checked: 1 OK, 2 FAILED
"
run check cut.tar/UP
expect "check of a folder whole before the damage" 1 "cut.tar/UP: OK
cut.tar: FAILED (archive: truncated at byte 8804; 1 folder before it reported, the rest not checked)
" "gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 1 folder checked: 1 OK, 0 FAILED; 1 archive damaged
"
run explain cut.tar/UP
[ "$status" = 0 ] && grep -qx 'status: *0' <<<"$out" && [ -z "$err" ] &&
    ok "explain of a folder whole before the damage" || fail "explain cut.tar/UP: status $status, $err"
run run t.zip/UP
expect "run of a folder in an archive: nothing touched" 2 "" "gpsum: run writes izvads.txt files and cannot write into t.zip; unpack it, or use check
Try 'gpsum --help'.
"
if [ "$(id -u)" != 0 ] || command -v setpriv >/dev/null; then
    cp "$base/t.zip" "$base/locked-away.zip"
    chmod 000 "$base/locked-away.zip"
    chmod 755 "$base"
    as_user=()
    [ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    status=0
    (cd "$base" && exec timeout 60 "${as_user[@]}" "$gpsum" explain locked-away.zip >"$base/.out" 2>"$base/.err") || status=$?
    out=$(cat "$base/.out") err=$(cat "$base/.err"; printf x) && err=${err%x}
    expect "explain of an archive that cannot be read" 1 "" "gpsum: locked-away.zip: Permission denied
"
fi

run explain t.zip/nothing
expect "explain of a folder the archive does not hold" 1 "" "gpsum: t.zip/nothing: No such folder in the archive
"
run explain t.zip/../t.zip/UP
expect "explain of a path through \"..\": no folder, not the top" 1 "" "gpsum: t.zip/../t.zip/UP: No such folder in the archive
"
# An ievads.txt that is a directory only by the path of an entry below it:
# the one folder of the archive, explained whole.
python3 -c '
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w", format=tarfile.USTAR_FORMAT) as t:
    i = tarfile.TarInfo("a/ievads.txt/x")
    i.size = 9
    t.addfile(i, io.BytesIO(b"3 5 2 4 8"))
' "$base/below.tar"
run explain below.tar
expect "explain of an ievads.txt that a path below makes a directory" 1 "folder:                                below.tar/a
ievads.txt:                            not opened (Is a directory); N and M stay 0 and no member is read
number of members N (ir):              0  [0x0000 0x0000000000000000]
last term to sum M (max):              0  [0x0000 0x0000000000000000]
members read:                          0
reading stopped:                       where the data ended, after the N members
smallest member so far (maz):          999999  [0x4012 0xF423F00000000000]
second smallest member so far (maz2):  0  [0x0000 0x0000000000000000]
note:                                  the starting bound 999999 was never displaced: no member below it took its place
ratio (q = maz2 / maz):                0  [0x0000 0x0000000000000000]
first power loop:                      0 iterations: 0 taken one by one
power q^M in single (jauda):           1  [0x3FFF 0x8000000000000000]  [single 0x3F800000]
sum of the first M terms (rez):        -0  [0x8000 0x0000000000000000]
second power loop:                     0 iterations: 0 taken one by one
power q^N in single (kvadr):           1  [0x3FFF 0x8000000000000000]  [single 0x3F800000]
sum of the first N terms (rez2):       -0  [0x8000 0x0000000000000000]
result (rez3 = rez - rez2):            0  [0x0000 0x0000000000000000]
form:                                  fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)
text:                                  \"0\"
status:                                1 (ievads.txt: Is a directory)
" ""
# Archives damaged before their first folder: explain names the damage.
# A gzip header and then no deflate data; a .tar.gz cut inside its first
# block; the zip cut in its central directory.
printf '\037\213\010\000junk that is no deflate stream' >"$base/junk.gz"
head -c 20 "$base/t.tar.gz" >"$base/cut.tar.gz"
for row in "junk.gz|damaged" "cut.tar.gz|truncated" "cutdir.zip|no central directory at its end"; do
    run explain "${row%%|*}"
    expect "explain of a damaged ${row%%|*}" 1 "" "gpsum: ${row%%|*}: archive: ${row#*|}
"
done

# Folders whose names clash: a directory and another entry of one path,
# or names that differ in case alone.  Each row is a folder and its
# entries in the order stored (a path in it and its bytes; None a
# directory; "->x" a link); each archive is checked as GNU tar or unzip
# unpacks it, line for line, and explained so.
python3 - "$base" <<'PY'
import io, sys, tarfile, warnings, zipfile
warnings.simplefilter("ignore")  # a path stored twice
S, R = b"3 5 2 4 8", b"48"
ROWS = [
    ("dir-case", [("IEVADS.TXT", S), ("Ievads.txt/", None), ("izvads.txt", R)]),
    ("dir-implied", [("IEVADS.TXT", S), ("Ievads.txt/notes", b"n"), ("izvads.txt", R)]),
    ("dir-output", [("ievads.txt", S), ("IZVADS.TXT/", None), ("izvads.txt", R)]),
    ("file-then-below", [("ievads.txt", S), ("ievads.txt/x", b"1"), ("izvads.txt", R)]),
    ("below-then-file", [("ievads.txt/x", b"1"), ("ievads.txt", S), ("izvads.txt", R)]),
    ("dir-then-file", [("ievads.txt/", None), ("ievads.txt", S), ("izvads.txt", R)]),
    ("file-then-dir", [("ievads.txt", S), ("ievads.txt/", None), ("izvads.txt", R)]),
    ("below-then-link", [("ievads.txt/x", b"1"), ("ievads.txt", "->x"), ("izvads.txt", R)]),
]
base = sys.argv[1]
with tarfile.open(base + "/clash.tar", "w", format=tarfile.USTAR_FORMAT) as t, \
        zipfile.ZipFile(base + "/clash.zip", "w") as z:
    for folder, entries in ROWS:
        for path, data in entries:
            path = folder + "/" + path
            info = tarfile.TarInfo(path.rstrip("/"))
            zinfo = zipfile.ZipInfo(path, (2023, 11, 14, 22, 13, 20))
            zinfo.create_system = 3
            if data is None:
                info.type, info.mode = tarfile.DIRTYPE, 0o755
                zinfo.external_attr = (0o40755 << 16) | 0x10
                t.addfile(info)
                z.writestr(zinfo, b"")
            elif isinstance(data, str):
                info.type, info.linkname = tarfile.SYMTYPE, data[2:]
                zinfo.external_attr = 0o120777 << 16
                t.addfile(info)
                z.writestr(zinfo, data[2:])
            else:
                info.size = len(data)
                zinfo.external_attr = 0o100644 << 16
                t.addfile(info, io.BytesIO(data))
                z.writestr(zinfo, data)
PY
mkdir "$base/clash.tar.d" "$base/clash.zip.d"
tar -xf "$base/clash.tar" -C "$base/clash.tar.d" 2>/dev/null
if command -v unzip >/dev/null; then unzip -o -q "$base/clash.zip" -d "$base/clash.zip.d" 2>/dev/null; fi
for archive in clash.tar clash.zip; do
    [ -n "$(ls "$base/$archive.d")" ] || continue
    run check -r "$archive.d"
    disk_status=$status disk_out=${out//$archive.d/$archive} disk_err=$err
    run check "$archive"
    expect "check $archive: as unpacked" "$disk_status" "$disk_out" "$disk_err"
    for folder in dir-case dir-implied below-then-file; do
        run explain "$archive.d/$folder"
        disk_status=$status disk_out=${out//$archive.d/$archive}
        run explain "$archive/$folder"
        expect "explain $archive/$folder: as unpacked" "$disk_status" "$disk_out" ""
    done
done

# Paths longer than a host's: nothing is made of them, and they fail the
# folder they are in, or the archive when that too cannot be named.
python3 - "$base" <<'PY'
import io, lzma, sys, tarfile
def tar_of(entries):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as t:
        for path, data in entries:
            info = tarfile.TarInfo(path)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
    return out.getvalue()
with open(sys.argv[1] + "/deep.tar.xz", "wb") as f:
    f.write(lzma.compress(tar_of([("/".join(["ievads.txt"] * 16000), b"3 5 2 4 8")])))
with open(sys.argv[1] + "/long.tar", "wb") as f:
    f.write(tar_of([("ok/ievads.txt", b"3 5 2 4 8"), ("ok/izvads.txt", b"48"), ("ok/" + "x" * 5000, b"1"),
                    ("y" * 5000 + "/ievads.txt", b"1"), ("z" * 5000 + "/izvads.txt", b"1")]))
PY
run check deep.tar.xz
expect "a path of 16,000 parts" 1 "deep.tar.xz: FAILED (archive: path longer than 4096 bytes)
" "gpsum: WARNING: 1 input could not be read
gpsum: 1 folder checked: 0 OK, 1 FAILED
"
run check long.tar
expect "paths longer than a host's" 1 "long.tar/ok: FAILED (archive: path longer than 4096 bytes)
long.tar: FAILED (archive: path longer than 4096 bytes (and 1 more damaged entries))
" "gpsum: WARNING: 2 inputs could not be read
gpsum: 2 folders checked: 0 OK, 2 FAILED
"

# Damage 500 KB into 3 MiB of blanks after what the check needs of an
# entry: each is read to its end, so its checksum is met.
python3 - "$base" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/late.zip", "w") as z:
    z.writestr("in/ievads.txt", b"3 5 2 4 8" + b" " * (3 << 20))
    z.writestr("in/izvads.txt", b"48")
    z.writestr("out/ievads.txt", b"3 5 2 4 8")
    z.writestr("out/izvads.txt", b"48" + b" " * (3 << 20))
raw = bytearray(open(sys.argv[1] + "/late.zip", "rb").read())
for name in (b"in/ievads.txt", b"out/izvads.txt"):
    at = raw.find(name) + len(name)  # the first, in the entry's own header
    raw[at + 500000] ^= 0x01
open(sys.argv[1] + "/late.zip", "wb").write(raw)
PY
run check late.zip
expect "damage 500 KB past what a check reads" 1 "late.zip/in: FAILED (archive: bad checksum at byte 3145780)
late.zip/out: FAILED (archive: bad checksum at byte 6291652)
" "gpsum: WARNING: 1 output could not be read
gpsum: WARNING: 1 input could not be read
gpsum: 2 folders checked: 0 OK, 2 FAILED
"

# An input damaged past what its run reads (cut short, a zip's checksum
# at its end): the run has the bytes before the damage and stops there as
# it would on disk; the folder fails for the damage.
python3 - "$base" <<'PY'
import io, sys, tarfile, zipfile
data = b"2 5 0 0" + b" " * 4000
out = io.BytesIO()
with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as t:
    info = tarfile.TarInfo("stop/ievads.txt")
    info.size = len(data)
    t.addfile(info, io.BytesIO(data))
open(sys.argv[1] + "/stopcut.tar", "wb").write(out.getvalue()[: 512 + 1500])
with zipfile.ZipFile(sys.argv[1] + "/stopcrc.zip", "w") as z:
    z.writestr("stop/ievads.txt", data)
    z.writestr("stop/izvads.txt", b"48")
raw = bytearray(open(sys.argv[1] + "/stopcrc.zip", "rb").read())
raw[raw.find(b"stop/ievads.txt") + len(b"stop/ievads.txt") + 3000] ^= 1
open(sys.argv[1] + "/stopcrc.zip", "wb").write(raw)
PY
for jobs in 1 4; do
    run check -j$jobs --json stopcut.tar stopcrc.zip
    keep_json check-archive
    # The cut input keeps the stop its run met before the cut; an input
    # whose checksum fails is not vouched for, so nothing of its run is
    # shown.
    expect "a run that stops before the damage of its input, -j$jobs" 1 '{"type":"folder","folder":"stopcut.tar/stop","archive":"stopcut.tar","path":"stop","status":1,"result":null,"fault":"Domain","reason":"archive: truncated at byte 2012","input":"ievads.txt","output":"izvads.txt","ok":false,"expected":null,"found":null,"found_size":null,"diagnosis":null,"verdict":"archive_cut"}
{"type":"archive","archive":"stopcut.tar","entered":true,"damage":"truncated at byte 2012","stopped_at":2012,"folders_before":1,"reason":"archive: truncated at byte 2012","status":1}
{"type":"folder","folder":"stopcrc.zip/stop","archive":"stopcrc.zip","path":"stop","status":1,"result":null,"fault":null,"reason":"archive: bad checksum at byte 4052","input":"ievads.txt","output":"izvads.txt","ok":false,"expected":null,"found":"48","found_size":2,"diagnosis":null,"verdict":"input_unreadable"}
{"type":"summary","mode":"check","folders":2,"ok":0,"failed":2,"unentered":0,"archives_damaged":1,"archives_passed":0,"list_read":true,"verdicts":{"ok":0,"stops":0,"mismatch":0,"no_output":0,"output_unreadable":0,"input_unreadable":1,"ambiguous":0,"not_a_folder":0,"not_written":0,"bad_entry":0,"stops_unverified":0,"no_output_ignored":0,"archive_cut":1,"not_found":0,"changed":0,"unlisted":0},"interrupted":false}
' "gpsum: WARNING: 1 input could not be read
gpsum: WARNING: 1 folder was cut short by a damaged archive
gpsum: WARNING: 1 archive is damaged: what lies past the damage was not checked
gpsum: 2 folders checked: 0 OK, 2 FAILED; 1 archive damaged
"
done

# Inputs of 4 MiB no folder's check takes (a copy a later one replaced,
# case twins, which make the name ambiguous), run by a worker while the
# next archive is read and the first one's folders are done with: each run
# reads bytes of its own, and every -j reports as -j1.
python3 - "$base" <<'PY'
import io, sys, tarfile
def add(t, path, data):
    info = tarfile.TarInfo(path)
    info.size = len(data)
    t.addfile(info, io.BytesIO(data))
slow = b"2000000 5 " + b"2 " * 2000000
with tarfile.open(sys.argv[1] + "/unused.tar", "w", format=tarfile.USTAR_FORMAT) as t:
    for i in range(4):
        add(t, "replaced%d/ievads.txt" % i, slow)
        add(t, "replaced%d/ievads.txt" % i, b"3 5 2 4 8")
        add(t, "replaced%d/izvads.txt" % i, b"48")
    add(t, "twins/IEVADS.TXT", slow)
    add(t, "twins/Ievads.txt", slow)
with tarfile.open(sys.argv[1] + "/after.tar", "w", format=tarfile.USTAR_FORMAT) as t:
    add(t, "ievads.txt", b"3 5 2 4 8")
    add(t, "izvads.txt", b"48")
PY
run check -j1 unused.tar after.tar unused.tar after.tar
one_status=$status one_out=$out one_err=$err
expect "inputs no check takes, -j1" 1 "unused.tar/replaced0: OK
unused.tar/replaced1: OK
unused.tar/replaced2: OK
unused.tar/replaced3: OK
unused.tar/twins: FAILED (ievads.txt is ambiguous: IEVADS.TXT Ievads.txt)
after.tar: OK
unused.tar/replaced0: OK
unused.tar/replaced1: OK
unused.tar/replaced2: OK
unused.tar/replaced3: OK
unused.tar/twins: FAILED (ievads.txt is ambiguous: IEVADS.TXT Ievads.txt)
after.tar: OK
" "$one_err"
for jobs in 2 8; do
    run check -j$jobs unused.tar after.tar unused.tar after.tar
    expect "inputs no check takes, -j$jobs as -j1" "$one_status" "$one_out" "$one_err"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
