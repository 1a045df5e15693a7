#!/usr/bin/env bash
# Installs what the tests need, then builds gpsum in every configuration we
# ship and runs all the tests in each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/needs.sh"
# Cross compilers for the Arm, s390x (big-endian), RISC-V and 32-bit x86
# builds (not g++-multilib, which conflicts with them) and qemu-user to run
# the first three.
# valgrind for the memory check, strace, time and util-linux for the fault
# injection, groff for the manual page, libFuzzer from libclang-rt-14-dev,
# GNU parallel for the README's recipe.
gpsum_need_packages cmake g++ clang ninja-build googletest parallel \
    g++-aarch64-linux-gnu g++-i686-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu qemu-user \
    valgrind strace time util-linux groff-base gzip libclang-rt-14-dev \
    g++-mingw-w64-x86-64-posix wine wine64

jobs=$(nproc)
failed=()
# Every configuration leaves out the tests labelled slow (ctest -L slow runs
# them); those without optimisation, or under an emulator, also leave out the
# heavy differential tests, which the optimised native builds run.
configure_and_test() {
    local name=$1 exclude=$2
    shift 2
    local dir="$top/build/test-$name"
    echo "== $name"
    if cmake -S "$top" -B "$dir" -G Ninja -DGPSUM_WERROR=ON "$@" >"$dir.log" 2>&1 &&
        cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1; then
        (cd "$dir" && ctest --output-on-failure -j "$jobs" -LE "$exclude") || failed+=("$name")
    else
        cat "$dir.log"
        failed+=("$name (build)")
    fi
}

mkdir -p "$top/build"
configure_and_test gcc-O2 slow -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
configure_and_test clang-O2 slow -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
configure_and_test gcc-O0 "slow|differential" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug
configure_and_test clang-O0 "slow|differential" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
configure_and_test soft-gcc-O2 slow -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DGPSUM_SOFTFLOAT=ON
configure_and_test soft-clang-O0 "slow|differential" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DGPSUM_SOFTFLOAT=ON
configure_and_test aarch64 "slow|differential" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release
configure_and_test s390x "slow|differential" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/s390x-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release
configure_and_test riscv64 "slow|differential" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/riscv64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release
configure_and_test i686 "slow|differential" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/i686-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release
# gpsum.exe for Windows x64, its tests under wine in a fresh, headless prefix.
export WINEPREFIX="$top/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
configure_and_test windows "slow|differential" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release
# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite, and
# the fuzz targets for a bounded time each.
configure_and_test sanitize-fuzz "slow|differential" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGPSUM_FUZZ=ON

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations passed"
