# Sourced by the benchmarks: the release builds of gpsum, in build/bench-x87
# (the x87 unit) and build/bench-soft (the software arithmetic), with the
# programs of bench/ beside them; top is the source tree.
#   bench_release_build [target...]
# configures the x87 build and brings the targets up to date (all of them
# by default), and sets build and gpsum;
#   bench_release_build_of x87|soft
# does the same for either build, all targets;
#   bench_inputs DIR
# makes DIR/small ("3 5 2 4 8") and DIR/large (32,767 members of 20 digits).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_release_build_of() {
    local backend=$1 soft=OFF
    shift
    [ "$backend" = soft ] && soft=ON
    build="$top/build/bench-$backend"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGPSUM_BENCH=ON \
        -DGPSUM_SOFTFLOAT=$soft >/dev/null
    if [ $# -gt 0 ]; then
        cmake --build "$build" --target "$@" >/dev/null
    else
        cmake --build "$build" >/dev/null
    fi
    gpsum="$build/gpsum"
}
bench_release_build() { bench_release_build_of x87 "$@"; }
bench_inputs() {
    mkdir -p "$1/small" "$1/large"
    printf '3 5 2 4 8' >"$1/small/ievads.txt"
    python3 - "$1/large/ievads.txt" <<'PY'
import random, sys
random.seed(7)
members = [str(random.randrange(10**19, 10**20)) for _ in range(32767)]
open(sys.argv[1], "w").write("32767 32767\n" + "\n".join(members) + "\n")
PY
}
