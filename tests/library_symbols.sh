#!/usr/bin/env bash
# The shared library's face: its SONAME, the calls of gpsum.h and nothing
# else in its dynamic symbol table, all under the version node LIBGPSUM_1,
# and no library beyond the C and C++ runtimes needed; and the static
# library's: the same calls, and of the rest only weak definitions (the C++
# library's templates), never a name of gpsum's C++ inside.
#   library_symbols.sh libgpsum.so.1 libgpsum.a
set -euo pipefail
library=$1
archive=$2
failed=0
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libgpsum.so.1 ] || { echo "SONAME '$soname', not libgpsum.so.1"; failed=1; }
expected="gpsum_check@@LIBGPSUM_1
gpsum_check_diagnosed@@LIBGPSUM_1
gpsum_compute@@LIBGPSUM_1
gpsum_diagnosis_name@@LIBGPSUM_1
gpsum_error_text@@LIBGPSUM_1
gpsum_explain@@LIBGPSUM_1
gpsum_explain_folder@@LIBGPSUM_1
gpsum_free@@LIBGPSUM_1
gpsum_run@@LIBGPSUM_1
gpsum_verdict_name@@LIBGPSUM_1
gpsum_version@@LIBGPSUM_1
LIBGPSUM_1"
got=$(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort -f)
[ "$got" = "$(LC_ALL=C sort -f <<<"$expected")" ] || { echo "exported:"; echo "$got"; failed=1; }
needed=$(readelf -d "$library" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | LC_ALL=C sort | tr '\n' ' ')
for lib in $needed; do
    case $lib in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.* | ld-linux*.so.* | libpthread.so.*) ;;
    *) echo "needs $lib"; failed=1 ;;
    esac
done
calls=$(nm -g --defined-only "$archive" | awk 'NF == 3 && $2 == "T" {print $3}' | LC_ALL=C sort -f)
[ "$calls" = "$(grep -vx LIBGPSUM_1 <<<"$expected" | sed 's/@@LIBGPSUM_1//' | LC_ALL=C sort -f)" ] ||
    { echo "libgpsum.a defines:"; echo "$calls"; failed=1; }
others=$(nm -g --defined-only "$archive" | awk 'NF == 3 && $2 != "T" {print $2, $3}')
while read -r kind name; do
    [ -n "$name" ] || continue
    # A weak definition yields to a program's own; gpsum's names ("5gpsum"
    # in a mangled name) never show.
    case "$kind $name" in
    *5gpsum*) echo "libgpsum.a offers $kind $name"; failed=1 ;;
    [VW]" "*) ;;
    *) echo "libgpsum.a offers $kind $name"; failed=1 ;;
    esac
done <<<"$others"
[ "$failed" -eq 0 ] && echo "libgpsum.so.1 and libgpsum.a: SONAME, symbols and needed libraries check out"
exit "$failed"
