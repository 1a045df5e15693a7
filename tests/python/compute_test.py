"""gpsum.compute against the gpsum command: for each input of inputs.py (the
in-tree corpus and a table), the command in a folder holding it as
ievads.txt writes the Result's text to izvads.txt, the Result's stop_lines
to standard error and exits with its status; the Result's other fields are
those of the command's `gpsum run --json` record of that folder."""
import pytest

import gpsum
from command import bare_run, record
from inputs import CASES, EXAMPLES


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
