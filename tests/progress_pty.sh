#!/usr/bin/env bash
# The progress line of a batch: drawn on a terminal (a pseudo-terminal
# here) once the batch has run a second, erased before every report line
# and for good before the summary, so that what stays on the screen is the
# reports and the summary alone; never drawn when the standard error is a
# file unless --progress asks, and never with --no-progress or (unless
# asked) --status.  The batches
# last about two seconds: their list comes down a pipe, a name at a time.
#   progress_pty.sh path-to-gpsum
# Skipped (status 77) without python3.
set -uo pipefail
command -v python3 >/dev/null || {
    echo "skip: no python3"
    exit 77
}
gpsum=$(realpath "$1")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
cd "$base" || exit 1
for i in $(seq 1 12); do
    mkdir "d$i"
    printf '3 5 2 4 8' >"d$i/ievads.txt"
done
"$gpsum" run d* || exit 1

exec python3 - "$gpsum" <<'PYTHON'
import os, pty, re, signal, subprocess, sys, time

gpsum = sys.argv[1]
folders = [f"d{i}" for i in range(1, 13)]
failures = 0

def check(name, good):
    global failures
    print(("ok   " if good else "FAIL ") + name)
    if not good:
        failures += 1

def feed(p, names):
    # A name about every 0.17 s: some two seconds for the list.
    for f in names:
        p.stdin.write(f.encode() + b"\n")
        p.stdin.flush()
        time.sleep(0.17)
    p.stdin.close()

def batch(words, names, on_terminal, signal_after=None):
    """gpsum with its list on a slow pipe: its status and the bytes of its
    standard error, with its output too when on_terminal (both on one
    terminal); else the output goes to /dev/null and the error to a file.
    signal_after: a signal sent once the names are out, the list left
    open."""
    argv = [gpsum, *words, "--files-from", "-"]
    # A run writes d7's result: check finds the wrong one there again.
    with open("d7/izvads.txt", "wb") as wrong:
        wrong.write(b"older")
    if not on_terminal:
        with open("err", "wb") as err:
            p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=err)
            feed(p, names)
            status = p.wait()
        with open("err", "rb") as err:
            return status, err.read()
    master, slave = pty.openpty()
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=slave, stderr=slave)
    os.close(slave)
    if signal_after is None:
        feed(p, names)
    else:
        for f in names:
            p.stdin.write(f.encode() + b"\n")
            p.stdin.flush()
            time.sleep(0.17)
        p.send_signal(signal_after)
    got = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: the last holder of the terminal has gone
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    status = p.wait()
    if p.stdin and not p.stdin.closed:
        p.stdin.close()
    # The terminal turns each line feed into a carriage return and a line feed.
    return status, got.replace(b"\r\n", b"\n")

def screen(raw):
    """What stays visible: each line as its carriage returns leave it."""
    lines = []
    for line in raw.split(b"\n"):
        cells = bytearray()
        column = 0
        for byte in line:
            if byte == 13:
                column = 0
                continue
            if column < len(cells):
                cells[column] = byte
            else:
                cells.append(byte)
            column += 1
        lines.append(bytes(cells).rstrip(b" "))
    return b"\n".join(lines)

drawn = re.compile(rb"\rgpsum: [0-9]+ folders, [0-9]+ failed, [0-9]+/s")
check_reports = b"".join(b'd7: FAILED (has "older", gives "48")\n' if f == "d7" else f"{f}: OK\n".encode() for f in folders)
mismatch_warning = b"gpsum: WARNING: 1 result did NOT match\n"
summary = mismatch_warning + b"gpsum: 12 folders checked: 11 OK, 1 FAILED\n"
# The last drawing erased before the summary, which ends the output: the
# erase may come right before it, or before a report after the last
# drawing, when nothing was drawn again.
class erased_before:
    def __init__(self, tail):
        self.tail = tail
    def search(self, raw):
        if not raw.endswith(self.tail):
            return None
        body = raw[: len(raw) - len(self.tail)]
        last = None
        for last in drawn.finditer(body):
            pass
        after = body if last is None else body[last.end():]
        return re.search(rb"\r +\r", after)
erased_then_summary = erased_before(summary)
run_names = folders[:10] + ["nope"] + folders[10:]
run_report = b"gpsum: nope: No such file or directory\n"
run_summary = b"gpsum: WARNING: 1 folder could not be entered\ngpsum: 13 folders run: 12 written, 0 stopped, 1 not written\n"
run_erased_then_summary = erased_before(run_summary)

for jobs in ("-j1", "-j2"):
    status, raw = batch(["check", jobs], folders, True)
    check(f"check {jobs} on a terminal: status 1", status == 1)
    check(f"check {jobs} on a terminal: the line drawn", drawn.search(raw) is not None)
    check(f"check {jobs} on a terminal: erased for good before the summary", erased_then_summary.search(raw) is not None)
    check(f"check {jobs} on a terminal: only the reports and the summary stay", screen(raw) == check_reports + summary)

    status, raw = batch(["run", jobs], run_names, True)
    check(f"run {jobs} on a terminal: the line drawn", status == 1 and drawn.search(raw) is not None)
    check(f"run {jobs} on a terminal: erased before a report and at the end", screen(raw) == run_report + run_summary and run_erased_then_summary.search(raw) is not None)

    # A signal while the list waits: the line erased before the last lines,
    # which say the batch was interrupted; gpsum ends by the signal (the
    # shell's status 130).
    status, raw = batch(["check", jobs], folders[:9], True, signal.SIGINT)
    said = re.search(rb"gpsum: interrupted after ([0-9]+) folders \(([0-9]+) FAILED\)\n$", raw)
    check(f"check {jobs} on a terminal, SIGINT: ended by it, the line drawn and the interruption said",
          status == -signal.SIGINT and drawn.search(raw) is not None and said is not None)
    if said is not None:
        done = int(said.group(1))
        tail = (mismatch_warning if done >= 7 else b"") + said.group(0)
        reports = b"".join(check_reports.splitlines(True)[:done])
        check(f"check {jobs} on a terminal, SIGINT: erased for good before the last lines",
              erased_before(tail).search(raw) is not None)
        check(f"check {jobs} on a terminal, SIGINT: only the reports and the last lines stay",
              done == 9 and said.group(2) == b"1" and screen(raw) == reports + tail)

    status, raw = batch(["check", jobs, "--no-progress"], folders, True)
    check(f"check {jobs} --no-progress on a terminal: none", status == 1 and raw == check_reports + summary)

    status, raw = batch(["check", jobs, "--status"], folders, True)
    check(f"check {jobs} --status on a terminal: nothing at all", status == 1 and raw == b"")

    status, raw = batch(["check", jobs, "--progress", "--no-progress"], folders, True)
    check(f"check {jobs} --progress --no-progress: the last wins", status == 1 and raw == check_reports + summary)

    status, raw = batch(["check", jobs], folders, False)
    check(f"check {jobs}, standard error a file: no progress bytes", status == 1 and raw == summary)

    status, raw = batch(["run", jobs], run_names, False)
    check(f"run {jobs}, standard error a file: no progress bytes", status == 1 and raw == run_report + run_summary)

    status, raw = batch(["check", jobs, "--no-progress", "--progress"], folders, False)
    check(f"check {jobs} --progress to a file: drawn", status == 1 and drawn.search(raw) is not None)
    check(f"check {jobs} --progress to a file: erased for good before the summary", erased_then_summary.search(raw) is not None)
    check(f"check {jobs} --progress to a file: only the summary stays", screen(raw) == summary)

sys.exit(1 if failures else 0)
PYTHON
