#!/usr/bin/env bash
# gpsum inventory and check --inventory: an inventory of a tree, its lines
# against sha256sum's digests; the tree checked against it as it was, then
# with a folder deleted, a pair regenerated that still agrees and a folder
# added; the same inside an archive; the escaped name read back; and the
# refusals.  Where the build makes no digests, only its refusal is checked,
# and the test is skipped (77).
#   inventory_test.sh path-to-gpsum [emulator...]
set -uo pipefail
gpsum=$(realpath "$1")
shift
emulator=("$@")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
. "$(dirname "$0")/expect_lib.sh"

try=$'Try \'gpsum --help\'.\n'
if "${emulator[@]}" "$gpsum" --help | grep -q '^This build makes no inventories'; then
    run inventory .
    expect "inventory, no digests here" 2 "" "gpsum: this build makes no inventories
$try"
    [ "$failures" -eq 0 ] || exit 1
    echo "this build makes no inventories: skipped"
    exit 77
fi

# The digest column of a file, or "-" for none.
digest() { if [ -e "$base/$1" ]; then sha256sum <"$base/$1" | cut -d' ' -f1; else echo -; fi; }
# An inventory line of FOLDER as it is now.
line() { echo "$(digest "$1/ievads.txt") $(digest "$1/izvads.txt") $1"; }
heading="# gpsum inventory 1: sha256(ievads.txt) sha256(izvads.txt) folder"

mkdir -p "$base/tree/same" "$base/tree/regen" "$base/tree/gone" "$base/tree/stop" "$base/tree/long"
printf '3 5 2 4 8\r\n' >"$base/tree/same/ievads.txt"
printf '3 5 2 4 8\r\n' >"$base/tree/regen/ievads.txt"
printf '3 5 2 4 8\r\n' >"$base/tree/gone/ievads.txt"
printf '3 5 2 4 8\r\n' >"$base/tree/long/ievads.txt"
printf '2 5 0 0\r\n' >"$base/tree/stop/ievads.txt"
run run tree/same tree/regen tree/gone tree/long
# An izvads.txt past what a check of an archive holds of one: its digest is
# made as the entry passes.
head -c 300 /dev/zero | tr '\0' 'x' >"$base/tree/long/izvads.txt"

run inventory -r tree
inventory_then="$heading
$(line tree/gone)
$(line tree/long)
$(line tree/regen)
$(line tree/same)
$(line tree/stop)
"
expect "inventory -r of a tree" 0 "$inventory_then" ""
printf '%s' "$out" >"$base/inv"

run check --inventory inv -r tree
expect "the tree as the inventory lists it" 1 "tree/gone: OK
tree/long: FAILED (has \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (300 bytes), gives \"48\")
tree/regen: OK
tree/same: OK
tree/stop: OK (stops: Domain)
" "gpsum: WARNING: 1 result did NOT match
gpsum: 5 folders checked: 4 OK (1 stop), 1 FAILED
"

# A folder deleted, a pair regenerated from an edited input (the two
# agree), one added that the inventory does not list.
rm -rf "$base/tree/gone"
printf '3 6 2 4 8\r\n' >"$base/tree/regen/ievads.txt"
run run tree/regen
cp -r "$base/tree/same" "$base/tree/added"
after="tree/added: FAILED (not in the inventory)
tree/long: FAILED (has \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (300 bytes), gives \"48\")
tree/regen: FAILED (ievads.txt and izvads.txt have changed since the inventory)
tree/same: OK
tree/stop: OK (stops: Domain)
tree/gone: FAILED (listed in the inventory, not found)
"
after_err="gpsum: WARNING: 1 result did NOT match
gpsum: WARNING: 1 listed folder was not found
gpsum: WARNING: 1 folder changed since the inventory
gpsum: WARNING: 1 folder is not in the inventory
gpsum: 6 folders checked: 2 OK (1 stop), 4 FAILED
"
for jobs in 1 4; do
    run check --inventory inv -r -j$jobs tree
    expect "deleted, changed and added, -j$jobs" 1 "$after" "$after_err"
done

# With no folder, those the inventory lists, in its order.
run check --inventory=inv
expect "the inventory's folders alone" 1 "tree/gone: FAILED (listed in the inventory, not found)
tree/long: FAILED (has \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (300 bytes), gives \"48\")
tree/regen: FAILED (ievads.txt and izvads.txt have changed since the inventory)
tree/same: OK
tree/stop: OK (stops: Domain)
" "gpsum: WARNING: 1 result did NOT match
gpsum: WARNING: 1 listed folder was not found
gpsum: WARNING: 1 folder changed since the inventory
gpsum: 5 folders checked: 2 OK (1 stop), 3 FAILED
"

# Only the folders under those named are looked for.
run check --inventory inv tree/same tree/regen
expect "listed folders under no FOLDER named are not looked for" 1 \
    "tree/same: OK
tree/regen: FAILED (ievads.txt and izvads.txt have changed since the inventory)
" "gpsum: WARNING: 1 folder changed since the inventory
gpsum: 2 folders checked: 1 OK, 1 FAILED
"

run check --inventory inv --json -r tree
keep_json check-inventory
verdicts=$(printf '%s' "$out" | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if r["type"] != "folder":
        continue
    print(r["folder"], r["verdict"], r["ok"], r["reason"])')
expect_verdicts="tree/added unlisted False not in the inventory
tree/long mismatch False None
tree/regen changed False ievads.txt and izvads.txt have changed since the inventory
tree/same ok True None
tree/stop stops True Floating point error: Domain.
tree/gone not_found False listed in the inventory, not found"
if [ "$verdicts" = "$expect_verdicts" ]; then ok "JSON records of the three verdicts"; else
    fail "JSON records of the three verdicts"
    diff <(echo "$expect_verdicts") <(echo "$verdicts") | sed 's/^/    /'
fi

# An archive's folders have the digests of the same files on disk.
if "${emulator[@]}" "$gpsum" --version | grep -qx 'features: no archives'; then
    echo "skip archives: this build reads none"
else
    (cd "$base/tree" && zip -qr ../tree.zip same long stop && tar czf ../tree.tar.gz same long stop)
    for archive in tree.zip tree.tar.gz; do
        run inventory "$archive"
        expect "inventory of $archive" 0 "$heading
$(line tree/long | sed "s| tree/| $archive/|")
$(line tree/same | sed "s| tree/| $archive/|")
$(line tree/stop | sed "s| tree/| $archive/|")
" ""
        printf '%s' "$out" >"$base/inv-archive"
        run check --inventory inv-archive "$archive"
        expect "$archive against its inventory" 1 "$archive/long: FAILED (has \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (300 bytes), gives \"48\")
$archive/same: OK
$archive/stop: OK (stops: Domain)
" "gpsum: WARNING: 1 result did NOT match
gpsum: 3 folders checked: 2 OK (1 stop), 1 FAILED
"
    done
fi

# A name with a line feed and a backslash: escaped, marked, and read back.
odd=$'tree/odd\nna\\me'
mkdir -p "$base/$odd"
cp "$base/tree/same/"* "$base/$odd/"
run inventory "$odd"
odd_line="\\$(digest tree/same/ievads.txt) $(digest tree/same/izvads.txt) tree/odd\\nna\\\\me"
expect "an escaped name" 0 "$heading
$odd_line
" ""
printf '%s' "$out" >"$base/inv-odd"
run check --inventory inv-odd
expect "an escaped name read back" 0 "\\tree/odd\\nna\\\\me: OK
" "gpsum: 1 folder checked: 1 OK, 0 FAILED
"

# A file that cannot be read has no line.
mkdir -p "$base/dirout/izvads.txt"
printf '3 5 2 4 8\r\n' >"$base/dirout/ievads.txt"
run inventory dirout tree/same
expect "izvads.txt that is a directory" 1 "$heading
$(line tree/same)
" "gpsum: dirout: izvads.txt is a directory
gpsum: WARNING: 1 output could not be read
"

# Inventories that are none (said alone, as an unreadable list is), and
# usage errors (with the hint): NAME|ARGS (tab-separated)|HINT|ERR.
printf 'not a line\n' >"$base/bad1"
printf '%s\n%s\n' "$(line tree/same)" "- - " >"$base/bad2"
printf '\\- - tree/\\q\n' >"$base/bad3"
while IFS='|' read -r name args hint message; do
    IFS=$'\t' read -r -a words <<<"$args"
    run "${words[@]}"
    [ "$hint" = yes ] && message+=$'\n'"${try%$'\n'}"
    expect "$name" 2 "" "gpsum: $message
"
done <<'TABLE'
no digest|check	--inventory	bad1	tree|no|bad1: line 1 is no inventory line
no folder|check	--inventory	bad2	tree|no|bad2: line 2 is no inventory line
a bad escape|check	--inventory	bad3	tree|no|bad3: line 1 is no inventory line
no such inventory|check	--inventory	nonexistent|no|nonexistent: No such file or directory
no value|check	--inventory|yes|option '--inventory' requires an argument
an empty value|check	--inventory=	tree|yes|option '--inventory' needs a file name
not for run|run	--inventory	inv|yes|option '--inventory' is only for check
-r and no folder|check	-r	--inventory	inv|yes|option '--recursive' needs a FOLDER with '--inventory'
no JSON inventory|inventory	--json	tree|yes|option '--json' is not for inventory
TABLE

echo "$failures failed"
[ "$failures" -eq 0 ]
