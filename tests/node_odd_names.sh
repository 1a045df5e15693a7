#!/usr/bin/env bash
# gpsum.js under node meets a folder name that is not UTF-8, which node
# cannot look up: the walk reports the folder holding it as unreadable,
# status 1, rather than taking the part of it listed before that name, or
# none of it, as if that were all.  And its progress line goes to a
# terminal only.
#   node_odd_names.sh path-to-gpsum.js [node]
set -uo pipefail
js=$(realpath "$1")
node=${2:-node}
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0

# row NAME SETUP WORDS OUT ERR STATUS: SETUP makes the tree in a fresh
# folder, where gpsum.js WORDS then runs; OUT and ERR are the exact streams.
row() {
    local name=$1 setup=$2 words=$3 want_out=$4 want_err=$5 want_status=$6
    local top
    top=$(mktemp -d -p "$base")
    (cd "$top" && eval "$setup")
    local status=0
    # shellcheck disable=SC2086
    (cd "$top" && timeout 60 "$node" "$js" $words >"$top/.out" 2>"$top/.err") || status=$?
    local out err problem=""
    out=$(cat "$top/.out")
    err=$(cat "$top/.err")
    [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
    [ "$out" = "$want_out" ] || problem+=" stdout '$out';"
    [ "$err" = "$want_err" ] || problem+=" stderr '$err';"
    if [ -n "$problem" ]; then
        echo "FAIL $name:$problem"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

three='for d in a c; do mkdir -p t/$d && printf "1 3 2" >t/$d/ievads.txt; done'
row "the names as UTF-8" "$three; mkdir t/b && printf '1 3 2' >t/b/ievads.txt" "check -r t" \
    't/a: FAILED (no izvads.txt, gives "5e+11")
t/b: FAILED (no izvads.txt, gives "5e+11")
t/c: FAILED (no izvads.txt, gives "5e+11")' \
    'gpsum: WARNING: 3 folders have no izvads.txt
gpsum: 3 folders checked: 0 OK, 3 FAILED' 1
row "a folder's name" "$three; mkdir t/b\$'\\xff'" "check -r t" "" \
    'gpsum: t: Illegal byte sequence
gpsum: WARNING: 1 folder could not be entered
gpsum: 0 folders checked: 0 OK, 0 FAILED; 1 not entered' 1
row "a file's name, below" "$three; touch t/c/notes\$'\\xfe'" "check -r t" \
    't/a: FAILED (no izvads.txt, gives "5e+11")' \
    'gpsum: t/c: Illegal byte sequence
gpsum: WARNING: 1 folder has no izvads.txt
gpsum: WARNING: 1 folder could not be entered
gpsum: 1 folder checked: 0 OK, 1 FAILED; 1 not entered' 1

# The progress line is drawn on a terminal only (a pseudo-terminal here),
# never into a file: node, not the module's own streams, knows which the
# standard error is.  The batch lasts some two seconds, its list coming
# down a pipe a name at a time, so that a line is due.
progress=$(mktemp -d -p "$base")
for i in 1 2 3 4 5 6 7 8; do mkdir "$progress/d$i" && printf '1 3 2' >"$progress/d$i/ievads.txt"; done
python3 - "$node" "$js" "$progress" <<'PYTHON' || failures=$((failures + 1))
import os, pty, re, subprocess, sys, time

node, js, top = sys.argv[1:4]
summary = b"gpsum: WARNING: 8 folders have no izvads.txt\ngpsum: 8 folders checked: 0 OK, 8 FAILED\n"

def batch(err):
    p = subprocess.Popen([node, js, "check", "--files-from", "-"], cwd=top, stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=err)
    for i in range(1, 9):
        p.stdin.write(b"d%d\n" % i)
        p.stdin.flush()
        time.sleep(0.25)
    p.stdin.close()
    return p.wait(timeout=60)

with open(os.path.join(top, ".err"), "wb") as err:
    status = batch(err)
with open(os.path.join(top, ".err"), "rb") as err:
    to_file = err.read()
main, side = pty.openpty()
status_pty = batch(side)
os.close(side)
on_terminal = b""
while True:
    try:
        chunk = os.read(main, 4096)
    except OSError:  # the terminal's other side is closed
        break
    if not chunk:
        break
    on_terminal += chunk
failed = 0
if status != 1 or to_file != summary:
    print(f"FAIL progress, standard error a file: status {status}, {to_file!r}")
    failed = 1
else:
    print("ok   progress, standard error a file: none")
drawn = re.search(rb"\rgpsum: \d folders, \d failed, \d+/s\r", on_terminal)
if status_pty != 1 or not drawn or not on_terminal.endswith(summary.replace(b"\n", b"\r\n")):
    print(f"FAIL progress, standard error a terminal: status {status_pty}, {on_terminal[-200:]!r}")
    failed = 1
else:
    print("ok   progress, standard error a terminal: drawn")
sys.exit(failed)
PYTHON

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
