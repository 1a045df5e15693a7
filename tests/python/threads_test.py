"""The module from many threads at once: every call gives what it gives
alone, and the GIL is free while the library computes."""
import concurrent.futures
import shutil
import sys
import threading
import time

import pytest

import gpsum
from command import SOURCE_DIR
from inputs import CASES

THREADS = 8


def test_compute_and_explain_from_threads():
    alone = [(gpsum.compute(data), gpsum.explain(data)) for _, data in CASES]
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        for _ in range(4):
            together = list(pool.map(lambda case: (gpsum.compute(case[1]), gpsum.explain(case[1])), CASES))
            assert together == alone


def test_compute_many_from_threads():
    inputs = [data for _, data in CASES] * 20
    shares = [inputs[i::THREADS] for i in range(THREADS)]
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        assert list(pool.map(gpsum.compute_many, shares)) == [gpsum.compute_many(share) for share in shares]


def test_run_and_check_from_threads(tmp_path):
    examples = sorted(p for p in (SOURCE_DIR / "examples").iterdir() if p.is_dir())
    folders = []
    for copy in range(6):
        for example in examples:
            folder = tmp_path / f"{copy}" / example.name
            shutil.copytree(example, folder)
            folders.append(folder)
    alone = [gpsum.check(folder) for folder in folders]
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        assert list(pool.map(gpsum.check, folders)) == alone
        runs = list(pool.map(gpsum.run, folders))
    assert [r.text for r in runs] == [c.expected for c in alone]
    assert all(c.ok for c in alone)


@pytest.fixture
def held_gil():
    """A switch interval so long that a thread gets the GIL only when the
    one holding it lets it go, as a call that releases it does."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    yield
    sys.setswitchinterval(interval)


def steps_during(data, holds):
    """How far another thread steps during each of five calls of
    gpsum.compute(data), each of whose results holds(result) must accept:
    it can step only while a call has let the GIL go."""
    steps = 0
    done = threading.Event()

    def count():
        nonlocal steps
        while not done.is_set():
            steps += 1
            # Lets the GIL go, so that the main thread can take it back.
            time.sleep(0)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        moved = []
        for _ in range(5):
            before = steps
            assert holds(gpsum.compute(data))
            moved.append(steps - before)
    finally:
        done.set()
        counter.join()
    return moved


def test_the_gil_is_released_while_computing(held_gil):
    # Some tens of milliseconds of reading.
    data = b" " * (64 << 20) + b"3 5 2 4 8"
    moved = steps_during(data, lambda r: r.text == "48")
    assert max(moved) > 0, moved


# Small inputs and whether compute lets the GIL go while it works on them:
# it keeps it only where the call cannot take long, an input whose numbers
# all lie below 10^4.  A ratio near 1 and a bound of a million keep the
# power loops some milliseconds, however few bytes write them.
SMALL_INPUTS = [
    (b"3 5 2 4 8", False),
    (b"9999.9999 9999.9999 1 1.004077162126447709", False),
    (b"00009999 9999 1 1.001496445655436274", False),
    (b"999999 999999 -1.0000972341039749 1", True),
    # The carriage return is dropped: 1234567.
    (b"12\r34567 12\r34567 -1.0000972341039749 1", True),
    (b"1e30 1e30 -1.000095009842984 -1", True),
    (b"1E7 1E7 -1.0001000268272677 -1", True),
]


@pytest.mark.parametrize("data, releases", SMALL_INPUTS)
def test_compute_lets_the_gil_go_where_a_small_input_can_take_long(held_gil, data, releases):
    expected = gpsum.compute(data)
    moved = steps_during(data, lambda r: r == expected)
    if releases:
        assert max(moved) > 0, moved
    else:
        assert moved == [0] * 5
