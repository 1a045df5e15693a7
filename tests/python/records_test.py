"""The records: their fields, documented and read-only, a repr that shows
them, and the module's version and signatures."""
import inspect
import os
import pickle

import pytest

import gpsum

RESULT_FIELDS = ["status", "text", "fault", "stop_lines", "reason", "verdict", "input", "output"]
CHECK_FIELDS = RESULT_FIELDS + ["ok", "expected", "found", "found_size", "diagnosis"]


def fields_of(kind):
    return [name for name in dir(kind) if isinstance(getattr(kind, name), type(kind.status))]


@pytest.mark.parametrize("kind,names", [(gpsum.Result, RESULT_FIELDS), (gpsum.CheckResult, CHECK_FIELDS)])
def test_fields_are_documented(kind, names):
    assert sorted(fields_of(kind)) == sorted(names)
    assert kind.n_fields == len(names)
    for name in names:
        assert getattr(kind, name).__doc__
    assert kind.__doc__
    assert kind.__module__ == "gpsum"


# (input, the repr of its Result)
REPRS = [
    (b"3 5 2 4 8",
     "gpsum.Result(status=0, text='48', fault=None, stop_lines=None, reason=None, verdict='ok', "
     "input='ievads.txt', output='izvads.txt')"),
    (b"3 5 0 1 2",
     "gpsum.Result(status=3, text=None, fault='Divide by 0', "
     "stop_lines=b'Floating point error: Divide by 0.\\r\\nAbnormal program termination\\r\\n', "
     "reason='Floating point error: Divide by 0.', verdict='stops', input='ievads.txt', output='izvads.txt')"),
    (None,
     "gpsum.Result(status=1, text='0', fault=None, stop_lines=None, reason='ievads.txt: No such file or directory', "
     "verdict='input_unreadable', input='ievads.txt', output='izvads.txt')"),
]


@pytest.mark.parametrize("data,shown", REPRS)
def test_repr(data, shown):
    assert repr(gpsum.compute(data)) == shown


def test_check_repr(tmp_path):
    (tmp_path / "ievads.txt").write_bytes(b"3 5 2 3 4.5")
    (tmp_path / "izvads.txt").write_bytes(b"16.9")
    assert repr(gpsum.check(tmp_path)) == (
        "gpsum.CheckResult(status=0, text='16.875', fault=None, stop_lines=None, reason=None, verdict='mismatch', "
        "input='ievads.txt', output='izvads.txt', ok=False, expected='16.875', found=b'16.9', found_size=4, "
        "diagnosis='text_form')")


def test_records_are_read_only():
    r = gpsum.compute(b"3 5 2 4 8")
    with pytest.raises(AttributeError):
        r.status = 1
    with pytest.raises(AttributeError):
        r.colour = "red"


def test_records_compare_and_pickle(tmp_path):
    r = gpsum.compute(b"3 5 2 4 8")
    assert r == gpsum.compute(b"3 5 2 4 8") and r != gpsum.compute(b"3 5 2 3 4.5")
    assert pickle.loads(pickle.dumps(r)) == r
    (tmp_path / "ievads.txt").write_bytes(b"3 5 2 4 8")
    c = gpsum.check(tmp_path)
    assert type(pickle.loads(pickle.dumps(c))) is gpsum.CheckResult


def test_version():
    assert gpsum.__version__ == os.environ["GPSUM_VERSION"]


@pytest.mark.parametrize("call,shown", [(gpsum.compute, "(data, /)"), (gpsum.compute_many, "(inputs, /)"),
                                        (gpsum.explain, "(data, /)"),
                                        (gpsum.run, "(folder, /)"), (gpsum.check, "(folder, /)"),
                                        (gpsum.explain_folder, "(folder, /)")])
def test_signatures_and_documents(call, shown):
    assert str(inspect.signature(call)) == shown
    assert call.__doc__
