#!/usr/bin/env python3
"""Makes the archives of tests/archive_test.sh, and the same tree on disk.

    archive_make.py DIR

DIR/tree is the tree as unpacking the archives would leave it; DIR/t.zip,
t.tar, t.tar.gz, t.tar.bz2 and t.tar.xz hold it, their entries in one order
that splits a folder across the archive and stores one path twice; v7.tar
is t.tar as a writer from before ustar makes it.  The damaged copies:
crc.tar.gz (its gzip trailer's CRC-32 flipped), cut.tar (cut short), cutend.tar (cut at an entry's end), crc.zip (a member
whose bytes no longer match its checksum), cutdir.zip (cut in its central
directory), locked.zip (a member marked encrypted), flipped.tar.xz (a
compressed byte flipped).
"""
import io
import os
import sys
import tarfile
import zipfile

SUM = b"3 5 2 4 8"  # gives 48
ONE = b"1 2 1 1 1"  # gives 1

# (path, bytes) of regular files, (path, None) of directories, (path, "->x")
# of symbolic links, in the order the archives store them.  split/ has its
# two files at the two ends; twice/ievads.txt is stored twice, the last wins.
ENTRIES = [
    ("split/ievads.txt", SUM),
    ("ievads.txt", SUM),
    ("izvads.txt", b"48"),
    ("UP/IEVADS.TXT", SUM),
    ("UP/IZVADS.TXT", b"48"),
    ("a/b/c/Ievads.Txt", ONE),
    ("a/b/c/izvads.txt", b"999999.029823"),
    ("a/z/izvads.txt", b"7"),
    ("tampered/ievads.txt", SUM),
    ("tampered/izvads.txt", b"47"),
    ("twice/ievads.txt", ONE),
    ("twice/izvads.txt", b"48"),
    ("dirout/ievads.txt", SUM),
    ("dirout/izvads.txt/", None),
    ("linkout/ievads.txt", SUM),
    ("linkout/izvads.txt", "->../UP/IZVADS.TXT"),
    ("linkin/ievads.txt", "->../UP/IEVADS.TXT"),
    ("linkin/izvads.txt", b"48"),
    ("no-output/IEVADS.TXT", SUM),
    ("caf\u00e9/ievads.txt", SUM),  # a UTF-8 name: flagged so in the zip
    ("caf\u00e9/izvads.txt", b"48"),
    ("dirin/ievads.txt/", None),  # a folder by a directory of the name alone
    ("dirbelow/izvads.txt/x", b"1"),  # the same, the directory implied
    ("twice/ievads.txt", SUM),
    ("split/izvads.txt", b"48"),
]


def tree(top):
    for path, data in ENTRIES:
        at = os.path.join(top, path)
        os.makedirs(os.path.dirname(at.rstrip("/")) or top, exist_ok=True)
        if data is None:
            os.makedirs(at, exist_ok=True)
        elif isinstance(data, str):
            if os.path.lexists(at):
                os.remove(at)
            os.symlink(data[2:], at)
        else:
            with open(at, "wb") as f:
                f.write(data)


def tar_bytes(entries):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as t:
        for path, data in entries:
            info = tarfile.TarInfo(path.rstrip("/"))
            info.mtime = 1700000000
            if data is None:
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                t.addfile(info)
            elif isinstance(data, str):
                info.type = tarfile.SYMTYPE
                info.linkname = data[2:]
                t.addfile(info)
            else:
                info.size = len(data)
                info.mode = 0o644
                t.addfile(info, io.BytesIO(data))
    return out.getvalue()


def without_ustar(raw):
    """The tar as a writer from before ustar makes it: no magic, version,
    owner names, device numbers or prefix; each header's checksum again."""
    out = bytearray(raw)
    at = 0
    while at + 512 <= len(out) and any(out[at : at + 512]):
        header = out[at : at + 512]
        size = int(header[124:136].strip(b"\0 ") or b"0", 8)
        header[257:500] = bytes(243)
        header[148:156] = b" " * 8
        header[148:156] = b"%06o\0 " % sum(header)
        out[at : at + 512] = header
        at += 512 + (size + 511) // 512 * 512
    return bytes(out)


def zip_bytes(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for path, data in entries:
            info = zipfile.ZipInfo(path, (2023, 11, 14, 22, 13, 20))
            info.create_system = 3
            if data is None:
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
            elif isinstance(data, str):
                info.external_attr = 0o120777 << 16
                z.writestr(info, data[2:].encode())
            else:
                info.external_attr = 0o100644 << 16
                z.writestr(info, data)
    return out.getvalue()


def main():
    top = sys.argv[1]
    tree(os.path.join(top, "tree"))
    import warnings

    warnings.simplefilter("ignore")  # the path stored twice
    raw = tar_bytes(ENTRIES)
    zipped = zip_bytes(ENTRIES)
    files = {"t.tar": raw, "t.zip": zipped}
    import bz2
    import gzip
    import lzma

    files["t.tar.gz"] = gzip.compress(raw, mtime=0)
    files["t.tar.bz2"] = bz2.compress(raw)
    files["t.tar.xz"] = lzma.compress(raw)
    # Cut in the middle of the tampered folder's izvads.txt header: what
    # comes before keeps its verdicts.
    files["cut.tar"] = raw[: 512 * 17 + 100]
    # Cut at an entry's end, right after a/z/izvads.txt: no end-of-archive
    # blocks, and the folders after it lost.
    files["cutend.tar"] = raw[: 512 * 16]
    files["v7.tar"] = without_ustar(raw)
    # split/izvads.txt's stored "48" made "49": its checksum no longer holds.
    at = zipped.rfind(b"48PK\x01\x02")
    files["crc.zip"] = zipped[:at] + b"49" + zipped[at + 2 :]
    # Cut in its central directory: the entries' own headers are whole.
    files["cutdir.zip"] = zipped[: zipped.rfind(b"PK\x01\x02") + 10]
    # UP/IZVADS.TXT marked encrypted, in its local and its central header.
    locked = bytearray(zipped)
    for mark, flags in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        start = 0
        while True:
            start = locked.find(mark, start)
            if start < 0:
                break
            name_at = start + (30 if mark == b"PK\x03\x04" else 46)
            if locked[name_at : name_at + 13] == b"UP/IZVADS.TXT":
                locked[start + flags] |= 1
            start += 4
    files["locked.zip"] = bytes(locked)
    # A byte of the xz stream's compressed data flipped: nothing reads.
    xz = bytearray(files["t.tar.xz"])
    xz[len(xz) // 2] ^= 0xFF
    files["flipped.tar.xz"] = bytes(xz)
    # The gzip trailer's CRC-32 of t.tar.gz flipped: every entry comes out
    # whole, but the stream no longer matches its check.
    gz = bytearray(files["t.tar.gz"])
    gz[-8] ^= 0xFF
    files["crc.tar.gz"] = bytes(gz)
    files["notes.txt"] = b"not an archive\n"
    files["notes.gz"] = gzip.compress(b"not a tar inside\n", mtime=0)
    for name, data in files.items():
        with open(os.path.join(top, name), "wb") as f:
            f.write(data)


main()
