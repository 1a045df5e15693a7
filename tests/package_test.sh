#!/usr/bin/env bash
# The Debian package of a build: its Architecture and Recommends, its files
# (the licence, the changelogs, the shell completions, a stripped binary),
# lintian with no error or warning, the binary hardened (PIE, BIND_NOW,
# GNU_RELRO), and, when asked, a second build from the same sources giving a
# byte-identical package.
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

if command -v lintian >/dev/null; then
    tags=$(lintian --fail-on none "$deb" 2>/dev/null | grep -E '^(E|W):' || true)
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
    first=$(make_deb "$work/one" "$work/package-one")
    second=$(make_deb "$work/two" "$work/package-two")
    cmp -s "$first" "$second" || { echo "two builds give different packages"; failed=1; }
fi

[ "$failed" -eq 0 ] && echo "package $(basename "$deb"): architecture, contents, lintian and hardening check out"
exit "$failed"
