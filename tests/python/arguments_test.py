"""Misuse raises, and only misuse: a wrong type is TypeError, a path with a
NUL is ValueError; a missing folder or a stop is a value."""
import pytest

import gpsum


class BadPath:
    def __fspath__(self):
        return 17


# (call, arguments, exception, the start of its message or None)
MISUSE = [
    (gpsum.compute, ("3 5 2 4 8",), TypeError, "data must be bytes or None, not str"),
    (gpsum.compute, (17,), TypeError, "data must be bytes or None, not int"),
    (gpsum.compute, ([3, 5, 2, 4, 8],), TypeError, "data must be bytes or None, not list"),
    (gpsum.compute, (memoryview(b"3 5 2 4 8")[::2],), TypeError, "data must be bytes or None, not memoryview"),
    (gpsum.compute, (), TypeError, None),
    (gpsum.compute, (b"3 5 2 4 8", b""), TypeError, None),
    (gpsum.explain, ("3 5 2 4 8",), TypeError, "data must be bytes or None, not str"),
    (gpsum.explain, (2.5,), TypeError, "data must be bytes or None, not float"),
    (gpsum.explain, (), TypeError, None),
    (gpsum.compute_many, (b"3 5 2 4 8",), TypeError, "data must be bytes or None, not int"),
    (gpsum.compute_many, ([b"3 5 2 4 8", "3 5 2 4 8"],), TypeError, "data must be bytes or None, not str"),
    (gpsum.compute_many, (17,), TypeError, None),
    (gpsum.compute_many, (), TypeError, None),
    (gpsum.run, (None,), TypeError, None),
    (gpsum.run, (17,), TypeError, None),
    (gpsum.run, (bytearray(b"folder"),), TypeError, None),
    (gpsum.run, (BadPath(),), TypeError, None),
    (gpsum.run, ("fold\0er",), ValueError, None),
    (gpsum.run, (), TypeError, None),
    (gpsum.check, (None,), TypeError, None),
    (gpsum.check, (b"fold\0er",), ValueError, None),
    (gpsum.check, ("a", "b"), TypeError, None),
    (gpsum.explain_folder, (None,), TypeError, None),
    (gpsum.explain_folder, ("fold\0er",), ValueError, None),
]


@pytest.mark.parametrize("call,args,error,message", MISUSE,
                         ids=[f"{c.__name__}{a!r}" for c, a, _, _ in MISUSE])
def test_misuse_raises(call, args, error, message):
    with pytest.raises(error) as raised:
        call(*args)
    if message is not None:
        assert str(raised.value).startswith(message)


def test_a_refused_batch_lets_its_inputs_go():
    held = [bytearray(b"3 5 2 4 8") for _ in range(100)]
    with pytest.raises(TypeError):
        gpsum.compute_many(held + [17])
    # A bytearray whose buffer is still held cannot change its size.
    for data in held:
        data += b" 9"


@pytest.mark.parametrize("call", [gpsum.compute, gpsum.compute_many, gpsum.explain, gpsum.run, gpsum.check,
                                  gpsum.explain_folder])
def test_no_keyword_arguments(call):
    with pytest.raises(TypeError):
        call(data=b"3 5 2 4 8")


def test_outcomes_are_values(tmp_path):
    assert gpsum.compute(b"3 5 0 1 2").status == 3
    assert gpsum.run(tmp_path / "missing").verdict == "not_a_folder"
    assert gpsum.check(tmp_path / "missing").ok is False
    assert gpsum.check("").verdict == "not_a_folder"
    assert gpsum.explain_folder(tmp_path / "missing")["status"] == 1
