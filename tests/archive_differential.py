#!/usr/bin/env python3
"""An archive checked as it is stored against the same archive unpacked.

    archive_differential.py [--cases N] [--seed S] [--case I] [--keep DIR]
                            [--minimize] GPSUM [EMULATOR...]

Makes random small tars and zips (seeded: the same cases on every run) of
trees that hold the two file names in every case and kind: case variants,
directories named like them (stored, or implied by a deeper path), links,
paths stored twice, empty files, inputs that stop, results right, wrong and
missing, "./" prefixes; zips also with their central directory in another
order than their entries, or missing a record; tars also with a global pax header that renames the
entries after it (and one after it that stops that), or a typeflag A entry
(a regular file to GNU tar) of a valid ACL's bytes.  Each is unpacked by GNU tar
or unzip into a fresh folder, and where the unpacker succeeds,
"gpsum check ARCHIVE" must give what "gpsum check -r FOLDER" gives, line for
line but for the folder's prefix, on both streams and in the status, and so
must their --json forms (with the keys that say where in the archive a
folder is).  Every fourth tree is packed again by 7-Zip, where it is at
hand, and that 7z checked against it too.  A tar that GNU tar would unpack
against its last copies (see against_last_copy) counts as refused by it.
On a difference the archive's entries and both reports are
printed and the archive is kept in DIR (by default
archive_differential.failed in the working folder); --minimize drops what
the difference does not need first.  --case I makes case I alone.
Status 77 where the build reads no archives or an unpacker is missing.
"""
import argparse
import io
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import warnings
import zipfile

# Inputs, and the result each gives where a right izvads.txt is wanted.
INPUTS = [
    (b"3 5 2 4 8", b"48"),
    (b"1 2 1 1 1", b"999999.029823"),  # the second smallest never displaced
    (b"3 5 8 4 2", b"48"),
    (b"3 5 2 4 8\r\n", b"48"),
    (b"2 5 1000000 2000000", b"0"),
    (b"2 5 0 0", None),  # stops
    (b"", b"0"),
    (b"x", b"0"),
    (b"\x1a3 5 2 4 8", b"0"),
    (b"2 3 1.5 3", b"6"),
]
WRONG = [b"47", b"", b"48\r\n", b"0", b"stops"]
FOLDERS = ["", "a", "a/b", "a/b/c", "b c", "caf\u00e9", "UP", "x/y", "deep/er/still", "z"]
OTHER = ["notes", "ievads.bak", "IZVADS", "izvads.txt~"]
SHOWN = 20  # failures shown in full
# A Solaris ACL that libarchive reads without a warning: its type (POSIX),
# then its text.
ACL = b"01000003\0user::rw-,group::r--,other::r--\0"


def raw_header(how, name, body):
    """A global pax header giving path=name (none: a comment alone), or a
    typeflag A entry of name and body, with its blocks."""
    if how == "global":
        record = (" path=%s\n" % name if name is not None else " comment=stop\n").encode()
        length = len(record) + 1
        while len(str(length)) + len(record) != length:
            length += 1
        name, body, kind = "pax_global_header", str(length).encode() + record, tarfile.XGLTYPE
    else:
        kind = b"A"
    info = tarfile.TarInfo(name)
    info.size, info.type, info.mtime = len(body), kind, 1700000000
    return info.tobuf(tarfile.USTAR_FORMAT, "utf-8", "surrogateescape") + body + bytes(-len(body) % 512)


def case_variant(rng, name):
    pick = rng.random()
    if pick < 0.4:
        return name
    if pick < 0.6:
        return name.upper()
    if pick < 0.75:
        return name.capitalize()
    return "".join(c.upper() if rng.random() < 0.5 else c for c in name)


def join(folder, name):
    return folder + "/" + name if folder else name


class Case:
    """One archive: its entries in the order stored, as (path, kind, data)
    with kind file (data bytes), dir (None), sym (link text) or hard (the
    path linked to); the container, and what is done to a zip's
    central directory."""

    def __init__(self, index, seed):
        self.rng = random.Random(seed * 1000003 + index)
        self.index = index
        self.zip = self.rng.random() < 0.45
        self.compress = None
        self.format = None
        self.central = None
        self.entries = []
        self.dots = {}  # entry index -> the path as stored, "./" before it
        # entry index -> headers stored before it: ("global", path or None,
        # which stops the one before) or ("acl", path, bytes).  Drawn apart,
        # so that the other cases stay as they were.
        self.before = {}
        self.make()
        if not self.zip:
            self.headers_before(random.Random((seed * 1000003 + index) ^ 0x5EED))

    def make(self):
        rng = self.rng
        self.files = []  # regular files so far, for hard links
        base = []
        for folder in rng.sample(FOLDERS, rng.randint(1, 4)):
            base += self.folder(folder)
            if rng.random() < 0.3:
                base.append((folder, "dir", None))
        for _ in range(rng.randint(0, 2)):
            base.append((join(rng.choice(FOLDERS), rng.choice(OTHER)), "file", b"1"))
        rng.shuffle(base)
        base = [e for e in base if e[0] or e[1] == "dir"]
        # Later copies of stored paths: often the same kind, sometimes another.
        for _ in range(rng.choice([0, 0, 1, 1, 2, 3])):
            if not base:
                break
            at = rng.randrange(len(base))
            path, kind, _ = base[at]
            if not path:
                continue
            kind = kind if rng.random() < 0.6 else rng.choice(["file", "dir", "sym"])
            base.insert(rng.randint(at + 1, len(base)), (path, kind, self.payload(kind, path)))
        # Hard links after the file they name (tar only: a zip has none).
        # One named like the two files is a reason of its own in an archive
        # (its bytes are another entry's, which the pass did not keep),
        # where the unpacked tree holds a plain file: a difference by design,
        # so such a link is made a plain file here.
        entries = []
        for path, kind, data in base:
            if kind == "hard":
                last = path.rsplit("/", 1)[-1].lower()
                if self.zip or not self.files or last in ("ievads.txt", "izvads.txt"):
                    kind, data = "file", rng.choice(INPUTS)[0]
                else:
                    data = rng.choice(self.files)
            if kind == "file":
                self.files.append(path)
            entries.append((path, kind, data))
        self.entries = entries
        for i, (path, _, _) in enumerate(entries):
            if path and rng.random() < 0.1:
                self.dots[i] = "./" + path
        if self.zip:
            pick = rng.random()
            if pick < 0.12 and len(entries) > 1:
                self.central = ("reorder", rng.sample(range(len(entries)), len(entries)))
            elif pick < 0.18 and len(entries) > 1:
                self.central = ("drop", rng.randrange(len(entries)))
            elif pick < 0.22:
                self.central = ("rename", rng.randrange(len(entries)))
        else:
            self.format = rng.choice([tarfile.GNU_FORMAT, tarfile.PAX_FORMAT, tarfile.USTAR_FORMAT])
            self.compress = rng.choice([None, None, "gz", "bz2", "xz"])

    def headers_before(self, rng):
        if rng.random() < 0.15:
            at = rng.randrange(len(self.entries) + 1)
            path = join(rng.choice(FOLDERS), case_variant(rng, rng.choice(["ievads.txt", "izvads.txt"])))
            self.before.setdefault(at, []).append(("global", path, None))
            if rng.random() < 0.5 and at < len(self.entries):
                self.before.setdefault(rng.randint(at + 1, len(self.entries)), []).append(("global", None, None))
        if rng.random() < 0.15 and self.entries:
            at = rng.randrange(len(self.entries))
            path = join(rng.choice(FOLDERS), case_variant(rng, rng.choice(["ievads.txt", "izvads.txt", "notes"])))
            self.before.setdefault(at, []).append(("acl", path, ACL))

    def tar_info(self, i):
        _, kind, data = self.entries[i]
        info = tarfile.TarInfo(self.stored(i) or ".")
        info.mtime = 1700000000
        if kind == "dir":
            info.type, info.mode = tarfile.DIRTYPE, 0o755
        elif kind == "sym":
            info.type, info.linkname, info.mode = tarfile.SYMTYPE, data, 0o777
        elif kind == "hard":
            info.type, info.linkname, info.mode = tarfile.LNKTYPE, data, 0o644
        else:
            info.size, info.mode = len(data), 0o644
        return info

    def unpacked(self):
        """The entries as GNU tar takes them: renamed by a global path where
        no pax path of their own names them, A entries as files."""
        if self.zip:
            return self.entries
        out, renamed = [], None
        for i in range(len(self.entries) + 1):
            for how, name, body in self.before.get(i, []):
                if how == "global":
                    renamed = name
                elif how == "acl":
                    out.append((renamed or name, "file", body))
            if i == len(self.entries):
                break
            path, kind, data = self.entries[i]
            raw = self.tar_info(i).tobuf(self.format, "utf-8", "surrogateescape")
            own = raw[156:157] == b"x" and b" path=" in raw[512:1024]
            out.append((path if own or not renamed else renamed, kind, data))
        return out

    def payload(self, kind, path):
        rng = self.rng
        if kind == "file":
            return rng.choice(INPUTS)[0] if rng.random() < 0.5 else rng.choice(WRONG)
        if kind == "sym":
            return rng.choice(["izvads.txt", "ievads.txt", "../a/ievads.txt", "nowhere", "/dev/null", "."])
        return None

    def named(self, folder, name, data):
        """Entries for one of the two names in folder: the file, or a
        directory, link or hard link in its place."""
        rng = self.rng
        pick = rng.random()
        name = case_variant(rng, name)
        at = join(folder, name)
        if pick < 0.72:
            return [(at, "file", data)]
        if pick < 0.80:
            return [(at, "dir", None)]
        if pick < 0.88:
            below = rng.choice(["notes", "ievads.txt", "izvads.txt", "d/ievads.txt"])
            out = [(join(at, below), "file", rng.choice(INPUTS)[0])]
            if rng.random() < 0.4:
                out.append((at, "dir", None))
            return out
        if pick < 0.95:
            return [(at, "sym", self.payload("sym", at))]
        return [(at, "hard", None)]

    def folder(self, folder):
        rng = self.rng
        out = []
        data, result = rng.choice(INPUTS)
        pick = rng.random()
        if pick < 0.75:
            out += self.named(folder, "ievads.txt", data)
        elif pick < 0.88:
            # Two names that match: ambiguous, unless one is exact.
            out += self.named(folder, "ievads.txt", data)
            out += self.named(folder, "ievads.txt", rng.choice(INPUTS)[0])
        pick = rng.random()
        if pick < 0.45 and result is not None:
            out += self.named(folder, "izvads.txt", result)
        elif pick < 0.75:
            out += self.named(folder, "izvads.txt", rng.choice(WRONG))
        elif pick < 0.82:
            out += self.named(folder, "izvads.txt", b"48")
            out += self.named(folder, "izvads.txt", b"1")
        if rng.random() < 0.2:
            out.append((join(folder, rng.choice(OTHER)), "file", b""))
        return out

    def against_last_copy(self):
        """Whether GNU tar would unpack this tar against its last copies: a
        link to an absolute path or through ".." is made last of all, in
        place of a stand-in file, and so stands over a later entry of its
        path or below it."""
        if self.zip:
            return False
        entries = self.unpacked()
        for i, (path, kind, data) in enumerate(entries):
            if kind == "sym" and (data.startswith("/") or ".." in data.split("/")):
                if any(p == path or p.startswith(path + "/") for p, _, _ in entries[i + 1 :]):
                    return True
        return False

    def through_link(self):
        """Whether an entry named like the two files (or below one) is
        stored below an earlier symbolic link of a tar: GNU tar writes it
        where the link points, and gpsum fails the whole archive for it, by
        design (archive_test holds such a tar)."""
        if self.zip:
            return False
        links = set()
        for path, kind, _ in self.unpacked():
            parts = path.split("/")
            named = any(p.lower() in ("ievads.txt", "izvads.txt") for p in parts)
            if named and any("/".join(parts[:i]) in links for i in range(1, len(parts))):
                return True
            if kind == "sym":
                links.add(path)
        return False

    def name(self):
        if self.zip:
            return "c%03d.zip" % self.index
        return "c%03d.tar%s" % (self.index, "." + self.compress if self.compress else "")

    def stored(self, i):
        return self.dots.get(i, self.entries[i][0])

    def write(self, where):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # the paths stored twice
            raw = self.zip_bytes() if self.zip else self.tar_bytes()
        with open(where, "wb") as f:
            f.write(raw)

    def tar_bytes(self):
        out = io.BytesIO()
        with tarfile.open(fileobj=out, mode="w", format=self.format) as t:
            for i in range(len(self.entries) + 1):
                for how, name, body in self.before.get(i, []):
                    raw = raw_header(how, name, body)
                    t.fileobj.write(raw)
                    t.offset += len(raw)
                if i == len(self.entries):
                    break
                _, kind, data = self.entries[i]
                t.addfile(self.tar_info(i), io.BytesIO(data) if kind == "file" else None)
        raw = out.getvalue()
        if self.compress == "gz":
            import gzip

            return gzip.compress(raw, mtime=0)
        if self.compress == "bz2":
            import bz2

            return bz2.compress(raw)
        if self.compress == "xz":
            import lzma

            return lzma.compress(raw)
        return raw

    def zip_bytes(self):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as z:
            for i, (_, kind, data) in enumerate(self.entries):
                name = self.stored(i)
                if kind == "dir":
                    name = (name + "/") if name else "./"
                info = zipfile.ZipInfo(name, (2023, 11, 14, 22, 13, 20))
                info.create_system = 3
                if self.rng.random() < 0.5:
                    info.compress_type = zipfile.ZIP_DEFLATED
                if kind == "dir":
                    info.external_attr = (0o40755 << 16) | 0x10
                    z.writestr(info, b"")
                elif kind == "sym":
                    info.external_attr = 0o120777 << 16
                    z.writestr(info, data.encode())
                else:
                    info.external_attr = 0o100644 << 16
                    z.writestr(info, data)
        raw = out.getvalue()
        return self.rewrite_central(raw) if self.central else raw

    def rewrite_central(self, raw):
        """The central directory in another order, or without one record
        (its entry's bytes left where they are, as an update may leave them),
        or one entry's own header naming it in other letters' case."""
        end = raw.rfind(b"PK\x05\x06")
        size, offset = struct.unpack("<II", raw[end + 12 : end + 20])
        records, at = [], offset
        while at < offset + size:
            name, extra, comment = struct.unpack("<HHH", raw[at + 28 : at + 34])
            length = 46 + name + extra + comment
            records.append(raw[at : at + length])
            at += length
        how, which = self.central
        if how == "rename":
            out = bytearray(raw)
            name_size, = struct.unpack("<H", records[which][28:30])
            at, = struct.unpack("<I", records[which][42:46])
            out[at + 30 : at + 30 + name_size] = records[which][46 : 46 + name_size].swapcase()
            return bytes(out)
        if how == "reorder":
            records = [records[i] for i in which]
        else:
            records = records[:which] + records[which + 1 :]
        directory = b"".join(records)
        count = struct.pack("<HHII", len(records), len(records), len(directory), offset)
        return raw[:offset] + directory + raw[end : end + 8] + count + raw[end + 20 :]

    def listing(self):
        lines = []
        for i in range(len(self.entries) + 1):
            for how, name, _ in self.before.get(i, []):
                lines.append("     %s %s" % ({"global": "global path", "acl": "typeflag A"}[how], json.dumps(name)))
            if i == len(self.entries):
                break
            path, kind, data = self.entries[i]
            shown = {"file": repr(data)[1:], "dir": "", "sym": "-> " + str(data), "hard": "=> " + str(data)}[kind]
            lines.append("  %2d %-4s %-28s %s" % (i, kind, json.dumps(self.stored(i) or ".", ensure_ascii=False), shown))
        if self.central:
            how, which = self.central
            lines.append(
                "  "
                + {
                    "reorder": "central directory: entries in the order %s",
                    "drop": "central directory: no record of entry %s",
                    "rename": "entry %s: its local header names it in swapped case",
                }[how]
                % (which,)
            )
        return "\n".join(lines)


class Runner:
    def __init__(self, gpsum, emulator, work):
        self.gpsum, self.emulator, self.work = gpsum, emulator, work
        self.seven_zip = shutil.which("7zz") or shutil.which("7z")

    def gpsum_run(self, *args):
        p = subprocess.run(self.emulator + [self.gpsum] + list(args), cwd=self.work, capture_output=True, timeout=60)
        return p.returncode, p.stdout.decode("utf-8", "surrogateescape"), p.stderr.decode("utf-8", "surrogateescape")

    def unpack(self, case, archive, folder):
        """True where the unpacker made the tree without an error, and as
        the archive's last copies have it."""
        if case.against_last_copy() or case.through_link():
            return False
        at = os.path.join(self.work, folder)
        shutil.rmtree(at, ignore_errors=True)
        os.mkdir(at)
        if case.zip:
            # unzip's 1 is a warning (a local header that disagrees with the
            # directory, say), which gpsum names as damage of the folder:
            # no tree to compare with (archive_test holds such zips).
            command, fine = ["unzip", "-o", "-q", archive, "-d", folder], (0,)
        else:
            command, fine = ["tar", "-xf", archive, "-C", folder], (0,)
        p = subprocess.run(command, cwd=self.work, capture_output=True, timeout=60)
        return p.returncode in fine

    def compare(self, jobs, archive, folder):
        """The differences of the archive's reports from the tree's, as text
        (empty when there are none)."""
        problems = []
        a = self.gpsum_run("check", jobs, archive)
        t = self.gpsum_run("check", jobs, "-r", folder)
        want = (t[0], as_archive_text(t[1], folder, archive), t[2])
        if a != want:
            problems.append(show("check %s %s" % (jobs, archive), a, "check %s -r %s (renamed)" % (jobs, folder), want))
        a = self.gpsum_run("check", jobs, "--json", archive)
        t = self.gpsum_run("check", jobs, "--json", "-r", folder)
        want = (t[0], as_archive_json(t[1], folder, archive), t[2])
        got = (a[0], canonical_json(a[1]), a[2])
        if got != want:
            problems.append(
                show("check %s --json %s" % (jobs, archive), got, "check %s --json -r %s (renamed)" % (jobs, folder), want)
            )
        return "\n".join(problems)

    def seven(self, folder, archive):
        """The unpacked tree packed again by 7-Zip, links as links; False
        where it is not at hand or fails."""
        if not self.seven_zip:
            return False
        p = subprocess.run(
            [self.seven_zip, "a", "-snl", "-bd", os.path.join(self.work, archive), "."],
            cwd=os.path.join(self.work, folder),
            capture_output=True,
            timeout=60,
        )
        return p.returncode == 0


def as_archive_text(report, folder, archive):
    lines = []
    for line in report.splitlines(True):
        escaped = line.startswith("\\")
        body = line[1:] if escaped else line
        if body.startswith((folder + ":", folder + "/")):
            body = archive + body[len(folder) :]
        lines.append(("\\" if escaped else "") + body)
    return "".join(lines)


def canonical_json(report):
    out = []
    for line in report.splitlines():
        if line.strip():
            try:
                out.append(json.dumps(json.loads(line), ensure_ascii=False, separators=(",", ":")))
            except ValueError:
                out.append("not JSON: " + line)
    return "\n".join(out)


def as_archive_json(report, folder, archive):
    out = []
    for line in report.splitlines():
        if not line.strip():
            continue
        r = json.loads(line)
        # The summary holds counts only: the two agree on it as it is.
        if r["type"] == "summary":
            out.append(json.dumps(r, ensure_ascii=False, separators=(",", ":")))
            continue
        inner = "" if r["folder"] == folder else r["folder"][len(folder) + 1 :]
        r["folder"] = archive + ("/" + inner if inner else "")
        r["archive"], r["path"] = archive, inner
        out.append(json.dumps(r, ensure_ascii=False, separators=(",", ":")))
    return "\n".join(out)


def show(name_a, a, name_b, b):
    text = ["  %s: status %d   |   %s: status %d" % (name_a, a[0], name_b, b[0])]
    for label, x, y in (("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
        if x != y:
            text.append("  %s of %s:" % (label, name_a))
            text += ["    " + l for l in x.splitlines()]
            text.append("  %s of %s:" % (label, name_b))
            text += ["    " + l for l in y.splitlines()]
    return "\n".join(text)


def differs(runner, case, tag):
    """None where the unpacker failed, else the differences ("" for none).
    Every eighth case is checked by three workers, the others by one (a
    report is the same for any number); of every fourth the unpacked tree
    is also packed as a 7z and checked against itself (a 7z that differs
    is kept)."""
    archive = "%s-%s" % (tag, case.name())
    folder = archive + ".d"
    jobs = "-j3" if case.index % 8 == 7 else "-j1"
    case.write(os.path.join(runner.work, archive))
    try:
        if not runner.unpack(case, archive, folder):
            return None
        problems = runner.compare(jobs, archive, folder)
        again = "%s-c%03d.7z" % (tag, case.index)
        if case.index % 4 == 1 and runner.seven(folder, again):
            more = runner.compare(jobs, again, folder)
            if more:
                os.makedirs(runner.keep, exist_ok=True)
                shutil.copy(os.path.join(runner.work, again), os.path.join(runner.keep, again[len(tag) + 1 :]))
                problems += ("\n" if problems else "") + "  the tree packed again by 7-Zip, kept as %s:\n%s" % (
                    os.path.join(runner.keep, again[len(tag) + 1 :]),
                    more,
                )
            os.remove(os.path.join(runner.work, again))
        return problems
    finally:
        os.remove(os.path.join(runner.work, archive))
        shutil.rmtree(os.path.join(runner.work, folder), ignore_errors=True)


def minimize(runner, case):
    """Drops entries (and the central directory's changes) one at a time
    while the archive still unpacks and still differs."""
    changed = True
    while changed:
        changed = False
        if case.central:
            central, case.central = case.central, None
            if differs(runner, case, "min"):
                changed = True
                continue
            case.central = central
        if case.before:
            before, case.before = case.before, {}
            if differs(runner, case, "min"):
                changed = True
                continue
            case.before = before
        for i in range(len(case.entries)):
            entries, dots, central, before = case.entries, case.dots, case.central, case.before
            case.entries = entries[:i] + entries[i + 1 :]
            case.dots = {(j if j < i else j - 1): p for j, p in dots.items() if j != i}
            # The headers before the entry dropped go before the one after it.
            case.before = {}
            for j, headers in before.items():
                case.before.setdefault(j if j <= i else j - 1, []).extend(headers)
            if case.central:
                how, which = case.central
                if how == "reorder":
                    case.central = (how, [j if j < i else j - 1 for j in which if j != i])
                elif which == i:
                    case.central = None
                else:
                    case.central = (how, which if which < i else which - 1)
            if case.entries and differs(runner, case, "min"):
                changed = True
                break
            case.entries, case.dots, case.central, case.before = entries, dots, central, before
        if not changed and case.dots:
            dots, case.dots = case.dots, {}
            if differs(runner, case, "min"):
                changed = True
            else:
                case.dots = dots


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20240617)
    parser.add_argument("--case", type=int)
    parser.add_argument("--keep", default="archive_differential.failed")
    parser.add_argument("--minimize", action="store_true")
    parser.add_argument("gpsum")
    parser.add_argument("emulator", nargs="*")
    args = parser.parse_args()
    gpsum = os.path.realpath(args.gpsum)
    version = subprocess.run(args.emulator + [gpsum, "--version"], capture_output=True, text=True).stdout
    if "features: no archives" in version.splitlines():
        print("this build reads no archives: skipped")
        return 77
    # Without xz or bzip2 tar refuses those archives: they are counted.
    for tool in ("tar", "unzip"):
        if not shutil.which(tool):
            print("no %s here: skipped" % tool)
            return 77
    keep = os.path.realpath(args.keep)
    shutil.rmtree(keep, ignore_errors=True)
    work = tempfile.mkdtemp(prefix="gpsum-differential-")
    runner = Runner(gpsum, args.emulator, work)
    runner.keep = keep
    compared = skipped = failed = 0
    try:
        for index in [args.case] if args.case is not None else range(args.cases):
            case = Case(index, args.seed)
            problems = differs(runner, case, "t")
            if problems is None:
                skipped += 1
                continue
            compared += 1
            if not problems:
                continue
            failed += 1
            if args.minimize:
                minimize(runner, case)
                problems = differs(runner, case, "t")
            os.makedirs(keep, exist_ok=True)
            case.write(os.path.join(keep, case.name()))
            print("FAIL case %d (seed %d): %s, kept as %s" % (index, args.seed, case.name(), os.path.join(keep, case.name())))
            # In full the first few; the others are kept, and --case shows one.
            if failed <= SHOWN:
                print("  entries, in the order stored:")
                print(case.listing())
                print(problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d archives compared with their unpacked trees, %d the unpacker refused, %d differ" % (compared, skipped, failed))
    if failed > SHOWN:
        print("the first %d shown; one more with: %s --case I %s" % (SHOWN, sys.argv[0], args.gpsum))
    if compared == 0:
        print("FAIL: no archive unpacked")
        return 1
    return 1 if failed else 0


sys.exit(main())
