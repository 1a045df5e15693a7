"""Ctrl-C reaches a long batch: compute_many takes the GIL back between
inputs, so that a KeyboardInterrupt ends it after the input under way
rather than after all of them."""
import signal
import subprocess
import sys
import time

# Carriage returns are read one at a time: some tenths of a second an input.
CHILD = r"""
import time
import gpsum
data = b"3 5 2 4 " + b"\r" * (64 << 20) + b"8"
start = time.monotonic()
assert gpsum.compute(data).text == "48"
print(time.monotonic() - start, flush=True)
try:
    gpsum.compute_many([data] * 40)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""


def test_ctrl_c_ends_compute_many_after_the_input_under_way():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True)
    try:
        one = float(child.stdout.readline())
        # Some inputs into the batch.
        time.sleep(2 * one)
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        out, _ = child.communicate(timeout=120)
        waited = time.monotonic() - sent
    finally:
        child.kill()
    assert (out, child.returncode) == ("interrupted\n", 0)
    # A generous bound: the whole batch left would take some 37 inputs.
    assert waited < 10 * one + 1, (waited, one)
