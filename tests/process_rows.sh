#!/usr/bin/env bash
# gpsum as a Linux process: standard input closed, a folder list that is a
# directory, no SIGFPE handler to be had, SIGFPE from outside, and the
# number of threads a batch starts.  No run may take more than a minute.
#   process_rows.sh path-to-gpsum SOFTFLOAT
# SOFTFLOAT is 1 when gpsum computes with its own software arithmetic, which
# installs no SIGFPE handler.
set -uo pipefail
gpsum=$(realpath "$1")
softfloat=${2:-0}
base=$(mktemp -d)
chmod 755 "$base"
trap 'rm -rf "$base"' EXIT
failures=0
# Runs killed by SIGFPE here leave no core file behind.
ulimit -c 0

ok() { echo "ok   $1"; }
fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

# fresh NAME INPUT: a new directory holding the file NAME with INPUT.
fresh() {
    dir=$(mktemp -d -p "$base")
    chmod 755 "$dir"
    printf '%s' "$2" >"$dir/$1"
}

# run COMMAND...: the command (gpsum, alone or under a tracer) in $dir;
# its status, standard output and standard error into status, out and err.
run() {
    status=0
    (cd "$dir" && exec timeout 60 "$@" >"$base/out" 2>"$base/err") || status=$?
    out=$(cat "$base/out"; printf x) && out=${out%x}
    err=$(cat "$base/err"; printf x) && err=${err%x}
}

# Standard input closed: the first file gpsum opens gets descriptor 0, which
# is a file like any other.  Only IEVADS.TXT is there, so the result goes
# to a new izvads.txt in lower case.
for mode in "" run; do
    name="stdin closed, IEVADS.TXT only${mode:+, gpsum $mode}"
    fresh IEVADS.TXT "3 5 2 4 8"
    status=0
    (cd "$dir" && exec timeout 60 "$gpsum" $mode <&- >"$base/out" 2>"$base/err") || status=$?
    files=$(LC_ALL=C ls "$dir" | tr '\n' ' ')
    got=$(cat "$dir/izvads.txt" 2>/dev/null)
    if [ "$status" = 0 ] && [ "$files" = "IEVADS.TXT izvads.txt " ] && [ "$got" = 48 ] &&
        [ ! -s "$base/out" ] && [ ! -s "$base/err" ]; then
        ok "$name"
    else
        fail "$name: status $status, files '$files', izvads.txt '$got'"
    fi
done

# A folder list that is a directory: it opens, and its first read fails.
# No folder is run, not even the current one, though both hold an input.
# The closing line says why the status is 1 though no folder failed.
for row in "run|run" "check|checked"; do
    mode=${row%|*}
    fresh ievads.txt "3 5 2 4 8"
    mkdir "$dir/list"
    printf '3 5 2 4 8' >"$dir/list/ievads.txt"
    run "$gpsum" "$mode" --files-from list
    made=$(find "$dir" -name izvads.txt | wc -l)
    case $mode in
    run) counts="0 written, 0 stopped, 0 not written" ;;
    check) counts="0 OK, 0 FAILED" ;;
    esac
    want="gpsum: list: Is a directory
gpsum: 0 folders ${row#*|}: $counts; the list could not be read
"
    if [ "$status" = 1 ] && [ "$out" = "" ] && [ "$err" = "$want" ] && [ "$made" = 0 ]; then
        ok "$mode --files-from a directory"
    else
        fail "$mode --files-from a directory: status $status, stderr '$err', $made izvads.txt made"
    fi
done

# No SIGFPE handler: the rt_sigaction that installs it fails.  Its place
# among the process's rt_sigaction calls is found in a trace first, so that
# a call added before it moves no row here.  The trace is of a run in a
# folder of its own.
handler_call() {
    fresh ievads.txt "3 5 2 4 8"
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -o "$base/trace" -e trace=rt_sigaction \
        "$gpsum" "$@" >/dev/null 2>&1)
    # The sanitizer's own handler is on the alternate stack; gpsum's is not.
    grep '^rt_sigaction(' "$base/trace" | grep -n '' | grep -v 'SA_ONSTACK' |
        grep -m 1 -E '^[0-9]+:rt_sigaction\(SIGFPE, \{sa_handler=0x' | cut -d: -f1
}
for mode in "" run check explain; do
    name="SIGFPE handler not installed${mode:+, gpsum $mode}"
    handler_call $mode >"$base/when"
    when=$(cat "$base/when")
    fresh ievads.txt "3 5 2 4 8"
    printf 'older' >"$dir/izvads.txt"
    if [ "$softfloat" = 1 ]; then
        # The software arithmetic reports its faults itself: no handler.
        if [ -z "$when" ]; then ok "$name: none installed (software arithmetic)"; else fail "$name: a handler"; fi
        continue
    fi
    if [ -z "$when" ]; then
        fail "$name: no SIGFPE handler installed"
        continue
    fi
    run env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e inject=rt_sigaction:error=EINVAL:when="$when" \
        "$gpsum" $mode
    kept=$(cat "$dir/izvads.txt")
    if [ "$status" = 1 ] && [ "$out" = "" ] && [ "$kept" = older ] &&
        [ "$err" = $'gpsum: cannot install the floating-point fault handler\n' ]; then
        ok "$name"
    else
        fail "$name: status $status, stdout '$out', stderr '$err', izvads.txt '$kept'"
    fi
done

# bounded_wait PID: waits at most a minute for the background job PID, then
# kills it; its status into $status.
bounded_wait() {
    local tries=0
    while kill -0 "$1" 2>/dev/null && [ "$tries" -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "$1" 2>/dev/null
    status=0
    wait "$1" || status=$?
}

# slow_batch ARGS...: gpsum check ARGS over a list that a FIFO feeds: one
# folder, and then nothing until the writer is told to stop, so that the
# batch is surely still running.  Sets runner and writer.
slow_batch() {
    fresh ievads.txt "3 5 2 4 8"
    printf '48' >"$dir/izvads.txt"
    mkfifo "$base/fifo"
    (
        printf '%s\n' "$dir"
        # Held open until killed: the list does not end.
        exec sleep 300
    ) >"$base/fifo" &
    writer=$!
    (cd "$dir" && exec "$gpsum" check "$@" --files-from "$base/fifo" >"$base/out" 2>"$base/err") &
    runner=$!
}

# wait_for_threads N: until the runner has N threads, for a minute at most.
wait_for_threads() {
    local tries=0
    threads=0
    while [ "$tries" -lt 600 ]; do
        threads=$(ls "/proc/$runner/task" 2>/dev/null | wc -l)
        [ "$threads" -ge "$1" ] && return 0
        sleep 0.1
        tries=$((tries + 1))
    done
    return 1
}

end_writer() {
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    rm -f "$base/fifo"
}

# catches_fpe: whether the runner has a handler for SIGFPE (bit 8 of the
# mask SigCgt).
catches_fpe() {
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$runner/status" 2>/dev/null)
    [ -n "$mask" ] && [ $((0x$mask & 0x80)) -ne 0 ]
}

# Two SIGFPE from outside a running batch: with the x87 unit, the handler
# finds no fault of the unit behind the first and gives the signal back its
# default action, which the second takes; the software arithmetic has no
# handler and the first takes it.  Either way the process dies of SIGFPE.
# The second is sent only once the first has been taken (the handler gone,
# or the process), lest the two merge into one pending signal.
# Four workers, the watcher and the main thread: all started.
# The shell's own note of the signal stays out of the test's output.
exec 3>&2 2>/dev/null
slow_batch -j 4
wait_for_threads 6 || echo "note: $threads threads only" >&3
kill -FPE "$runner"
for tries in $(seq 600); do
    catches_fpe || break
    sleep 0.1
done
sleep 0.2
kill -FPE "$runner"
bounded_wait "$runner"
end_writer
exec 2>&3 3>&-
if [ "$status" = 136 ] && [ ! -s "$base/err" ]; then
    ok "two SIGFPE from outside end a batch"
else
    fail "two SIGFPE from outside end a batch: status $status, stderr '$(cat "$base/err")'"
fi

# The default number of jobs: gpsum check over a list of folders, each
# slow enough that every worker is asked for, starts one thread for each
# worker (none for a single job, which the main thread takes) and one for
# the watcher of the interrupting signals.  The workers are the processors
# the affinity allows, as nproc counts them: a run pinned to two processors
# starts two.  A low limit on open files (gpsum raises its own to the hard
# one) allows fewer: three for each run beyond sixteen.  A worker starts
# only when work waits for one, so a list of one folder starts one.
#   clones [-jN] [-nCOUNT] [PREFIX...]: the threads started, with -jN if
#   given, over COUNT folders (one by default).
slow_input=$base/slow_input
awk 'BEGIN { printf "1000000 5"; for (i = 0; i < 1000000; i++) printf " 1"; }' >"$slow_input"
clones() {
    local jobs=() count=1
    case "${1-}" in -j*) jobs=("$1") && shift ;; esac
    case "${1-}" in -n*) count=${1#-n} && shift ;; esac
    dir=$(mktemp -d -p "$base")
    chmod 755 "$dir"
    : >"$base/list"
    for ((i = 0; i < count; i++)); do
        mkdir "$dir/$i"
        ln "$slow_input" "$dir/$i/ievads.txt"
        printf '%s\n' "$dir/$i" >>"$base/list"
    done
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 "$@" strace -f -c -o "$base/summary" \
        -e trace=clone,clone3 "$gpsum" check "${jobs[@]}" --files-from "$base/list" >/dev/null 2>&1)
    # Calls less errors: a clone3 the kernel refuses is made again as clone.
    awk '$NF == "clone" || $NF == "clone3" { n += $4 - (NF == 6 ? $5 : 0) } END { print n + 0 }' "$base/summary"
}
hard=$(ulimit -Hn)
threads_for() {
    local jobs=$1
    if [ "$hard" != unlimited ]; then
        local room=$(((hard > 16 ? hard - 16 : 0) / 3))
        [ "$room" -lt 1 ] && room=1
        [ "$room" -lt "$jobs" ] && jobs=$room
    fi
    if [ "$jobs" -le 1 ]; then echo 1; else echo $((jobs + 1)); fi
}
online=$(getconf _NPROCESSORS_ONLN)
allowed=$(nproc)
many=$(($(nproc) * 4))
free=$(clones -n$many)
if [ "$allowed" -ge 3 ]; then
    # The first two processors this script may run on.
    two=$(taskset -c -p $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r lo hi; do seq "$lo" "${hi:-$lo}"; done |
        head -n 2 | paste -sd,)
    pinned=$(clones -n$many taskset -c "$two")
    pinned_allowed=2
else
    pinned=$free
    pinned_allowed=$allowed
fi
if [ "$free" = "$(threads_for "$allowed")" ] && [ "$pinned" = "$(threads_for "$pinned_allowed")" ]; then
    ok "default jobs: one worker per processor ($free threads started, $pinned on two processors)"
else
    fail "default jobs: $free threads started, $pinned on two processors ($online online, $allowed allowed)"
fi
# One job asked for, on any number of processors: the main thread takes
# it, and the watcher is the one thread started.
single=$(clones -j1 -n4)
if [ "$single" = 1 ]; then ok "-j1 starts no worker (the watcher only)"; else fail "-j1 starts $single threads"; fi
one=$(clones)
if [ "$one" = 2 ]; then ok "a list of one folder starts one worker"; else fail "a list of one folder starts $one threads"; fi

# The bare run's system calls are a contract: on "3 5 2 4 8" their number
# with izvads.txt absent and present is the one recorded for the build
# (strace -c, which does not count execve; on i686 the last table, of the
# 32-bit calls, is the one).  Absent, the name is looked for in the
# listing and the file is made; present, it is opened and truncated.  A
# sanitized build makes its own, and is left out.
if ! grep -qa __asan_init "$gpsum"; then
    case "$(od -An -tx1 -j4 -N1 "$gpsum" | tr -d ' '),$softfloat" in
    02,0) calls=(36 34) ;;  # x86-64, the x87 unit
    02,1) calls=(33 31) ;;  # x86-64, the software arithmetic: no SIGFPE handler
    01,0) calls=(34 32) ;;  # i686
    *) calls=() ;;
    esac
    if [ "${#calls[@]}" = 2 ]; then
        counted=()
        for present in no yes; do
            fresh ievads.txt "3 5 2 4 8"
            [ $present = yes ] && printf 'older' >"$dir/izvads.txt"
            (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -f -c -o "$base/summary" "$gpsum" >/dev/null 2>&1)
            counted+=("$(awk '$NF == "total" { n = $4 } END { print n }' "$base/summary")")
        done
        if [ "${counted[0]}" = "${calls[0]}" ] && [ "${counted[1]}" = "${calls[1]}" ]; then
            ok "the bare run makes ${calls[0]} system calls with izvads.txt absent, ${calls[1]} present"
        else
            fail "the bare run makes ${counted[0]} system calls with izvads.txt absent, ${counted[1]} present (recorded: ${calls[0]} and ${calls[1]})"
        fi
    fi
fi

# A batch folder's calls on files and descriptors, as the difference
# between a list of three folders and one of two (-j1; what the batch does
# once cancels out): the folder's descriptor and its close; the look, open,
# fstat, read and close of ievads.txt; for run the look, open, fstat,
# lock, truncation, write and close of izvads.txt (14), for check the
# look, open, fstat, lock, read and close (13).  The read that would find
# the end of a short file is not made.  A sanitized build makes its own.
if ! grep -qa __asan_init "$gpsum"; then
    dir=$(mktemp -d -p "$base")
    for i in 1 2 3; do
        mkdir "$dir/f$i"
        printf '3 5 2 4 8' >"$dir/f$i/ievads.txt"
        printf '48' >"$dir/f$i/izvads.txt"
    done
    printf 'f1\nf2\n' >"$dir/two"
    printf 'f1\nf2\nf3\n' >"$dir/three"
    for row in "run|14" "check|13"; do
        mode=${row%|*}
        counted=()
        for list in two three; do
            (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -f -c -o "$base/summary" -e trace=%file,%desc \
                "$gpsum" "$mode" -j1 --files-from "$list" >/dev/null 2>&1)
            counted+=("$(awk '$NF == "total" { n = $4 } END { print n }' "$base/summary")")
        done
        per_folder=$((counted[1] - counted[0]))
        if [ "$per_folder" = "${row#*|}" ]; then
            ok "$mode makes $per_folder calls on files for each folder"
        else
            fail "$mode makes $per_folder calls on files for each folder (recorded: ${row#*|})"
        fi
    done
fi

# A folder's names are looked up once: a folder with IEVADS.TXT and
# IZVADS.TXT is listed once by every mode (a listing ends in the one
# getdents64 that returns 0).
for mode in "" run check explain; do
    fresh IEVADS.TXT "3 5 2 4 8"
    printf '48' >"$dir/IZVADS.TXT"
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -f -o "$base/trace" -e trace=getdents64 \
        "$gpsum" $mode >/dev/null 2>&1)
    listings=$(grep -c '= 0$' "$base/trace")
    if [ "$listings" = 1 ]; then
        ok "${mode:-the bare run} lists a folder of upper-case names once"
    else
        fail "${mode:-the bare run} lists a folder of upper-case names $listings times"
    fi
done

# A walk (-r) reads each directory of the tree once, and that read is the
# listing the case lookup of each batch folder uses: one getdents64 that
# returns 0 for each directory, links not followed.
dir=$(mktemp -d -p "$base")
mkdir -p "$dir/t/UP/sub" "$dir/t/lost" "$dir/t/plain/empty" "$dir/t/lower"
printf '3 5 2 4 8' >"$dir/t/UP/IEVADS.TXT"
printf '48' >"$dir/t/UP/IZVADS.TXT"
printf '3 5 2 4 8' >"$dir/t/UP/sub/Ievads.txt"
printf '48' >"$dir/t/lost/izvads.txt"
printf '3 5 2 4 8' >"$dir/t/lower/ievads.txt"
ln -s ../UP "$dir/t/plain/link"
for jobs in 1 4; do
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -f -o "$base/trace" -e trace=getdents64 \
        "$gpsum" check -j$jobs -r t >/dev/null 2>&1)
    listings=$(grep -c '= 0$' "$base/trace")
    directories=$(find "$dir/t" -type d | wc -l)
    if [ "$listings" = "$directories" ]; then
        ok "check -r -j$jobs reads each of $directories directories once"
    else
        fail "check -r -j$jobs: $listings listings of $directories directories"
    fi
done

[ "$failures" -eq 0 ]
