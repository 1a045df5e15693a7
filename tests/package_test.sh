#!/usr/bin/env bash
# The Debian packages of a build: gpsum's Architecture and Recommends, its files
# (the licence, the changelogs, the shell completions, a stripped binary),
# lintian with no error or warning, the binary hardened (PIE, BIND_NOW,
# GNU_RELRO), the library's packages beside it, and, when asked, a second
# build from the same sources giving byte-identical packages.
#   package_test.sh build-dir source-dir architecture static-pie check-reproducible
set -euo pipefail
build=$1
source=$2
architecture=$3
pie=$4
reproducible=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

make_deb() {
    (cd "$1" && cpack --config "$1/CPackConfig.cmake" -B "$2" >/dev/null)
    find "$2" -maxdepth 1 -name 'gpsum_*.deb' | head -n 1
}

deb=$(make_deb "$build" "$work/package")
[ -n "$deb" ] || { echo "no .deb built"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = gpsum ] || { echo "package name is not gpsum"; failed=1; }
got=$(dpkg-deb -f "$deb" Recommends)
[ "$got" = bash-completion ] || { echo "Recommends '$got', not bash-completion"; failed=1; }
got=$(dpkg-deb -f "$deb" Architecture)
[ "$got" = "$architecture" ] || { echo "Architecture $got, not $architecture"; failed=1; }
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/gpsum ./usr/share/man/man1/gpsum.1.gz ./usr/share/doc/gpsum/copyright \
    ./usr/share/doc/gpsum/changelog.Debian.gz ./usr/share/doc/gpsum/NEWS.gz \
    ./usr/share/bash-completion/completions/gpsum ./usr/share/zsh/vendor-completions/_gpsum \
    ./usr/share/fish/vendor_completions.d/gpsum.fish; do
    grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; failed=1; }
done
dpkg-deb -x "$deb" "$work/unpacked"
grep -q '^License: Expat$' "$work/unpacked/usr/share/doc/gpsum/copyright" || { echo "no DEP-5 licence"; failed=1; }
zcat "$work/unpacked/usr/share/doc/gpsum/changelog.Debian.gz" | head -n 1 | grep -q "^gpsum ($(dpkg-deb -f "$deb" Version))" ||
    { echo "changelog.Debian does not start with this version"; failed=1; }
binary="$work/unpacked/usr/bin/gpsum"
readelf -S "$binary" | grep -q '\.symtab' && { echo "the packaged gpsum is not stripped"; failed=1; }
# A static link without PIE has no dynamic section, so nothing to bind.
if [ "$pie" = 1 ]; then
    readelf -h "$binary" | grep -q 'Type: *DYN' || { echo "the packaged gpsum is not PIE"; failed=1; }
    readelf -d "$binary" | grep -q 'BIND_NOW\|FLAGS.*NOW' || { echo "the packaged gpsum lacks BIND_NOW"; failed=1; }
fi
readelf -l "$binary" | grep -q 'GNU_RELRO' || { echo "the packaged gpsum lacks GNU_RELRO"; failed=1; }

# The library's packages, where the build made the library: the shared
# library with its shlibs and ldconfig trigger in libgpsum1, and what a
# build against it needs in libgpsum-dev, which depends on exactly it.
lib_deb=$(find "$work/package" -maxdepth 1 -name 'libgpsum1_*.deb' | head -n 1)
dev_deb=$(find "$work/package" -maxdepth 1 -name 'libgpsum-dev_*.deb' | head -n 1)
if [ -n "$lib_deb" ] || [ -n "$dev_deb" ]; then
    [ -n "$lib_deb" ] && [ -n "$dev_deb" ] || { echo "libgpsum1 or libgpsum-dev missing"; failed=1; }
    version=$(dpkg-deb -f "$deb" Version)
    lib_contents=$(dpkg-deb -c "$lib_deb")
    for path in "lib/[^/]*/libgpsum.so.1 -> libgpsum.so.1.1.0" "lib/[^/]*/libgpsum.so.1.1.0" "doc/libgpsum1/copyright" \
        "doc/libgpsum1/changelog.Debian.gz"; do
        grep -q "/$path\$" <<<"$lib_contents" || { echo "libgpsum1 lacks $path"; failed=1; }
    done
    control=$(dpkg-deb --ctrl-tarfile "$lib_deb" | tar t)
    for file in shlibs triggers; do
        grep -qx "./$file" <<<"$control" || { echo "libgpsum1 has no $file"; failed=1; }
    done
    dev_contents=$(dpkg-deb -c "$dev_deb")
    for path in include/gpsum.h "lib/[^/]*/libgpsum.a" "lib/[^/]*/libgpsum.so -> libgpsum.so.1" \
        "lib/[^/]*/pkgconfig/gpsum.pc" "lib/[^/]*/cmake/gpsum/gpsum-config.cmake" share/man/man3/gpsum.3.gz \
        doc/libgpsum-dev/copyright; do
        grep -q "/$path\$" <<<"$dev_contents" || { echo "libgpsum-dev lacks $path"; failed=1; }
    done
    got=$(dpkg-deb -f "$dev_deb" Depends)
    [ "$got" = "libgpsum1 (= $version)" ] || { echo "libgpsum-dev depends on '$got'"; failed=1; }
    grep -q "/usr/bin/gpsum\$" <<<"$lib_contents$dev_contents" && { echo "a library package holds gpsum"; failed=1; }
    grep -q "libgpsum" <<<"$contents" && { echo "the gpsum package holds the library"; failed=1; }
fi

if command -v lintian >/dev/null; then
    tags=$(lintian --fail-on none "$work"/package/*.deb 2>/dev/null | grep -E '^(E|W):' || true)
    [ -z "$tags" ] || { echo "lintian:"; echo "$tags"; failed=1; }
else
    echo "lintian is not installed"; failed=1
fi

if [ "$reproducible" = 1 ]; then
    # Two fresh builds of the same sources, in different directories.
    for copy in one two; do
        cmake -S "$source" -B "$work/$copy" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DGPSUM_BENCH=OFF >/dev/null
        cmake --build "$work/$copy" >/dev/null
    done
    make_deb "$work/one" "$work/package-one" >/dev/null
    make_deb "$work/two" "$work/package-two" >/dev/null
    for first in "$work"/package-one/*.deb; do
        second="$work/package-two/$(basename "$first")"
        cmp -s "$first" "$second" || { echo "two builds give different $(basename "$first")"; failed=1; }
    done
fi

[ "$failed" -eq 0 ] && echo "packages $(cd "$work/package" && echo *.deb): architecture, contents, lintian and hardening check out"
exit "$failed"
