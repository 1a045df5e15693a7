"""What the module holds and lets go: a refused argument leaves no
reference behind, and the collector sees the objects the module keeps."""
import gc
import json
import sys
import tracemalloc

import gpsum


class NoBytes:
    pass


def refuse_many(value):
    for _ in range(1000):
        for call, argument in ((gpsum.compute, value), (gpsum.explain, value), (gpsum.compute_many, [value])):
            try:
                call(argument)
            except TypeError:
                pass
            else:
                raise AssertionError(f"{call.__name__} took {argument!r}")


def test_a_refused_argument_leaves_no_reference_behind():
    value = NoBytes()
    refuse_many(value)  # whatever is made once, made before counting
    counts = lambda: (sys.getrefcount(value), sys.getrefcount(NoBytes), sys.getrefcount(NoBytes.__name__))
    before = counts()
    tracemalloc.start()
    try:
        start = tracemalloc.get_traced_memory()[0]
        refuse_many(value)
        grown = tracemalloc.get_traced_memory()[0] - start
    finally:
        tracemalloc.stop()
    assert counts() == before
    # 3000 refusals: a byte kept by each would show.
    assert grown < 1000, grown


def test_the_collector_sees_what_the_module_holds():
    held = gc.get_referents(gpsum)
    for kept in (gpsum.Result, gpsum.CheckResult, json.loads):
        assert any(h is kept for h in held), kept
