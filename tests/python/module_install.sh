#!/usr/bin/env bash
# cmake --install of a build puts the Python module where Debian's python3
# looks for a local one, under the prefix: lib/python3.X/dist-packages
# (lib/python3/dist-packages under /usr, the package's place), with the rest
# by default, and with its package's documents as the component python; the
# installed module imports and computes.
#   module_install.sh build-dir python
set -euo pipefail
build=$1
python=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0

# The module from a site directory, as Debian's python3 takes one.
imports() {
    (cd "$prefix" && "$python" -I -c 'import sys; sys.path.insert(0, sys.argv[1]); import gpsum
print(gpsum.__file__, gpsum.compute(b"3 5 2 4 8").text)' "$1" 2>&1) || true
}

site=lib/python$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')/dist-packages
cmake --install "$build" --prefix "$prefix/all" >/dev/null
[ -f "$prefix/all/$site/gpsum.abi3.so" ] || { echo "cmake --install put no $site/gpsum.abi3.so"; failed=1; }
[ -x "$prefix/all/bin/gpsum" ] || { echo "cmake --install put no bin/gpsum beside the module"; failed=1; }
got=$(imports "$prefix/all/$site")
[ "$got" = "$prefix/all/$site/gpsum.abi3.so 48" ] || { echo "the installed module gives: $got"; failed=1; }

cmake --install "$build" --prefix "$prefix/python" --component python >/dev/null
got=$(cd "$prefix/python" && find . -type f | sort)
expected="./$site/gpsum.abi3.so
./share/doc/python3-gpsum/changelog.Debian.gz
./share/doc/python3-gpsum/copyright"
[ "$got" = "$expected" ] || { echo "the component python installs:"; echo "$got"; failed=1; }
got=$(imports "$prefix/python/$site")
[ "$got" = "$prefix/python/$site/gpsum.abi3.so 48" ] || { echo "the module installed alone gives: $got"; failed=1; }

[ "$failed" -eq 0 ] && echo "the module installs to $site and imports from there"
exit "$failed"
