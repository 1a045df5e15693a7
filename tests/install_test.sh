#!/usr/bin/env bash
# Installs gpsum into a temporary prefix and runs the installed binary on
# every example, comparing izvads.txt, standard error and the exit status
# byte for byte; then checks the JSON Schemas, that the installed manual
# page renders without a warning and that the shell completions are in
# place, and the Debian package's own files are not.
#   install_test.sh build-dir source-dir project-version
set -euo pipefail
build=$1
source=$2
expected_version=$3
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

# The JSON Schemas, installed, and the installed examples' records against
# them (when Debian's python3-jsonschema is there to judge).
lines="$prefix/json-lines"
mkdir "$lines"
for mode in run check explain; do
    cmp -s "$source/schema/$mode.schema.json" "$prefix/share/gpsum/$mode.schema.json" ||
        { echo "share/gpsum/$mode.schema.json is not the schema of $mode"; failed=1; }
done
(cd "$prefix/share/doc/gpsum/examples" && "$gpsum" check --json */ >"$lines/check-examples.jsonl") || true
for example in "$prefix"/share/doc/gpsum/examples/*/; do
    "$gpsum" explain --json "$example" >>"$lines/explain-examples.jsonl" || true
done
cp -r "$prefix/share/doc/gpsum/examples" "$prefix/run-all"
(cd "$prefix/run-all" && "$gpsum" run --json */ >"$lines/run-examples.jsonl" 2>/dev/null) || true
status=0
/usr/bin/python3 "$source/tests/json_schema_check.py" "$prefix/share/gpsum" "$lines" >"$prefix/schema.out" 2>&1 || status=$?
case $status in
    0 | 77) ;;
    *) echo "the records of the installed examples do not meet the installed schemas:"; cat "$prefix/schema.out"; failed=1 ;;
esac

page=$(find "$prefix/share/man/man1" -name 'gpsum.1*' | head -n 1)
[ -n "$page" ] || { echo "no manual page installed"; exit 1; }
warnings=$( (zcat -f "$page" | groff -ww -man -Tutf8 >/dev/null) 2>&1)
[ -z "$warnings" ] || { echo "manual page warnings:"; echo "$warnings"; failed=1; }
# The shell completions, where bash-completion, zsh and fish look for them.
for pair in gpsum.bash=bash-completion/completions/gpsum _gpsum=zsh/vendor-completions/_gpsum \
    gpsum.fish=fish/vendor_completions.d/gpsum.fish; do
    cmp -s "$source/completion/${pair%%=*}" "$prefix/share/${pair#*=}" ||
        { echo "share/${pair#*=} is not completion/${pair%%=*}"; failed=1; }
done
# The Debian changelogs and lintian overrides go into the packages only
# (package_test.sh finds them there), never into a prefix.
debian_only=$(cd "$prefix" && find . \( -name 'changelog.Debian*' -o -path '*/lintian/*' \) -print)
[ -z "$debian_only" ] || { echo "Debian's own files in the prefix:"; echo "$debian_only"; failed=1; }
# The installed gpsum says the project's version.
version=$("$gpsum" --version)
# Its first line: a tree without git history gives no revision after it.
version=${version%%$'\n'*}
case "$version" in "gpsum $expected_version" | "gpsum $expected_version "*) ;;
    *) echo "gpsum --version says '$version', not $expected_version"; failed=1 ;; esac

[ "$failed" -eq 0 ] && echo "installed gpsum: all examples, the manual page, the completions and the version check out"
exit "$failed"
