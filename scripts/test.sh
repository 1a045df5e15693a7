#!/usr/bin/env bash
# Installs what the tests need, then builds gpsum in every configuration we
# ship and runs all the tests in each.
#   test.sh           all of it
#   test.sh --list    only the names of the configurations, in their order
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/needs.sh"

# The configurations are the configure presets of CMakePresets.json that are
# not hidden, in the file's order, each with a build and a test preset of the
# same name; a helper preset is hidden ("base"), and a test preset of no
# configure preset of its own ("quick", the fast tests of gcc-O2) is not one.
# sanitize-fuzz goes last wherever it stands in the file.
configurations() {
    local names
    names=$(cd "$top" && cmake --list-presets=configure | sed -n 's/^  "\([^"]*\)".*/\1/p')
    [ -n "$names" ] || { echo "no configure presets in $top/CMakePresets.json" >&2; return 1; }
    grep -vx sanitize-fuzz <<<"$names" || true
    grep -x sanitize-fuzz <<<"$names" || true
}
if [ "${1-}" = "--list" ]; then
    gpsum_need_packages cmake
    configurations
    exit 0
fi

# Cross compilers for the Arm, s390x (big-endian), RISC-V and 32-bit x86
# builds (not g++-multilib, which conflicts with them) and qemu-user to run
# the first three.
# valgrind for the memory check, strace, time and util-linux for the fault
# injection, groff for the manual page, libFuzzer from libclang-rt-14-dev,
# GNU parallel for the README's recipe, lintian for the package test,
# clang-format for scripts/format_check.sh, python3-jsonschema to hold the
# JSON lines against the schemas, zsh, fish and bash-completion for the
# completion tests, libarchive and the static libraries of its readers for
# archives (unzip for bench/archive.sh, zstd and 7zip to make a tar.zst
# and a 7z in the archive test), pkg-config for the library's consumer test,
# dpkg-dev for the dependencies of its package, python3-dev and
# python3-pytest for the Python module and its tests.
gpsum_need_packages cmake g++ clang ninja-build googletest parallel lintian zsh fish bash-completion pkg-config dpkg-dev \
    g++-aarch64-linux-gnu g++-i686-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu qemu-user \
    valgrind strace time util-linux groff-base gzip libclang-rt-14-dev \
    g++-mingw-w64-x86-64-posix wine wine64 clang-format python3-jsonschema \
    libarchive-dev nettle-dev liblzma-dev libzstd-dev liblz4-dev libbz2-dev zlib1g-dev unzip zstd 7zip \
    python3-dev python3-pytest
# The same libraries of the 32-bit x86 architecture, through Debian
# multiarch, for the i686 build's archives; where they cannot be installed
# that build reads none.  Not arm64's: they bring its libc6, whose
# /lib/aarch64-linux-gnu/libc.so.6 the cross sysroot's loader under qemu
# takes before its own, and every test program then hangs in fork.
gpsum_need_foreign_packages i386 \
    libarchive-dev nettle-dev liblzma-dev libzstd-dev liblz4-dev libbz2-dev zlib1g-dev

# Debian's emscripten for the wasm configuration (gpsum.js under node and
# the page): where it cannot be installed that configuration is skipped,
# not failed.  chromium, its driver and python3-selenium for the page's
# browser test, which is skipped without them.
wasm_tools=yes
gpsum_need_packages emscripten || wasm_tools=no
gpsum_need_packages chromium chromium-driver python3-selenium ||
    echo "chromium could not be installed: the page's browser test is skipped"

jobs=$(nproc)
failed=()
# Each configuration is a preset of CMakePresets.json: configured in
# build/test-NAME, built, and tested with its test preset, which leaves out
# the tests labelled slow (registered only with -DGPSUM_SLOW_TESTS=ON) and,
# for the builds without optimisation or under an emulator, the heavy
# differential tests that the optimised native builds run.
configure_and_test() {
    local name=$1
    local dir="$top/build/test-$name"
    echo "== $name"
    if [ "$name" = wasm ] && { [ "$wasm_tools" = no ] || ! command -v emcc >/dev/null; }; then
        echo "skipped: Debian's emscripten could not be installed"
        return 0
    fi
    mkdir -p "$dir"
    if (cd "$top" && cmake --preset "$name" >"$dir.log" 2>&1 && cmake --build --preset "$name" -j "$jobs" >>"$dir.log" 2>&1); then
        (cd "$top" && ctest --preset "$name" -j "$jobs") || failed+=("$name")
    else
        cat "$dir.log"
        failed+=("$name (build)")
    fi
}

# gpsum.exe for Windows x64 has its tests under wine, in a fresh, headless
# prefix.
prepare_wine_prefix() {
    export WINEPREFIX="$top/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX"
    # wineboot returns while the services it started still update the prefix; a
    # test that starts in that window can fail before it runs.  Wait for them to
    # end, then check that a program starts at all.
    wineboot --init >"$top/build/wineboot.log" 2>&1 || true
    wineserver -w || true
    if ! wine cmd /c exit >>"$top/build/wineboot.log" 2>&1; then
        cat "$top/build/wineboot.log"
    fi
    # The tests then start their own server, not one that is shutting down.
    wineserver -w || true
}

list=$(configurations)
mapfile -t names <<<"$list"
echo "configurations: ${names[*]}"
mkdir -p "$top/build"
start=$(date +%s)
# The layout first: it takes seconds, and a file out of layout fails the
# command as a test would.
echo "== format"
bash "$top/scripts/format_check.sh" || failed+=("format")
# sanitize-fuzz, last: AddressSanitizer and UndefinedBehaviorSanitizer over
# the whole suite, and the fuzz targets for a bounded time each.
for name in "${names[@]}"; do
    if [ "$name" = windows ]; then prepare_wine_prefix; fi
    configure_and_test "$name"
done

# The two commands a packager types, with CMake's default generator (Unix
# Makefiles) and a parallel build, where every preset uses Ninja: their
# rules differ (a custom step's dependencies on a target's objects, say).
echo "== default generator"
makefiles="$top/build/test-makefiles"
if cmake -S "$top" -B "$makefiles" -DCMAKE_BUILD_TYPE=Release -DGPSUM_WERROR=ON >"$makefiles.log" 2>&1 &&
    cmake --build "$makefiles" -j "$jobs" >>"$makefiles.log" 2>&1; then
    ctest --test-dir "$makefiles" -j "$jobs" --output-on-failure -LE 'slow|differential|fuzz' ||
        failed+=("default generator")
else
    cat "$makefiles.log"
    failed+=("default generator (build)")
fi

echo "took $(( $(date +%s) - start )) s; build/ holds $(du -sh "$top/build" | cut -f1)"
if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations passed"
