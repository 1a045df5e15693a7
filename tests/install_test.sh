#!/usr/bin/env bash
# Installs gpsum into a temporary prefix and runs the installed binary on
# every example, comparing izvads.txt, standard error and the exit status
# byte for byte; then checks that the installed manual page renders without
# a warning.
#   install_test.sh build-dir source-dir
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
gpsum="$prefix/bin/gpsum"
[ -x "$gpsum" ] || { echo "no $gpsum"; exit 1; }

failed=0
for example in "$source"/examples/*/; do
    name=$(basename "$example")
    work="$prefix/run-$name"
    mkdir "$work"
    cp "$example/ievads.txt" "$work/"
    status=0
    (cd "$work" && "$gpsum" >stdout 2>stderr) || status=$?
    if [ -f "$example/izvads.txt" ]; then
        expected_status=0
        cmp -s "$example/izvads.txt" "$work/izvads.txt" || { echo "$name: izvads.txt differs"; failed=1; }
        [ -s "$work/stderr" ] && { echo "$name: wrote to stderr"; failed=1; }
    else
        expected_status=3
        [ -e "$work/izvads.txt" ] && { echo "$name: izvads.txt was created"; failed=1; }
        cmp -s "$example/expected-stderr.txt" "$work/stderr" || { echo "$name: stderr differs"; failed=1; }
    fi
    [ -s "$work/stdout" ] && { echo "$name: wrote to stdout"; failed=1; }
    [ "$status" -eq "$expected_status" ] || { echo "$name: status $status, expected $expected_status"; failed=1; }
done

# The installed examples, checked where they are: nothing is written there.
before=$(cd "$prefix/share/doc/gpsum/examples" && find . -type f | sort | xargs sha256sum)
if ! "$gpsum" check --quiet "$prefix"/share/doc/gpsum/examples/*/ >"$prefix/check.out" 2>&1; then
    echo "gpsum check on the installed examples failed:"; cat "$prefix/check.out"; failed=1
fi
after=$(cd "$prefix/share/doc/gpsum/examples" && find . -type f | sort | xargs sha256sum)
[ "$before" = "$after" ] || { echo "gpsum check changed the installed examples"; failed=1; }

page=$(find "$prefix/share/man/man1" -name 'gpsum.1*' | head -n 1)
[ -n "$page" ] || { echo "no manual page installed"; exit 1; }
warnings=$( (zcat -f "$page" | groff -ww -man -Tutf8 >/dev/null) 2>&1)
[ -z "$warnings" ] || { echo "manual page warnings:"; echo "$warnings"; failed=1; }
# The Debian package: its files, and its gpsum on the first example.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
    (cd "$prefix" && cpack --config "$build/CPackConfig.cmake" -B "$prefix/package" >/dev/null)
    deb=$(find "$prefix/package" -maxdepth 1 -name 'gpsum_*.deb' | head -n 1)
    [ -n "$deb" ] || { echo "no .deb built"; exit 1; }
    [ "$(dpkg-deb -f "$deb" Package)" = gpsum ] || { echo "package name is not gpsum"; failed=1; }
    contents=$(dpkg-deb -c "$deb")
    for path in ./usr/bin/gpsum ./usr/share/man/man1/gpsum.1.gz; do
        grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; failed=1; }
    done
    dpkg-deb -x "$deb" "$prefix/unpacked"
    mkdir "$prefix/run-deb"
    printf '3 5 2 4 8' >"$prefix/run-deb/ievads.txt"
    (cd "$prefix/run-deb" && "$prefix/unpacked/usr/bin/gpsum")
    [ "$(cat "$prefix/run-deb/izvads.txt")" = 48 ] || { echo "the packaged gpsum does not give 48"; failed=1; }
fi

[ "$failed" -eq 0 ] && echo "installed gpsum: all examples, the manual page and the package check out"
exit "$failed"
