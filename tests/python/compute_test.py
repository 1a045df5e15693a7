"""gpsum.compute against the gpsum command: for each input of the in-tree
corpus (the examples, the seeds of the run and reader fuzz targets) and of
the table below, the command in a folder holding it as ievads.txt writes
the Result's text to izvads.txt, the Result's stop_lines to standard error
and exits with its status; the Result's other fields are those of the
command's `gpsum run --json` record of that folder."""
import pytest

import gpsum
from command import SOURCE_DIR, bare_run, record

EXAMPLES = sorted(p for p in (SOURCE_DIR / "examples").iterdir() if p.is_dir())
CORPUS = [p / "ievads.txt" for p in EXAMPLES] + sorted((SOURCE_DIR / "fuzz" / "corpus" / "run").iterdir()) + sorted(
    (SOURCE_DIR / "fuzz" / "corpus" / "reader").iterdir())

# Inputs the corpus lacks: (name, the bytes of ievads.txt or None for none).
TABLE = [
    ("no ievads.txt", None),
    ("an empty ievads.txt", b""),
    ("CR LF line ends", b"3\r\n5\r\n2\r\n4\r\n8\r\n"),
    ("a Ctrl-Z ends the file", b"3 5 2 4 8\x1a 9 9"),
    ("a byte-order mark stops reading", b"\xef\xbb\xbf3 5 2 4 8"),
    ("a NUL ends a number", b"3 5 2\x00 4 8"),
    ("members of 999999 and more", b"2 5 1000000 2000000"),
    ("a falling progression", b"3 5 8 4 2"),
    ("a stray letter", b"3 5 2 x 8"),
    ("fractional and negative bounds", b"-2.5 7.5 1 3 9"),
    ("huge bounds", b"1e4000 1e4001 1 1.0000001"),
    ("a number beyond the largest", b"3 5 2 4 1e5000"),
    ("scientific", b"3 40 1 2 4"),
    ("tiny", b"1 3 1e-30 1e-31"),
    ("a megabyte of blanks first", b" " * (1 << 20) + b"3 5 2 4 8"),
    ("digits beyond the read-ahead", b"3 5 2 4 " + b"8" * 70000),
    ("bytes 128-255", bytes(range(128, 256))),
]

CASES = [(p.relative_to(SOURCE_DIR).as_posix(), p.read_bytes()) for p in CORPUS] + TABLE


def result_fields(r):
    return dict(status=r.status, result=r.text, fault=r.fault, reason=r.reason, input=r.input, output=r.output,
                verdict=r.verdict)


def json_fields(j):
    return {key: j[key] for key in ("status", "result", "fault", "reason", "input", "output", "verdict")}


@pytest.mark.parametrize("name,data", CASES, ids=[name for name, _ in CASES])
def test_compute_gives_what_the_command_gives(name, data, tmp_path):
    if data is not None:
        (tmp_path / "ievads.txt").write_bytes(data)
    status, output, stderr = bare_run(tmp_path)
    r = gpsum.compute(data)
    assert r.status == status
    assert (r.text.encode() if r.text is not None else None) == (output if status != 3 else None)
    assert (r.stop_lines or b"") == stderr
    assert result_fields(r) == json_fields(record("run", tmp_path))


@pytest.mark.parametrize("folder", EXAMPLES, ids=[p.name for p in EXAMPLES])
def test_examples_as_stored(folder):
    r = gpsum.compute((folder / "ievads.txt").read_bytes())
    stored = folder / "izvads.txt"
    if stored.exists():
        assert (r.status, r.text, r.stop_lines, r.fault, r.verdict) == (0, stored.read_text(), None, None, "ok")
    else:
        stop_lines = (folder / "expected-stderr.txt").read_bytes()
        assert (r.status, r.text, r.stop_lines, r.verdict) == (3, None, stop_lines, "stops")
        assert r.reason == stop_lines.split(b"\r\n")[0].decode()
        assert r.fault == r.reason.removeprefix("Floating point error: ").removesuffix(".")


@pytest.mark.parametrize("kind", [bytes, bytearray, memoryview])
def test_any_bytes_like_input(kind):
    assert gpsum.compute(kind(b"3 5 2 3 4.5")) == gpsum.compute(b"3 5 2 3 4.5")


def test_the_input_is_read_not_kept():
    data = bytearray(b"3 5 2 4 8")
    first = gpsum.compute(data)
    data[4:] = b"2 3 4.5"
    assert (first.text, gpsum.compute(data).text) == ("48", "16.875")


@pytest.mark.parametrize("count", [0, 1, 63, 64, 65, 200])
def test_compute_many_is_compute_of_each(count):
    inputs = [data for _, data in CASES] * (count // len(CASES) + 1)
    inputs = inputs[:count]
    assert gpsum.compute_many(inputs) == [gpsum.compute(data) for data in inputs]


def test_compute_many_takes_any_iterable():
    inputs = [b"3 5 2 4 8", None, bytearray(b"3 5 2 3 4.5"), memoryview(b"3 40 1 10 100")]
    expected = [gpsum.compute(data) for data in inputs]
    assert gpsum.compute_many(iter(inputs)) == expected
    assert gpsum.compute_many(tuple(inputs)) == expected
    assert gpsum.compute_many(data for data in inputs) == expected
