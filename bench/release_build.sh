# Sourced by the benchmarks: the release build of the x87 gpsum, in
# build/bench-x87 with the programs of bench/ beside it.
#   bench_release_build [target...]
# configures it and brings the targets up to date (all of them by default),
# and sets build and gpsum; top is the source tree.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_release_build() {
    build="$top/build/bench-x87"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    if [ $# -gt 0 ]; then
        cmake --build "$build" --target "$@" >/dev/null
    else
        cmake --build "$build" >/dev/null
    fi
    gpsum="$build/gpsum"
}
