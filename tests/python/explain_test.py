"""gpsum.explain against `gpsum explain --json`: for each input, the dict is
the command's record of a folder holding only that ievads.txt, but for the
folder's name, which is ''."""
import pytest

import gpsum
from command import record
from inputs import CASES


@pytest.mark.parametrize("name,data", CASES, ids=[name for name, _ in CASES])
def test_explain_gives_the_commands_record(name, data, tmp_path):
    if data is not None:
        (tmp_path / "ievads.txt").write_bytes(data)
    theirs = record("explain", tmp_path)
    theirs["folder"] = ""
    assert gpsum.explain(data) == theirs


def test_explain_agrees_with_compute():
    for _, data in CASES:
        r = gpsum.compute(data)
        e = gpsum.explain(data)
        assert (e["status"], e["result"], e["fault"], e["reason"]) == (r.status, r.text, r.fault, r.reason)
        assert e["standard_error"] == (r.stop_lines.decode() if r.stop_lines else None)


def test_explain_folder_gives_the_commands_record(tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"3 40 1 10 100")
    (tmp_path / "izvads.txt").write_bytes(b"48")
    assert gpsum.explain_folder(tmp_path) == record("explain", tmp_path)
    assert gpsum.explain_folder(tmp_path / "missing") == record("explain", tmp_path / "missing")
