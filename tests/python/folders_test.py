"""gpsum.run and gpsum.check on folders on disk, against `gpsum run --json`
and `gpsum check --json` on a twin of each folder: the same record, and the
same files left in the folder.  The check's folders are the examples,
whole and tampered with."""
import os
import pathlib
import shutil

import pytest

import gpsum
from command import SOURCE_DIR, record, snapshot

EXAMPLES = SOURCE_DIR / "examples"
OVERFLOW = b"3 40 1 10 100"


def files(content):
    """A maker of a folder holding the files given, {name: bytes}; None
    makes a directory of that name."""
    def make(folder):
        for name, data in content.items():
            path = folder / name
            if data is None:
                path.mkdir()
            else:
                path.write_bytes(data)
    return make


def example(name, then=lambda folder: None):
    """A maker of a copy of examples/NAME, then changed by then(folder)."""
    def make(folder):
        shutil.copytree(EXAMPLES / name, folder, dirs_exist_ok=True)
        then(folder)
    return make


def write(name, data):
    return lambda folder: (folder / name).write_bytes(data)


def remove(name):
    return lambda folder: (folder / name).unlink()


def read_only(name):
    return lambda folder: (folder / name).chmod(0o444)


def link(name, target):
    return lambda folder: (folder / name).symlink_to(target)


def hard_link(name, target):
    return lambda folder: os.link(folder / target, folder / name)


def fifo(name):
    return lambda folder: os.mkfifo(folder / name)


def both(*changes):
    def change(folder):
        for c in changes:
            c(folder)
    return change


# (name, how the folder is made); a maker of None makes no folder at all.
RUN_FOLDERS = [
    ("an input", files({"ievads.txt": b"3 5 2 4 8"})),
    ("an older result is replaced", files({"ievads.txt": b"3 5 2 3 4.5", "izvads.txt": b"older bytes"})),
    ("no input", files({})),
    ("a stop leaves the result as it was", files({"ievads.txt": OVERFLOW, "izvads.txt": b"48"})),
    ("a read-only result", both(files({"ievads.txt": b"3 5 2 4 8", "izvads.txt": b"old"}),
                                read_only("izvads.txt"))),
    ("a directory as the result", files({"ievads.txt": b"3 5 2 4 8", "izvads.txt": None})),
    ("a directory as the input", files({"ievads.txt": None})),
    ("names from DOS media", files({"IEVADS.TXT": b"3 5 2 4 8", "IZVADS.TXT": b"old"})),
    ("an ambiguous input", files({"IEVADS.TXT": b"3 5 2 4 8", "Ievads.txt": b"3 7 5 5 5"})),
    ("an ambiguous result", files({"ievads.txt": b"3 5 2 4 8", "IZVADS.TXT": b"", "Izvads.txt": b""})),
    ("a link as the input", both(files({"real": b"3 5 2 4 8"}), link("ievads.txt", "real"))),
    ("a FIFO as the input", fifo("ievads.txt")),
    ("a second name of the input as the result", both(files({"ievads.txt": b"3 5 2 4 8"}),
                                                      hard_link("izvads.txt", "ievads.txt"))),
    ("an ambiguous input beside a result", files({"IEVADS.TXT": b"3 5 2 4 8", "Ievads.txt": b"3 7 5 5 5",
                                                  "izvads.txt": b"48"})),
    ("not a folder", None),
]


def make_twins(tmp_path, make):
    twins = []
    for side in ("module", "command"):
        folder = tmp_path / side / "folder"
        folder.parent.mkdir()
        if make is not None:
            folder.mkdir()
            make(folder)
        twins.append(folder)
    return twins


def run_fields(r):
    return dict(status=r.status, result=r.text, fault=r.fault, reason=r.reason, input=r.input, output=r.output,
                verdict=r.verdict)


def fields_of(j, keys):
    return {key: j[key] for key in keys}


RUN_KEYS = ("status", "result", "fault", "reason", "input", "output", "verdict")


@pytest.mark.parametrize("name,make", RUN_FOLDERS, ids=[name for name, _ in RUN_FOLDERS])
def test_run_as_the_command(name, make, tmp_path):
    mine, theirs = make_twins(tmp_path, make)
    r = gpsum.run(mine)
    j = record("run", theirs)
    assert run_fields(r) == fields_of(j, RUN_KEYS)
    assert snapshot(mine) == snapshot(theirs)
    if r.status == 3:
        assert r.stop_lines == b"Floating point error: Overflow.\r\nAbnormal program termination\r\n"


CHECK_FOLDERS = [(f"example {p.name}", example(p.name)) for p in sorted(EXAMPLES.iterdir()) if p.is_dir()] + [
    ("another result", example("fraction", write("izvads.txt", b"16.9"))),
    ("a line end after the result", example("powers-of-two", write("izvads.txt", b"48\r\n"))),
    ("an empty result", example("powers-of-two", write("izvads.txt", b""))),
    ("NUL and bytes beyond ASCII", example("powers-of-two", write("izvads.txt", b"4\x008\xff\xfe"))),
    ("a long file", example("powers-of-two", write("izvads.txt", b"48" * 50000))),
    ("no result", example("scientific", remove("izvads.txt"))),
    ("no input", example("scientific", remove("ievads.txt"))),
    ("a changed input", example("ratio-one", write("ievads.txt", b"3 7 5 5 6"))),
    ("a stop with a result there", example("overflow", write("izvads.txt", b"48"))),
    ("a directory as the result", example("fraction", both(remove("izvads.txt"),
                                                           lambda f: (f / "izvads.txt").mkdir()))),
    ("a directory as the input", example("fraction", both(remove("ievads.txt"),
                                                          lambda f: (f / "ievads.txt").mkdir()))),
    ("names from DOS media", files({"IEVADS.TXT": b"3 5 2 4 8", "IZVADS.TXT": b"48"})),
    ("an ambiguous result", files({"ievads.txt": b"3 5 2 4 8", "IZVADS.TXT": b"48", "Izvads.txt": b"48"})),
    ("a link as the result", example("fraction", both(remove("izvads.txt"), write("real", b"16.875"),
                                                      link("izvads.txt", "real")))),
    ("a FIFO as the result", example("fraction", both(remove("izvads.txt"), fifo("izvads.txt")))),
    ("an empty folder", files({})),
    ("not a folder", None),
]

CHECK_KEYS = RUN_KEYS + ("ok", "expected", "found", "found_size", "diagnosis")


def check_fields(c):
    fields = run_fields(c)
    fields.update(ok=c.ok, expected=c.expected, found=c.found, found_size=c.found_size, diagnosis=c.diagnosis)
    return fields


def json_check_fields(j):
    fields = fields_of(j, CHECK_KEYS)
    # JSON shows the bytes as text, each byte beyond UTF-8 as U+DC00 + byte.
    if fields["found"] is not None:
        fields["found"] = os.fsencode(fields["found"])
    return fields


@pytest.mark.parametrize("name,make", CHECK_FOLDERS, ids=[name for name, _ in CHECK_FOLDERS])
def test_check_as_the_command(name, make, tmp_path):
    mine, theirs = make_twins(tmp_path, make)
    before = snapshot(mine)
    c = gpsum.check(mine)
    assert check_fields(c) == json_check_fields(record("check", theirs))
    assert snapshot(mine) == before


# (izvads.txt's bytes, the check's verdict and diagnosis) beside an ievads.txt
# of "2 10 1 1.1", whose result is 13.837426 (13.837425 with 24-bit
# precision), its input older than its result.
DIAGNOSES = [
    (b"13.837425", "mismatch", "precision_24"),
    (b"1.3837426E+01", "mismatch", "text_form"),
    (b"13.837426\r\n", "mismatch", "line_end"),
    (b"", "mismatch", "empty"),
    (b"99", "mismatch", None),
    (b"13.837426", "ok", None),
]


@pytest.mark.parametrize("stored,verdict,diagnosis", DIAGNOSES, ids=[repr(s) for s, _, _ in DIAGNOSES])
def test_check_names_the_diagnosis(stored, verdict, diagnosis, tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"2 10 1 1.1")
    (tmp_path / "izvads.txt").write_bytes(stored)
    later = (tmp_path / "izvads.txt").stat().st_mtime_ns
    os.utime(tmp_path / "ievads.txt", ns=(later - 5 * 10**9, later - 5 * 10**9))
    c = gpsum.check(tmp_path)
    assert (c.ok, c.verdict, c.diagnosis) == (verdict == "ok", verdict, diagnosis)
    assert (tmp_path / "izvads.txt").read_bytes() == stored


def test_check_names_a_newer_input(tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"2 10 1 1.1")
    (tmp_path / "izvads.txt").write_bytes(b"99")
    later = (tmp_path / "izvads.txt").stat().st_mtime_ns + 5 * 10**9
    os.utime(tmp_path / "ievads.txt", ns=(later, later))
    assert gpsum.check(tmp_path).diagnosis == "input_newer"


def test_run_leaves_another_name_and_an_ambiguous_input_alone(tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"3 5 2 4 8")
    (tmp_path / "victim").write_bytes(b"data")
    os.link(tmp_path / "victim", tmp_path / "izvads.txt")
    r = gpsum.run(tmp_path)
    assert (r.status, r.verdict, r.reason) == (1, "not_written", "izvads.txt is a hard link")
    assert (tmp_path / "victim").read_bytes() == b"data"
    os.unlink(tmp_path / "izvads.txt")
    (tmp_path / "izvads.txt").write_bytes(b"48")
    os.rename(tmp_path / "ievads.txt", tmp_path / "IEVADS.TXT")
    (tmp_path / "Ievads.txt").write_bytes(b"1 1 1")
    r = gpsum.run(tmp_path)
    assert (r.status, r.text, r.verdict) == (1, None, "ambiguous")
    assert (tmp_path / "izvads.txt").read_bytes() == b"48"


@pytest.mark.parametrize("kind", [str, os.fsencode, pathlib.Path, pathlib.PurePosixPath])
def test_folder_names_of_every_kind(kind, tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"3 5 2 3 4.5")
    assert gpsum.run(kind(str(tmp_path))).text == "16.875"
    assert gpsum.check(kind(str(tmp_path))).verdict == "ok"
    assert gpsum.explain_folder(kind(str(tmp_path)))["result"] == "16.875"


class Folder:
    """A path-like object of the caller's own."""
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


def test_a_path_like_object(tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"3 5 2 4 8")
    assert gpsum.run(Folder(str(tmp_path))).text == "48"
    assert gpsum.check(Folder(os.fsencode(tmp_path))).ok


def test_a_folder_name_beyond_utf8(tmp_path):
    folder = os.path.join(os.fsencode(tmp_path), b"batch-\xff")
    os.mkdir(folder)
    with open(os.path.join(folder, b"ievads.txt"), "wb") as f:
        f.write(b"3 5 2 4 8")
    assert gpsum.run(folder).text == "48"
    assert gpsum.run(os.fsdecode(folder)).text == "48"
    assert gpsum.check(folder).ok
    mine = gpsum.explain_folder(folder)
    theirs = record("explain", folder)
    assert mine == theirs
