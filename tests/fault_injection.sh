#!/usr/bin/env bash
# gpsum against failing disks, odd files and hostile input, end to end.
# Every case states the exit status and the exact state of izvads.txt it
# expects; nothing may reach standard output, and standard error holds the
# error stop's two lines or nothing.
#   fault_injection.sh path-to-gpsum
set -uo pipefail
gpsum=$(realpath "$1")
base=$(mktemp -d)
chmod 755 "$base"
trap 'chmod -R u+w "$base"; rm -rf "$base"' EXIT
failures=0
overflow=$'Floating point error: Overflow.\r\nAbnormal program termination\r\n'
domain=$'Floating point error: Domain.\r\nAbnormal program termination\r\n'

# check NAME STATUS OUTPUT ERR: compares the last run's results; OUTPUT is
# the exact content of izvads.txt, or ABSENT.
check() {
    local name=$1 want_status=$2 want_output=$3 want_err=${4:-}
    local got_output=ABSENT
    [ -e "$dir/izvads.txt" ] && got_output=$(cat "$dir/izvads.txt"; printf x) && got_output=${got_output%x}
    local got_err
    got_err=$(cat "$base/err"; printf x)
    got_err=${got_err%x}
    local problem=""
    [ "$status" = "$want_status" ] || problem+=" status $status (want $want_status);"
    [ "$got_output" = "$want_output" ] || problem+=" izvads.txt '$got_output' (want '$want_output');"
    [ -s "$base/out" ] && problem+=" wrote to stdout;"
    [ "$got_err" = "$want_err" ] || problem+=" stderr '$got_err';"
    if [ -n "$problem" ]; then
        echo "FAIL $name:$problem"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# fresh INPUT: a new directory holding ievads.txt with INPUT.
fresh() {
    dir=$(mktemp -d -p "$base")
    chmod 755 "$dir"
    printf '%s' "$1" >"$dir/ievads.txt"
}

# run [PREFIX...]: gpsum in $dir, under the prefix command if any.
run() {
    status=0
    (cd "$dir" && "$@" "$gpsum" >"$base/out" 2>"$base/err") || status=$?
}

# The input's first read refused: the data ends there; both counts stay 0,
# and the status says the input was not read in full.
fresh "3 5 2 4 8"
run env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P "$dir/ievads.txt" -e inject=read:error=EIO:when=1
check "input read fails with EIO" 1 "0"

# A later read refused: the data ends at the error for good.  No later read
# may splice the 6 after the error onto the 1 before it (members 2, 1, 1).
fresh ""
{ printf '3 5 2 '; head -c 65529 /dev/zero | tr '\0' ' '; printf '16'; } >"$dir/ievads.txt"
run env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P "$dir/ievads.txt" -e inject=read:error=EIO:when=2
check "second read fails: the data ends there" 1 "2"

# The output's write refused with the disk full: emptied, nothing written.
fresh "3 5 2 4 8"
printf 'older text' >"$dir/izvads.txt"
run env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P "$dir/izvads.txt" -e inject=write:error=ENOSPC
check "output write fails with ENOSPC at close" 1 ""

# A short write: the file may grow by one byte only.
fresh "3 5 2 4 8"
run prlimit --fsize=1 --
check "short write keeps what was accepted" 1 "4"

# The output's close fails.
fresh "3 5 2 4 8"
run env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -P "$dir/izvads.txt" -e inject=close:error=EIO
check "output close fails" 1 "48"

# No handle for the output.
fresh "3 5 2 4 8"
run env ASAN_OPTIONS=detect_leaks=0 strace -qqq -f -o /dev/null -P izvads.txt -e inject=openat:error=EMFILE
check "output open fails with EMFILE" 1 ABSENT

# A standard error whose reader has gone: the stop still ends with 3.
fresh "3 5 0 1 2"
: >"$base/err"
(cd "$dir" && sleep 0.3 && exec "$gpsum" >"$base/out") 2>&1 | true
status=${PIPESTATUS[0]}
check "error stop into a pipe with no reader" 3 ABSENT

# A FIFO izvads.txt whose reader leaves at once: the write fails, status 1.
fresh "3 5 2 4 8"
mkfifo "$dir/izvads.txt"
(exec 3<"$dir/izvads.txt"; exec 3<&-) &
status=0
(cd "$dir" && ASAN_OPTIONS=detect_leaks=0 exec strace -f -o /dev/null -P "$dir/izvads.txt" -e inject=write:delay_enter=500000 "$gpsum" \
    >"$base/out" 2>"$base/err") || status=$?
wait
if [ "$status" = 1 ] && [ -p "$dir/izvads.txt" ] && [ ! -s "$base/err" ]; then echo "ok   FIFO output whose reader left"
else echo "FAIL FIFO output whose reader left: status $status"; failures=$((failures + 1)); fi

# No file size at all: the write fails with EFBIG, not with a signal.
fresh "3 5 2 4 8"
printf 'older' >"$dir/izvads.txt"
run prlimit --fsize=0 --
check "file size limit 0" 1 ""

# A parent that leaves SIGFPE blocked across exec: the stop still reports.
# (exec { program } list never asks a shell, which would split a path at
# its blanks.)
fresh "3 5 0 1 2"
run perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGFPE)) or die; exec { $ARGV[0] } @ARGV or die'
check "SIGFPE blocked by the parent" 3 ABSENT $'Floating point error: Divide by 0.\r\nAbnormal program termination\r\n'

# Descriptors 3 to 255 in use: no handle for either file; nothing is left
# behind, not even an empty izvads.txt.
fresh "3 5 2 4 8"
run bash -c 'for fd in $(seq 3 255); do eval "exec $fd</dev/null"; done; exec "$@"' hold
check "no free handle" 1 ABSENT

# A SIGTERM between the truncation and the write waits for the close: the
# file holds the whole result, and then the signal ends the process.
fresh "3 5 2 4 8"
printf 'older' >"$dir/izvads.txt"
(cd "$dir" && ASAN_OPTIONS=detect_leaks=0 exec strace -f -o /dev/null -e inject=ftruncate:delay_enter=1500000 "$gpsum" >"$base/out" 2>"$base/err") &
tracer=$!
sleep 0.7
kill -TERM "$(pgrep -P "$tracer" | head -n 1)" 2>/dev/null
status=0
wait "$tracer" || status=$?
check "SIGTERM during the truncation" 143 "48"

# A SIGTERM in the middle of a batch on eight threads: the runs under way
# end, then the signal does; every izvads.txt holds the old text or the
# whole result, none is left empty.
batch=$(mktemp -d -p "$base")
for i in $(seq 4000); do
    mkdir "$batch/$i"
    printf '3 5 2 4 8' >"$batch/$i/ievads.txt"
    printf 'older' >"$batch/$i/izvads.txt"
done
seq 4000 >"$base/batch-list"
(cd "$batch" && exec "$gpsum" run -j 8 --files-from "$base/batch-list" >/dev/null 2>&1) &
runner=$!
sleep 0.05
kill -TERM "$runner" 2>/dev/null
status=0
wait "$runner" || status=$?
empty=$(find "$batch" -name izvads.txt -empty | wc -l)
odd=$(for d in "$batch"/*/; do c=$(cat "$d/izvads.txt"); [ "$c" = older ] || [ "$c" = 48 ] || echo x; done | wc -l)
if [ "$empty" -eq 0 ] && [ "$odd" -eq 0 ] && { [ "$status" -eq 143 ] || [ "$status" -eq 0 ]; }; then
    echo "ok   SIGTERM during a batch (status $status)"
else
    echo "FAIL SIGTERM during a batch: status $status, $empty empty, $odd other"; failures=$((failures + 1))
fi

# 50 runs started together in one folder, 30 times: the race to create
# izvads.txt has no loser.
dir=$(mktemp -d -p "$base")
printf '3 5 2 4 8' >"$dir/ievads.txt"
bad=0
for round in $(seq 30); do
    rm -f "$dir/izvads.txt"
    pids=()
    for i in $(seq 50); do (cd "$dir" && exec "$gpsum" >/dev/null 2>&1) & pids+=($!); done
    for pid in "${pids[@]}"; do wait "$pid" || bad=$((bad + 1)); done
    [ "$(cat "$dir/izvads.txt")" = 48 ] || bad=$((bad + 1))
done
if [ "$bad" -eq 0 ]; then echo "ok   50 runs in one folder, 30 times"; else echo "FAIL 50 runs in one folder: $bad failed"; failures=$((failures + 1)); fi

# A FIFO whose writer closes at once: an empty input.
dir=$(mktemp -d -p "$base")
mkfifo "$dir/ievads.txt"
(exec 3>"$dir/ievads.txt"; exec 3>&-) &
run
wait
check "FIFO closed at once" 0 "0"

# feed COMMAND...: ievads.txt in a new directory is a FIFO fed by the
# command, so that big inputs take no disk.
feed() {
    dir=$(mktemp -d -p "$base")
    mkfifo "$dir/ievads.txt"
    ("$@" >"$dir/ievads.txt") &
    feeder=$!
}

# run_measured: run, and the peak resident memory in KiB into $rss.
run_measured() {
    status=0
    (cd "$dir" && /usr/bin/time -f '%M' -o "$base/rss" "$gpsum" >"$base/out" 2>"$base/err") || status=$?
    wait "$feeder" 2>/dev/null
    rss=$(tail -n 1 "$base/rss")
}

flat_memory() {
    [ "$rss" -lt 20000 ] || { echo "FAIL $1: $rss KiB resident"; failures=$((failures + 1)); }
}

blanks() { head -c $((1024 * 1024 * 1024)) /dev/zero | tr '\0' ' '; }
fraction_zeros() { printf '2 3 -2 0.'; head -c 100000000 /dev/zero | tr '\0' '0'; printf '1'; }
digits() { printf '1 3 1'; head -c 100000000 /dev/zero | tr '\0' '7'; }

# 1 GiB of blanks: read to its end in flat memory.
feed blanks
run_measured
check "1 GiB of blanks" 0 "0"
flat_memory "1 GiB of blanks"

# 100 MB of digits: leading zeros cost nothing and the value is 0 (here a
# second smallest member, as in 3 5 -2 0 4); a run of significant digits
# overflows at its 4934th, and the rest is never read.
feed fraction_zeros
run_measured
check "100 MB of fraction zeros" 0 "0"
flat_memory "100 MB of fraction zeros"
feed digits
run_measured
check "100 MB of significant digits" 3 ABSENT "$overflow"

# NUL and bytes above 127 end a number and are not numbers themselves.
fresh ""
printf '3 5 2\0004 8' >"$dir/ievads.txt"
run
check "NUL after a member" 3 ABSENT "$domain"
fresh ""
printf '2 5 \3504 8\377' >"$dir/ievads.txt"
run
check "bytes 128-255" 3 ABSENT "$domain"
fresh ""
printf '3 5\2002 4 8' >"$dir/ievads.txt"
run
check "a byte above 127 between counts" 3 ABSENT "$domain"

# A read-only current directory, for a user the permissions bind (root's
# are not); that user runs a copy of gpsum it can reach.
fresh "3 5 2 4 8"
chmod 555 "$dir"
cp "$gpsum" "$base/gpsum-copy"
chmod 755 "$base/gpsum-copy"
status=0
(cd "$dir" && setpriv --reuid=65534 --regid=65534 --clear-groups "$base/gpsum-copy" >"$base/out" 2>"$base/err") ||
    status=$?
check "read-only current directory" 1 ABSENT
chmod 755 "$dir"

# 200 runs at once, each in its own directory.
pids=()
dirs=()
for i in $(seq 200); do
    d=$(mktemp -d -p "$base")
    printf '3 5 2 %d %d' $((2 * 2)) $((2 * 4)) >"$d/ievads.txt"
    [ $((i % 2)) -eq 0 ] && printf '3 7 %d %d %d' "$i" "$i" "$i" >"$d/ievads.txt"
    (cd "$d" && exec "$gpsum" >/dev/null 2>&1) &
    pids+=($!)
    dirs+=("$d")
done
bad=0
for k in "${!pids[@]}"; do
    wait "${pids[$k]}" || bad=$((bad + 1))
    i=$((k + 1))
    want=48
    [ $((i % 2)) -eq 0 ] && want=$((i * 4))
    [ "$(cat "${dirs[$k]}/izvads.txt" 2>/dev/null)" = "$want" ] || bad=$((bad + 1))
done
if [ "$bad" -eq 0 ]; then echo "ok   200 concurrent runs"; else echo "FAIL 200 concurrent runs: $bad wrong"; failures=$((failures + 1)); fi

# ---- Batch modes against folders nobody here controls, on a loaded machine.

# expect NAME CONDITION...: one row, passed when the command succeeds.
expect() {
    local name=$1
    shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# archive N INPUT OUTPUT: $arc holds folders 1..N, each with both files.
archive() {
    arc=$(mktemp -d -p "$base")
    for i in $(seq "$1"); do
        mkdir "$arc/$i"
        printf '%s' "$2" >"$arc/$i/ievads.txt"
        printf '%s' "$3" >"$arc/$i/izvads.txt"
    done
    seq "$1" >"$arc/list"
}
# unchanged WANT: every izvads.txt of $arc still holds exactly WANT.
unchanged() { [ -z "$(cd "$arc" && find . -mindepth 2 -name izvads.txt -print0 | xargs -0 grep -L -x -- "$1")" ]; }
quiet_strace() { ASAN_OPTIONS=detect_leaks=0 strace -qqq -f -o /dev/null "$@"; }
# A report of JSON lines, kept for the schema test when GPSUM_JSON_LINES is set.
kept=0
keep_json() { [ -n "${GPSUM_JSON_LINES-}" ] && kept=$((kept + 1)) && cp "$2" "$GPSUM_JSON_LINES/$1-fault-$$-$kept.jsonl" || true; }

# Lack of descriptors is no missing input: nothing is written over a result.
archive 3000 "3 5 2 4 8" 48
(cd "$arc" && ulimit -n 10 && "$gpsum" run -j16 --files-from list >/dev/null 2>"$base/err")
expect "run -j16 under ulimit -n 10 keeps every result" unchanged 48
expect "the lowered -j is said" grep -qx 'gpsum: 16 jobs lowered to 1: at most 10 open files' "$base/err"
# One input's open refused with EMFILE, ENFILE or ENOMEM: status 1, the
# reason, and izvads.txt as it was, in the batch and in the bare run.
for e in EMFILE ENFILE ENOMEM; do
    archive 1 "3 5 2 4 8" older
    status=0
    # strace -P matches the name as given, so each run is in the folder.
    (cd "$arc/1" && quiet_strace -P ievads.txt -e inject=openat:error=$e "$gpsum" run -j2 . >/dev/null 2>"$base/err") || status=$?
    expect "run: the input's open fails with $e" [ "$status" = 1 ]
    expect "run: $e leaves izvads.txt as it was" unchanged older
    expect "run: $e is the reason" grep -q '^gpsum: \.: ievads.txt: ' "$base/err"
    status=0
    (cd "$arc/1" && quiet_strace -P ievads.txt -e inject=openat:error=$e "$gpsum" >/dev/null 2>&1) || status=$?
    expect "bare run: $e leaves izvads.txt as it was" [ "$status" = 1 ] && expect "bare run: $e untouched" unchanged older
done
archive 1 "3 5 2 4 8" older
status=0
(cd "$arc" && quiet_strace -P "$arc/1/ievads.txt" -e inject=read:error=ENOMEM "$gpsum" check --json 1 >"$base/out" 2>/dev/null) || status=$?
keep_json check "$base/out"
expect "check: a read failing with ENOMEM fails the folder" [ "$status" = 1 ]
expect "check: a read failing with ENOMEM is the reason" grep -q '"reason":"ievads.txt: Cannot allocate memory".*"expected":null' "$base/out"
# The size of an izvads.txt longer than check shows comes from a second
# fstat; refused, from a seek to its end.  (-P matches the name as given:
# the look at izvads.txt is the first of the three.)
archive 1 "3 5 2 4 8" "$(printf '7%.0s' $(seq 100))"
(cd "$arc/1" && ASAN_OPTIONS=detect_leaks=0 strace -qqq -f -o "$base/trace" -P izvads.txt -e inject=%fstat:error=EIO:when=3 \
    "$gpsum" check --json . >"$base/out" 2>/dev/null)
keep_json check "$base/out"
expect "check: the second fstat of izvads.txt refused, the seek taken" bash -c "grep -A1 INJECTED '$base/trace' | grep -q lseek"
expect "check: the second fstat of izvads.txt refused, found_size still 100" grep -q '"found_size":100,' "$base/out"
# explain tells where a refused read cut the data, not what the file holds
# there: the first read refused leaves no number at all, not a '3' that is
# no number.  A later read needs an input that fills the first block of
# 64 KiB with the last member across its end (in folder 2): a read that
# came short at the size the open found is the end, and no read follows it.
mkdir "$arc/2"
{ printf '3 5 2 4 %65527s' ''; printf 8; } >"$arc/2/ievads.txt"
for row in "1|1|at byte offset 0, where a read failed: no number at all; N and M stay 0" \
    "2|2|at byte offset 65536, where a read failed, after the N members"; do
    when=${row%%|*} folder=${row#*|} folder=${folder%%|*}
    (cd "$arc" && quiet_strace -P "$arc/$folder/ievads.txt" -e inject=read:error=EIO:when=$when "$gpsum" explain "$folder" >"$base/out" 2>/dev/null)
    expect "explain: read $when refused" grep -qx "reading stopped: *${row##*|}" "$base/out"
done

# A folder that cannot be listed for lack of descriptors cannot say whether
# an IEVADS.TXT stands in for ievads.txt: no result, in the batch and bare.
arc=$(mktemp -d -p "$base")
mkdir "$arc/d"
printf '3 5 2 4 8' >"$arc/d/IEVADS.TXT"
printf 48 >"$arc/d/izvads.txt"
status=0
(cd "$arc/d" && quiet_strace -P . -e inject=openat:error=EMFILE:when=3 "$gpsum" run -j2 . >/dev/null 2>"$base/err") || status=$?
expect "run: the listing for IEVADS.TXT fails with EMFILE" \
    [ "$status" = 1 -a "$(cat "$arc/d/izvads.txt")" = 48 -a "$(grep '^gpsum' "$base/err")" = "gpsum: .: ievads.txt: Too many open files
gpsum: WARNING: 1 input could not be read" ]
status=0
(cd "$arc/d" && quiet_strace -e inject=getdents64:error=ENOMEM "$gpsum" >/dev/null 2>&1) || status=$?
expect "bare run: the listing for IEVADS.TXT fails with ENOMEM" [ "$status" = 1 -a "$(cat "$arc/d/izvads.txt")" = 48 ]

# Closed standard streams never become an izvads.txt; a report that cannot
# be written is an error.
archive 2000 "3 5 2 4 8" 48
printf '3 5 0 1 2' >"$arc/480/ievads.txt"
status=0
(cd "$arc" && "$gpsum" run -j16 --json --files-from list >&-) 2>/dev/null || status=$?
expect "run --json with standard output closed: status 1" [ "$status" = 1 ]
expect "run --json >&-: no report in any izvads.txt" unchanged 48
status=0
(cd "$arc" && exec "$gpsum" run -j16 --files-from list 2>&-) || status=$?
expect "run with standard error closed: the stop's status" [ "$status" = 3 ]
expect "run 2>&-: no report in any izvads.txt" unchanged 48
for words in "check 1 2" "check --json 1 2" "run --json 1 2" "explain 1" "explain --json 1" --help --version \
    "check --help"; do
    status=0
    (cd "$arc" && exec "$gpsum" $words >/dev/full 2>"$base/err") || status=$?
    expect "$words >/dev/full: status 1 and a message" \
        [ "$status" = 1 -a "$(cat "$base/err")" = "gpsum: write error: No space left on device" ]
done
# A report flushed while a slow list keeps the batch waiting fails there.
for jobs in 1 4; do
    status=0
    (cd "$arc" && { echo 1; sleep 0.3; echo 2; } | "$gpsum" check -j "$jobs" --files-from - >/dev/full 2>"$base/err") || status=$?
    expect "check -j$jobs from a slow list into /dev/full: status 1 and the error" \
        [ "$status" = 1 -a "$(cat "$base/err")" = "gpsum: write error: No space left on device" ]
done
# A reader that leaves ends gpsum quietly, with the status a shell shows for
# a tool that a closed pipe ended (128 + SIGPIPE); the runs under way end
# as they would, and nothing more is started.
for words in "check -j4 --files-from list" "run -j16 --json --files-from list" "check -r ."; do
    (cd "$arc" && "$gpsum" $words 2>"$base/err" | head -n 2 >/dev/null)
    status=${PIPESTATUS[0]}
    expect "$words | head -2: status 141, no message" [ "$status" = 141 -a ! -s "$base/err" ]
done
expect "run | head -2: no izvads.txt torn" unchanged 48
# The same where the reader has gone before gpsum writes: a pipe whose read
# end is closed; a death by SIGPIPE is told as a shell tells it.
if command -v python3 >/dev/null; then
    closed_reader() {
        (cd "$arc" && python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
status = subprocess.run(sys.argv[1:], stdout=w).returncode
sys.exit(128 - status if status < 0 else status)' "$gpsum" "$@" 2>"$base/err")
    }
    for words in "check 1 2" "check --json 1 2" "run --json 1 2" "explain 1" "explain --json 1" --help --version; do
        status=0
        closed_reader $words || status=$?
        expect "$words into a closed pipe: status 141, no message" [ "$status" = 141 -a ! -s "$base/err" ]
    done
fi

# Links, FIFOs, sockets and devices in a folder are reasons: never followed,
# read, written or waited on.
victim="$base/victim"
hostile() {
    arc=$(mktemp -d -p "$base")
    mkdir "$arc/f"
    printf '3 5 2 4 8' >"$arc/f/ievads.txt"
    printf 'keep me' >"$victim"
}
hostile; ln -s "$victim" "$arc/f/izvads.txt"
status=0; (cd "$arc" && timeout 10 "$gpsum" run f >/dev/null 2>"$base/err") || status=$?
expect "run: izvads.txt -> a file outside: untouched" [ "$status" = 1 -a "$(cat "$victim")" = "keep me" ]
expect "run: the link is the reason" grep -qx 'gpsum: f: izvads.txt is a symbolic link' "$base/err"
# ievads.txt made a link to a regular file after the look at it, while its
# open is held back (until the trace shows the open begun): the open does
# not follow it, and the reason says what is there now.
hostile
printf '3 5 2 4 8' >"$base/linked-input"
ln -s "$base/linked-input" "$arc/f/new-link"
rm -f "$base/trace"
(cd "$arc/f" && ASAN_OPTIONS=detect_leaks=0 exec strace -qqq -f -o "$base/trace" -P ievads.txt -e trace=openat \
    -e inject=openat:delay_enter=3000000:when=1 "$gpsum" run -j1 . >/dev/null 2>"$base/err") &
tracer=$!
for _ in $(seq 600); do
    grep -q 'openat(' "$base/trace" 2>/dev/null && break
    sleep 0.05
done
mv -T "$arc/f/new-link" "$arc/f/ievads.txt"
status=0
wait "$tracer" || status=$?
expect "run: ievads.txt made a link during its open is a reason" [ "$status" = 1 -a "$(grep '^gpsum' "$base/err")" = "gpsum: .: ievads.txt is a symbolic link
gpsum: WARNING: 1 input could not be read" -a ! -e "$arc/f/izvads.txt" ]
hostile; printf 'SECRET%.0s' $(seq 100) >"$victim"; ln -s "$victim" "$arc/f/izvads.txt"
(cd "$arc" && timeout 10 "$gpsum" check f >"$base/out" 2>/dev/null; timeout 10 "$gpsum" check --json f >>"$base/out" 2>/dev/null)
expect "check shows nothing of a file a link names" [ "$(grep -c SECRET "$base/out")" = 0 ]
hostile; ln -s /proc/self/fd/1 "$arc/f/izvads.txt"
(cd "$arc" && timeout 10 "$gpsum" run --json f >"$base/out" 2>/dev/null)
keep_json run "$base/out"
expect "run --json: izvads.txt -> /proc/self/fd/1 writes nothing into the report" [ "$(head -c 1 "$base/out")" = "{" ]
# An input linked to the standard input would swallow a list read from it.
archive 3000 "3 5 2 4 8" 48
rm "$arc/7/ievads.txt" && ln -s /proc/self/fd/0 "$arc/7/ievads.txt"
(cd "$arc" && timeout 20 "$gpsum" check -j8 --files-from - <list >"$base/out" 2>/dev/null)
expect "ievads.txt -> /proc/self/fd/0 drops no folder of the list" [ "$(grep -c ': OK$' "$base/out")" = 2999 ]
expect "ievads.txt -> /proc/self/fd/0 is a reason" grep -qx '7: FAILED (ievads.txt is a symbolic link)' "$base/out"
# --follow-symlinks follows a link to a regular file only.
hostile; printf '48' >"$victim"; mv "$arc/f/ievads.txt" "$base/input"; ln -s "$base/input" "$arc/f/ievads.txt"
ln -s "$victim" "$arc/f/izvads.txt"
expect "check --follow-symlinks: a link to a regular file counts" \
    [ "$(cd "$arc" && timeout 10 "$gpsum" check --follow-symlinks f 2>/dev/null)" = "f: OK" ]
hostile; ln -s /dev/null "$arc/f/izvads.txt"
expect "check --follow-symlinks: a link to a device is a reason" \
    [ "$(cd "$arc" && timeout 10 "$gpsum" check --follow-symlinks f 2>/dev/null)" = 'f: FAILED (izvads.txt is a device, gives "48")' ]

# A FIFO in either place never blocks, in any mode, and none is opened
# for writing or read from; a socket is named for what it is.
hostile; rm "$arc/f/ievads.txt"; mkfifo "$arc/f/ievads.txt"
expect "run: FIFO input without a writer" [ "$(cd "$arc" && timeout 10 "$gpsum" run f 2>&1)" = "gpsum: f: ievads.txt is a FIFO
gpsum: WARNING: 1 input could not be read" ]
expect "run: a FIFO input gives no izvads.txt" [ ! -e "$arc/f/izvads.txt" ]
expect "explain: FIFO input" bash -c "cd '$arc' && timeout 10 '$gpsum' explain f | grep -q 'not opened (a FIFO)'"
hostile; rm "$arc/f/ievads.txt"; mkdir "$arc/f/ievads.txt"
expect "explain: a directory input is named so, as in the status" bash -c "cd '$arc' && '$gpsum' explain f | \
    grep -c -e '^ievads.txt: *not opened (Is a directory);' -e '^status: *1 (ievads.txt: Is a directory)\$' | grep -qx 2"
hostile; mkfifo "$arc/f/izvads.txt"
expect "run: FIFO output without a reader" [ "$(cd "$arc" && timeout 10 "$gpsum" run -j2 f 2>&1)" = "gpsum: f: izvads.txt is a FIFO
gpsum: WARNING: 1 result was not written" ]
(exec 3<>"$arc/f/izvads.txt"; printf 'theirs' >&3; cd "$arc" && timeout 10 "$gpsum" check f >"$base/out" 2>/dev/null; timeout 2 head -c 6 <&3 >"$base/left")
expect "check: a FIFO izvads.txt is a reason, its writer's data left" \
    [ "$(cat "$base/out")" = 'f: FAILED (izvads.txt is a FIFO, gives "48")' -a "$(cat "$base/left")" = theirs ]
hostile
python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$arc/f/izvads.txt"
expect "run: a socket izvads.txt" [ "$(cd "$arc" && timeout 10 "$gpsum" run f 2>&1)" = "gpsum: f: izvads.txt is a socket
gpsum: WARNING: 1 result was not written" ]
# One FIFO at the head of a long list holds up nothing.
archive 2000 "3 5 2 4 8" 48
rm "$arc/1/ievads.txt" && mkfifo "$arc/1/ievads.txt"
(cd "$arc" && timeout 20 "$gpsum" check -j8 --files-from list >"$base/out" 2>/dev/null)
expect "a FIFO first in a 2000-folder list" [ "$(grep -c ': OK$' "$base/out")" = 1999 ]

# With --follow-symlinks a link still cannot reach gpsum's own open files
# (/proc/self/fd/N, /dev/stdout): here descriptor 3 is the list being read,
# and 7 a file the caller passed down.
arc=$(mktemp -d -p "$base")
mkdir "$arc/a" "$arc/b"
printf '3 5 2 4 8' >"$arc/a/ievads.txt"
printf '3 5 2 4 8' >"$arc/b/ievads.txt"
ln -s /proc/self/fd/3 "$arc/a/izvads.txt"
{ echo a; yes b | head -n 3000; } >"$arc/list"
cp "$arc/list" "$base/list-before"
status=0
# Descriptors a test runner passed down are closed, so that 3 is the list.
(cd "$arc" && exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &&
    timeout 20 "$gpsum" run --follow-symlinks -j1 --json --files-from list >"$base/out" 2>/dev/null) || status=$?
keep_json run "$base/out"
printf 'keep me' >"$victim"
mkdir "$arc/c" && printf '3 5 2 4 8' >"$arc/c/ievads.txt" && ln -s /proc/self/fd/7 "$arc/c/izvads.txt"
(cd "$arc" && timeout 20 "$gpsum" run --follow-symlinks c 7>>"$victim" 2>/dev/null)
expect "run --follow-symlinks: a link to a descriptor passed down is refused" [ "$(cat "$victim")" = "keep me" ]
expect "run --follow-symlinks: a link to the list being read is refused, the list read whole" \
    [ "$status" = 1 -a "$(grep -c '^{"type":"folder",' "$base/out")" = 3001 -a "$(wc -l <"$base/out")" = 3002 ] && expect "the list is as it was" cmp -s "$arc/list" "$base/list-before"

# The signals go to the gpsum this script started, found from the pid it
# started (gpsum itself, or the timeout or unshare above it), never by a
# search of the host's processes, which would find another run's.
#   gpsum_below PID: that gpsum's pid, once it runs, within a minute.
gpsum_below() {
    local p
    for _ in $(seq 600); do
        p=$1
        while [ -n "$p" ] && [ "$(readlink "/proc/$p/exe" 2>/dev/null)" != "$gpsum" ]; do p=$(pgrep -P "$p" | head -n 1); done
        [ -n "$p" ] && echo "$p" && return 0
        sleep 0.1
    done
    return 1
}
# watching_with_hup_ignored PID: gpsum's watch of the signals has started
# (a second thread) and SIGHUP is ignored (bit 0 of SigIgn).
watching_with_hup_ignored() {
    local mask
    mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ "$(ls "/proc/$1/task" 2>/dev/null | wc -l)" -ge 2 ] && [ -n "$mask" ] && [ $((0x$mask & 1)) -ne 0 ]
}

# Signals: an ignored one stays ignored; a run blocked past a second does
# not hold the batch after a SIGTERM.  The SIGHUP is sent once gpsum shows
# it ignored, and the list goes on only after it: the whole list is then
# checked.
archive 2000 "3 5 2 4 8" 48
slow_list() {
    cat "$arc/list"
    for _ in $(seq 600); do
        [ -e "$arc/go-on" ] && break
        sleep 0.1
    done
    cat "$arc/list"
}
slow_list | (cd "$arc" && exec nohup "$gpsum" check -j8 --files-from - >"$base/out" 2>/dev/null) &
pid=$(gpsum_below $!)
for _ in $(seq 600); do
    watching_with_hup_ignored "$pid" && break
    sleep 0.1
done
kill -HUP "$pid" 2>/dev/null
touch "$arc/go-on"
status=0
wait "$pid" || status=$?
wait
expect "nohup: a SIGHUP does not end a batch on 8 threads" [ "$status" = 0 -a "$(grep -c ': OK$' "$base/out")" = 4000 ]
# The run waits for another holder of izvads.txt (as flock(1) holds it).
archive 1 "3 5 2 4 8" older
flock "$arc/1/izvads.txt" sleep 30 &
holder=$!
sleep 0.2
(cd "$arc" && exec "$gpsum" run -j2 1 >/dev/null 2>&1) &
runner=$!
sleep 0.5
start=$(date +%s)
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
expect "SIGTERM with a run blocked: the batch ends within seconds ($status)" [ "$status" = 143 -a $(( $(date +%s) - start )) -lt 10 ]
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
expect "the blocked run left izvads.txt as it was" unchanged older

# After a first SIGTERM every folder run has its report, whole, and the
# batch says it was interrupted: the summary record, and a line instead of
# the closing one.
archive 8000 "3 5 2 4 8" older
for jobs in 1 4; do
    (cd "$arc" && exec "$gpsum" run -j "$jobs" --json --files-from list >"$base/out" 2>"$base/err") &
    runner=$!
    sleep 0.15
    kill -TERM "$runner"
    status=0
    wait "$runner" || status=$?
    written=$(cd "$arc" && find . -mindepth 2 -name izvads.txt -print0 | xargs -0 grep -l -x 48 | wc -l)
    expect "SIGTERM at -j$jobs: one whole report for each of the $written folders run, then the summary" \
        [ "$status" = 143 -a "$(grep -c '^{"type":"folder",.*}$' "$base/out")" = "$written" \
        -a "$(wc -l <"$base/out")" = $((written + 1)) ]
    expect "SIGTERM at -j$jobs: the summary says so" \
        grep -q "^{\"type\":\"summary\",\"mode\":\"run\",\"folders\":$written,.*\"interrupted\":true}\$" "$base/out"
    expect "SIGTERM at -j$jobs: the line says so" \
        [ "$(cat "$base/err")" = "gpsum: interrupted after $written folders (0 FAILED)" ]
    for f in "$arc"/*/izvads.txt; do printf older >"$f"; done
done
# A --replace run waiting for another's temporary still ends on a signal.
arc=$(mktemp -d -p "$base")
mkdir "$arc/d"
printf '3 5 2 4 8' >"$arc/d/ievads.txt"
: >"$arc/d/.izvads.txt.gpsum-tmp"
flock "$arc/d/.izvads.txt.gpsum-tmp" sleep 30 &
holder=$!
sleep 0.2
(cd "$arc" && exec "$gpsum" run --replace -j1 d >/dev/null 2>&1) &
runner=$!
sleep 0.5
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
expect "run --replace waiting for a temporary's hold ends on SIGTERM ($status)" [ "$status" = 143 -a ! -e "$arc/d/izvads.txt" ]
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
# Two --replace batches on one folder: each run waits its turn; none fails,
# and each says so alone.
arc=$(mktemp -d -p "$base")
mkdir "$arc/d"
printf '3 5 2 4 8' >"$arc/d/ievads.txt"
yes d | head -n 2000 >"$arc/list"
(cd "$arc" && "$gpsum" run --replace -j1 --files-from list 2>"$base/err-a") &
(cd "$arc" && "$gpsum" run --replace -j8 --files-from list 2>"$base/err-b")
wait
all_written="gpsum: 2000 folders run: 2000 written, 0 stopped, 0 not written"
expect "two --replace batches on one folder: no run failed" \
    [ "$(cat "$base/err-a")" = "$all_written" -a "$(cat "$base/err-b")" = "$all_written" -a "$(cat "$arc/d/izvads.txt")" = 48 ]
# A FIFO input's writer is not let go by a check that refuses it.
hostile; rm "$arc/f/ievads.txt"; mkfifo "$arc/f/ievads.txt"
(printf '3 5 2 4 8' >"$arc/f/ievads.txt") &
writer=$!
(cd "$arc" && timeout 10 "$gpsum" check f >/dev/null 2>&1)
sleep 0.2
expect "check leaves a FIFO's writer waiting" kill -0 "$writer"
# Opened for both directions, the FIFO lets a writer still waiting go and
# never waits itself.
exec 3<>"$arc/f/ievads.txt"; exec 3<&-
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null

# A signal while the list keeps the batch waiting: the reports of the
# folders run are out, whole, and no folder is started after it; so too
# when gpsum is the first process of its PID namespace, which its own
# signals do not end.
arc=$(mktemp -d -p "$base")
mkdir "$arc/d1" "$arc/d2"
printf '3 5 2 4 8' >"$arc/d1/ievads.txt"
printf '3 5 2 4 8' >"$arc/d2/ievads.txt"
mkfifo "$arc/list"
namespaces=""
unshare --pid --fork true 2>/dev/null && namespaces="unshare --pid --fork"
for runner in "-j1" "-j4" ${namespaces:+"-j4 $namespaces"}; do
    jobs=${runner%% *}
    prefix=${runner#"$jobs"}
    rm -f "$arc"/d?/izvads.txt
    (cd "$arc" && exec timeout 20 $prefix "$gpsum" run --json "$jobs" --files-from list >"$base/out" 2>/dev/null) &
    waiter=$!
    exec 7<>"$arc/list"
    echo d1 >&7
    pid=$(gpsum_below "$waiter")
    # d1's report is out while the list keeps the batch waiting; d2 is
    # written only once gpsum has ended.
    for _ in $(seq 600); do
        grep -q '"folder":"d1"' "$base/out" && break
        sleep 0.05
    done
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    (trap '' PIPE; echo d2 >&7) 2>/dev/null
    exec 7>&-
    status=0
    wait "$waiter" || status=$?
    expect "SIGTERM while the list waits ($runner): d1 reported, d2 never started ($status)" \
        [ "$status" = 143 -a "$(grep -c '"folder":"d1"' "$base/out")" = 1 -a "$(wc -l <"$base/out")" = 2 -a ! -e "$arc/d2/izvads.txt" ]
    expect "SIGTERM while the list waits ($runner): the summary last, interrupted" \
        grep -q '^{"type":"summary","mode":"run","folders":1,.*"interrupted":true}$' <(tail -n 1 "$base/out")
done

# List entries: bounded, and a NUL in a line is reported whole.
status=0
head -c 50000000 /dev/zero | /usr/bin/time -f '%M' -o "$base/rss" "$gpsum" check --files-from - >/dev/null 2>"$base/err" || status=$?
expect "a 50 MB list entry: one reason, status 1" \
    [ "$status" = 1 -a "$(head -n 1 "$base/err")" = "gpsum: -: entry 1 is longer than 4096 bytes" ]
expect "a 50 MB list entry in flat memory" [ "$(tail -n 1 "$base/rss")" -lt 20000 ]
archive 2 "3 5 2 4 8" 48
status=0
(cd "$arc" && printf '1\n2\0x\n2\n' | "$gpsum" check --files-from - >"$base/out" 2>"$base/err") || status=$?
expect "a NUL in a line: the entry, whole, as an error" \
    [ "$status" = 1 -a "$(head -n 1 "$base/err")" = 'gpsum: -: entry 2 holds a NUL byte: "2\x00x"' -a "$(cat "$base/out")" = $'1: OK\n2: OK' ]

# Names with control characters are escaped in text reports.
arc=$(mktemp -d -p "$base")
esc=$'a\033[2Jb\rc'
mkdir "$arc/$esc"
printf '3 5 2 4 8' >"$arc/$esc/ievads.txt"
expect "check escapes ESC and CR in a name" [ "$(cd "$arc" && "$gpsum" check "$esc" 2>/dev/null)" = '\a\x1B[2Jb\rc: FAILED (no izvads.txt, gives "48")' ]
# An ambiguous output is named so.
printf 48 >"$arc/$esc/IZVADS.TXT"; printf 48 >"$arc/$esc/Izvads.txt"
expect "check: an ambiguous izvads.txt" bash -c "cd '$arc' && '$gpsum' check \"\$1\" 2>/dev/null | grep -q 'FAILED (izvads.txt is ambiguous: '" _ "$esc"

# Concurrent runs and checks on one folder each see a whole izvads.txt.
arc=$(mktemp -d -p "$base")
mkdir "$arc/f"
torn=0
for round in $(seq 100); do
    printf '3 5 2 4 8' >"$arc/f/ievads.txt"
    ("$gpsum" run "$arc/f" >/dev/null 2>&1) &
    a=$!
    printf '2 3 1.1 1.2100000001' >"$arc/f/ievads.tmp" && mv "$arc/f/ievads.tmp" "$arc/f/ievads.txt"
    ("$gpsum" run "$arc/f" >/dev/null 2>&1) &
    b=$!
    wait "$a" "$b"
    case "$(cat "$arc/f/izvads.txt")" in 48 | 1.331001) ;; *) torn=$((torn + 1)) ;; esac
done
expect "two runs on one folder, 100 rounds: no torn izvads.txt ($torn)" [ "$torn" = 0 ]
printf '3 5 2 4 8' >"$arc/f/ievads.txt"
falsely=0
for round in $(seq 50); do
    ("$gpsum" run "$arc/f" >/dev/null 2>&1) &
    "$gpsum" check "$arc/f" 2>/dev/null | grep -q 'has ""' && falsely=$((falsely + 1))
    wait
done
expect "a check during a run never finds an empty file ($falsely)" [ "$falsely" = 0 ]
# A created izvads.txt gets its name only once its writer holds it: with
# the run's lock a second late, a check started as soon as the name is
# there waits for the close and finds the result.
for replace in "" --replace; do
    rm -f "$arc/f/izvads.txt"
    (quiet_strace -e inject=flock:delay_enter=1000000:when=1 "$gpsum" run $replace "$arc/f" >/dev/null 2>&1) &
    a=$!
    for i in $(seq 400); do [ -e "$arc/f/izvads.txt" ] && break; sleep 0.05; done
    found=$("$gpsum" check "$arc/f" 2>/dev/null)
    wait "$a"
    expect "run${replace:+ $replace}: a check while a created izvads.txt waits for its lock ($found)" [ "$found" = "$arc/f: OK" ]
done

# run --replace: the old bytes or the new, with the old file's mode.
arc=$(mktemp -d -p "$base")
mkdir "$arc/f" "$arc/r" "$arc/t"
for d in f r t; do printf '3 5 2 4 8' >"$arc/$d/ievads.txt"; done
printf old >"$arc/f/izvads.txt"; chmod 640 "$arc/f/izvads.txt"; ln "$arc/f/izvads.txt" "$arc/hard"
printf old >"$arc/r/izvads.txt"; chmod 444 "$arc/r/izvads.txt"
ln -s "$arc/none" "$arc/t/.izvads.txt.gpsum-tmp"
status=0
(cd "$arc" && "$gpsum" run --replace f r t >/dev/null 2>"$base/err") || status=$?
expect "run --replace: the new bytes, the mode kept, the hard link split" \
    [ "$(cat "$arc/f/izvads.txt")" = 48 -a "$(stat -c %a "$arc/f/izvads.txt")" = 640 -a "$(cat "$arc/hard")" = old ]
expect "run --replace: a read-only izvads.txt is not written" [ "$status" = 1 -a "$(cat "$arc/r/izvads.txt")" = old ]
expect "run --replace: a stray temporary is removed, the result made" \
    [ "$(cat "$arc/t/izvads.txt")" = 48 -a ! -e "$arc/t/.izvads.txt.gpsum-tmp" -a ! -L "$arc/t/.izvads.txt.gpsum-tmp" -a ! -e "$arc/none" ]
if [ "$(id -u)" = 0 ]; then
    # As root the owner is kept, and after it the set-ID bits; a stray
    # device where the temporary goes is removed, never opened.
    printf old >"$arc/f/izvads.txt"
    chown 65534:65534 "$arc/f/izvads.txt"
    chmod 6755 "$arc/f/izvads.txt"
    mknod "$arc/f/.izvads.txt.gpsum-tmp" c 1 3
    (cd "$arc" && ASAN_OPTIONS=detect_leaks=0 strace -qqq -f -o "$base/trace" -e trace=openat "$gpsum" run --replace f >/dev/null 2>&1)
    expect "run --replace as root: owner and set-ID bits kept" \
        [ "$(stat -c '%u:%g %a' "$arc/f/izvads.txt")" = "65534:65534 6755" -a "$(cat "$arc/f/izvads.txt")" = 48 ]
    expect "run --replace: a device at the temporary's name is not opened" \
        [ "$(grep -c 'gpsum-tmp", O_WRONLY|O_NOCTTY|O_NONBLOCK' "$base/trace")" = 0 ]
fi
printf old >"$arc/f/izvads.txt"
(cd "$arc" && quiet_strace -P "$arc/f/.izvads.txt.gpsum-tmp" -e inject=write:error=ENOSPC "$gpsum" run --replace f >/dev/null 2>&1)
expect "run --replace on a full disk: the old bytes stay, no temporary" \
    [ "$(cat "$arc/f/izvads.txt")" = old -a ! -e "$arc/f/.izvads.txt.gpsum-tmp" ]

# An izvads.txt of 3 GiB and of 5 GiB (sparse): its size in full, where a
# 32-bit position would wrap.
mkdir -p "$arc/huge"
printf '3 5 2 4 8' >"$arc/huge/ievads.txt"
for size in 3221225472 5368709120; do
    printf 48 >"$arc/huge/izvads.txt"
    truncate -s "$size" "$arc/huge/izvads.txt"
    expect "check: an izvads.txt of $size bytes" \
        bash -c "cd '$arc' && '$gpsum' check --json huge 2>/dev/null | grep -q '\"found_size\":$size,' &&
                 '$gpsum' check huge 2>/dev/null | grep -q '\"\\.\\.\\. ($size bytes), gives \"48\")\$'"
done
rm -rf "$arc/huge"

[ "$failures" -eq 0 ]
