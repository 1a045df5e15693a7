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
fresh "3 5 0 1 2"
run perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGFPE)) or die; exec @ARGV or die'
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

[ "$failures" -eq 0 ]
