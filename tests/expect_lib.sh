# The harness the shell tests of gpsum share, sourced after they set gpsum,
# emulator (an array, empty for a native build) and base (their folder):
# run gpsum there, hold what it gave against what is wanted, count what
# failed.
failures=0
kept=0

ok() { echo "ok   $1"; }
fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

# run ARGS...: gpsum in $base; status, out and err.
run() {
    status=0
    (cd "$base" && exec timeout 60 "${emulator[@]}" "$gpsum" "$@" >"$base/.out" 2>"$base/.err") || status=$?
    out=$(cat "$base/.out"; printf x) && out=${out%x}
    err=$(cat "$base/.err"; printf x) && err=${err%x}
}

# expect NAME STATUS OUT ERR: the last run gave exactly these.
expect() {
    if [ "$status" = "$2" ] && [ "$out" = "$3" ] && [ "$err" = "$4" ]; then
        ok "$1"
    else
        fail "$1: status $status (want $2)"
        diff <(printf '%s' "$3") <(printf '%s' "$out") | sed 's/^/    out /'
        diff <(printf '%s' "$4") <(printf '%s' "$err") | sed 's/^/    err /'
    fi
}

# keep_json KIND: the last report, JSON lines, kept for the schema test
# when GPSUM_JSON_LINES is set; KIND starts with the mode (check-archive).
keep_json() {
    if [ -n "${GPSUM_JSON_LINES-}" ]; then
        kept=$((kept + 1))
        printf '%s' "$out" >"$GPSUM_JSON_LINES/$1-$$-$kept.jsonl"
    fi
}
