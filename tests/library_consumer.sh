#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds a small C program
# against it with pkg-config (shared and static) and with find_package(gpsum)
# on the shared and on the static library; each must run and print the same.
# The installed manual page gpsum(3) must document every call.
#   library_consumer.sh build-dir consumer-source-dir cc
set -euo pipefail
build=$1
consumer=$2
cc=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="$(sed -n 's/^#define GPSUM_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/gpsum.h") 0 48"
failed=0
pc=$(find "$prefix" -name gpsum.pc | head -n 1)
[ -n "$pc" ] || { echo "no gpsum.pc installed"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir gpsum)
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Werror -o "$prefix/by_pkg_config" "$consumer/consumer.c" $(pkg-config --cflags --libs gpsum)
got=$(LD_LIBRARY_PATH=$libdir "$prefix/by_pkg_config")
[ "$got" = "$expected" ] || { echo "pkg-config build printed '$got'"; failed=1; }
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Werror -o "$prefix/by_pkg_config_static" "$consumer/consumer.c" $(pkg-config --cflags gpsum) \
    "$libdir/libgpsum.a" $(pkg-config --static --libs-only-l gpsum | sed 's/-lgpsum//')
got=$("$prefix/by_pkg_config_static")
[ "$got" = "$expected" ] || { echo "pkg-config static build printed '$got'"; failed=1; }
cmake -S "$consumer" -B "$prefix/consumer-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
    >"$prefix/configure.log" 2>&1 || { cat "$prefix/configure.log"; exit 1; }
cmake --build "$prefix/consumer-build" >"$prefix/build.log" 2>&1 || { cat "$prefix/build.log"; exit 1; }
for kind in shared static; do
    got=$("$prefix/consumer-build/consumer_$kind")
    [ "$got" = "$expected" ] || { echo "find_package $kind build printed '$got'"; failed=1; }
done
readelf -d "$prefix/consumer-build/consumer_shared" | grep -q 'libgpsum.so.1' ||
    { echo "consumer_shared does not load libgpsum.so.1"; failed=1; }
readelf -d "$prefix/consumer-build/consumer_static" | grep -q 'libgpsum.so' &&
    { echo "consumer_static loads libgpsum.so"; failed=1; }
# gpsum(3) is installed, renders without a warning and names every call
# the header declares.
page=$(find "$prefix/share/man/man3" -name 'gpsum.3*' | head -n 1)
if [ -z "$page" ]; then
    echo "no gpsum(3) installed"; failed=1
else
    warnings=$( (zcat -f "$page" | groff -ww -man -Tutf8 >/dev/null) 2>&1)
    [ -z "$warnings" ] || { echo "gpsum(3) warnings:"; echo "$warnings"; failed=1; }
    for call in $(sed -n 's/^GPSUM_API .*[ *]\(gpsum_[a-z_]*\)(.*/\1/p' "$prefix/include/gpsum.h"); do
        zcat -f "$page" | grep -q "^\.BR* $call\|^\.BI* \".*$call(" || { echo "gpsum(3) does not document $call"; failed=1; }
    done
fi
[ "$failed" -eq 0 ] && echo "an installed libgpsum builds C programs with pkg-config and find_package; gpsum(3) is there"
exit "$failed"
