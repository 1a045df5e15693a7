#!/usr/bin/env bash
# Installs what the tests need, then builds gpsum in every configuration we
# ship and runs all the tests in each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/needs.sh"
gpsum_need_packages cmake g++ clang ninja-build googletest

jobs=$(nproc)
failed=()
configure_and_test() {
    local name=$1
    shift
    local dir="$top/build/test-$name"
    echo "== $name"
    if cmake -S "$top" -B "$dir" -G Ninja -DGPSUM_WERROR=ON "$@" >"$dir.log" 2>&1 &&
        cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1; then
        (cd "$dir" && ctest --output-on-failure -j "$jobs") || failed+=("$name")
    else
        cat "$dir.log"
        failed+=("$name (build)")
    fi
}

mkdir -p "$top/build"
configure_and_test gcc-O2 -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
configure_and_test clang-O2 -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
configure_and_test gcc-O0 -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug
configure_and_test clang-O0 -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations passed"
