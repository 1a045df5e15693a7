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
compressed byte flipped).  Those whose headers cannot be trusted: zswap.zip
(two local names swapped), zsize.zip (local sizes not the directory's),
zoverlap.zip (two directory records of one entry), zcrctwin.zip (a member
named like the files that the run does not take, its checksum failing),
zreplaced.zip (the same in a first copy that a later one replaces),
z64twice.zip (a zip64 locator that points at another end record than the one before it), z64disks.zip
(a zip64 locator that counts two disks), paxlong.tar and
paxslash.tar (a pax path libarchive rejects), acl.tar (a typeflag it takes
for an ACL), longpath.tar (a path and its folder past 4096 bytes); zorder.zip stores a
path twice, its directory's order not its entries'; zunicode.zip names
its entries by Unicode path fields; pkname.tar is a tar whose first name starts
as a zip's bytes do, tarhead.zip a zip behind what looks like a tar's header; linkdir.tar stores entries through a link to a directory.
"""
import io
import os
import struct
import sys
import tarfile
import zipfile
import zlib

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


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for path, data in entries:
            z.writestr(path, data)
    return bytearray(out.getvalue())


def local_headers(raw):
    """(offset, name) of each local header."""
    at = raw.find(b"PK\x03\x04")
    while at >= 0:
        size = struct.unpack("<H", raw[at + 26 : at + 28])[0]
        yield at, bytes(raw[at + 30 : at + 30 + size])
        at = raw.find(b"PK\x03\x04", at + 4)


def directory_records(raw):
    """The central directory's offset, size and records."""
    end = raw.rfind(b"PK\x05\x06")
    size, offset = struct.unpack("<II", raw[end + 12 : end + 20])
    records, at = [], offset
    while at < offset + size:
        n, m, k = struct.unpack("<HHH", raw[at + 28 : at + 34])
        records.append(bytes(raw[at : at + 46 + n + m + k]))
        at += 46 + n + m + k
    return offset, size, records


def untrusted():
    """The archives whose headers say other than an unpacker goes by."""
    files = {}
    # Its directory says a/izvads.txt holds 99 (unzip writes it); the local
    # headers of it and of a/notes.txt1 swapped their names, lengths kept.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"99"), ("a/notes.txt1", b"48")])
    for at, name in list(local_headers(raw)):
        swapped = {b"a/izvads.txt": b"a/old_izvads", b"a/notes.txt1": b"a/izvads.txt"}.get(name)
        if swapped:
            raw[at + 30 : at + 30 + len(swapped)] = swapped
    files["zswap.zip"] = raw
    # a/izvads.txt twice, the directory's records of the two swapped: every
    # unpacker leaves 99, the entry stored first.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"99"), ("a/izvads.txt", b"48")])
    offset, size, records = directory_records(raw)
    raw[offset : offset + size] = b"".join([records[0], records[2], records[1]])
    files["zorder.zip"] = raw
    # The directory says 5 bytes, 48xyz, the local header 2, with the
    # CRC-32 of 48: unzip writes 48, Python's zipfile 48xyz.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"48xyz")])
    for at, name in list(local_headers(raw)):
        if name == b"a/izvads.txt":
            raw[at + 14 : at + 26] = struct.pack("<III", zlib.crc32(b"48"), 2, 2)
    files["zsize.zip"] = raw
    # A second directory record of a/izvads.txt, named b/izvads.txt: two
    # entries of the same bytes.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"48"), ("b/ievads.txt", SUM)])
    offset, size, records = directory_records(raw)
    twin = bytearray(records[1])
    twin[46:48] = b"b/"
    records.append(bytes(twin))
    end = bytearray(raw[offset + size :])
    end[8:16] = struct.pack("<HHI", 4, 4, size + len(twin))
    files["zoverlap.zip"] = raw[:offset] + b"".join(records) + end
    # Names stored in code page 437 beside a Unicode path field, which
    # unzip takes: the folder is café, its headers agreeing.
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in (("ievads.txt", SUM), ("izvads.txt", b"48")):
            path = ("caf\u00e9/" + name).encode()
            unicode = struct.pack("<HHBI", 0x7075, 5 + len(path), 1, zlib.crc32(b"caf\x82/" + name.encode())) + path
            info = zipfile.ZipInfo("cafX/" + name)
            info.extra = unicode
            z.writestr(info, data)
    files["zunicode.zip"] = out.getvalue().replace(b"cafX", b"caf\x82")
    # A link to a directory, and entries through it: GNU tar writes them in
    # b, whose two inputs then differ only in case.
    files["linkdir.tar"] = tar_bytes(
        [("b/IEVADS.TXT", SUM), ("b/IZVADS.TXT", b"48"), ("a", "->b"), ("a/Ievads.txt", SUM), ("a/Izvads.txt", b"48")]
    )
    # A tar whose first entry's name starts as a zip does: a tar all the
    # same, which GNU tar unpacks making a directory over a/izvads.txt.
    files["pkname.tar"] = tar_bytes(
        [("PK\x03\x04x", b""), ("a/ievads.txt", SUM), ("a/izvads.txt", b"48"), ("a/izvads.txt/", None)]
    )
    # The same folder as a zip behind 512 bytes that look like a tar's
    # header (its checksum holds), which no tar reader takes: unzip unpacks
    # it by a zip's rules, as libarchive reads it: the directory stored
    # first stays (GNU tar would put the file in its place).
    head = bytearray(512)
    head[0:5] = b"junk!"
    head[156] = ord("!")
    head[148:156] = b" " * 8
    head[148:156] = b"%06o\0 " % sum(head)
    files["tarhead.zip"] = bytes(head) + bytes(
        zip_of([("a/ievads.txt", SUM), ("a/izvads.txt/", b""), ("a/izvads.txt", b"48")])
    )

    # a/IZVADS.TXT, which the run does not take beside a/izvads.txt, its
    # stored 48 made 49: its checksum no longer holds, and unzip says so.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"48"), ("a/IZVADS.TXT", b"48")])
    at = raw.rfind(b"48PK\x01\x02")
    raw[at : at + 2] = b"49"
    files["zcrctwin.zip"] = raw
    # a/izvads.txt stored twice, the first copy's 99 made 98: unzip writes
    # the first, failing its checksum, before the second replaces it.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"99"), ("a/izvads.txt", b"48")])
    at = raw.find(b"99PK\x03\x04")
    raw[at : at + 2] = b"98"
    files["zreplaced.zip"] = raw
    # A zip64 end record right before its locator, as unzip and 7-Zip find
    # it, whose directory holds a/izvads.txt of 99; and another before it,
    # where the locator points, whose directory holds the same name's 48.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"48"), ("a/izvads.txt", b"99")])
    offset, size, records = directory_records(raw)

    def zip64_end(count, size, at):
        return struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, at)

    out = bytearray(raw[:offset])
    pointed = records[0] + records[1]
    pointed_at = len(out)
    out += pointed
    decoy = len(out)
    out += zip64_end(2, len(pointed), pointed_at)
    kept = records[0] + records[2]
    kept_at = len(out)
    out += kept + zip64_end(2, len(kept), kept_at)
    out += struct.pack("<IIQI", 0x07064B50, 0, decoy, 1)
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 2, 2, len(kept), kept_at, 0)
    files["z64twice.zip"] = bytes(out)
    # One zip64 end record, whose locator says the zip spans two disks:
    # libarchive then reads the end record of 32 bits, unzip the other.
    raw = zip_of([("a/ievads.txt", SUM), ("a/izvads.txt", b"48")])
    offset, size, records = directory_records(raw)
    out = bytearray(raw[:offset]) + b"".join(records)
    end_at = len(out)
    out += zip64_end(2, size, offset)
    out += struct.pack("<IIQI", 0x07064B50, 0, end_at, 2)
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 2, 2, size, offset, 0)
    files["z64disks.zip"] = bytes(out)

    def tar_of(entries, form):
        out = io.BytesIO()
        with tarfile.open(fileobj=out, mode="w", format=form) as t:
            for path, data, kind, pax in entries:
                info = tarfile.TarInfo(path)
                info.mtime = 1700000000
                info.size = len(data)
                info.type = kind
                info.pax_headers = pax
                t.addfile(info, io.BytesIO(data))
        return out.getvalue()

    # libarchive rejects a pax path of a megabyte and names the entry by
    # its ustar name, where GNU tar uses the path; with a directory's
    # ustar name the entry would be no folder's.
    pax = {"path": "x/" + "d" * 1000000 + "/ievads.txt"}
    files["paxlong.tar"] = tar_of(
        [("x/ievads.txt", SUM, tarfile.REGTYPE, pax), ("x/izvads.txt", b"48", tarfile.REGTYPE, {})], tarfile.PAX_FORMAT
    )
    files["paxslash.tar"] = tar_of([("x/", b"", tarfile.DIRTYPE, pax)], tarfile.PAX_FORMAT)
    # Typeflag A, which GNU tar extracts as a regular file: a/izvads.txt
    # holds 99.  libarchive takes it for an ACL of the next entry.
    files["acl.tar"] = tar_of(
        [
            ("a/izvads.txt", b"48", tarfile.REGTYPE, {}),
            ("a/izvads.txt", b"99", b"A", {}),
            ("a/ievads.txt", SUM, tarfile.REGTYPE, {}),
        ],
        tarfile.USTAR_FORMAT,
    )
    # A path of 4,118 bytes, as no file system holds one, in a folder that
    # is itself too long to name, and a folder of its own beside it.
    files["longpath.tar"] = tar_of(
        [
            ("long/" + "d" * 4100 + "/ievads.txt", SUM, tarfile.REGTYPE, {}),
            ("ok/ievads.txt", SUM, tarfile.REGTYPE, {}),
            ("ok/izvads.txt", b"48", tarfile.REGTYPE, {}),
        ],
        tarfile.GNU_FORMAT,
    )
    return files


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
    files.update(untrusted())
    for name, data in files.items():
        with open(os.path.join(top, name), "wb") as f:
            f.write(data)


main()
