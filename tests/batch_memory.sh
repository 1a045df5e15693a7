#!/usr/bin/env bash
# A million folders in one call take flat memory: the list is read as the
# work goes, the queue and the window of reports waiting for their turn are
# bounded.  The folders do not exist, so each costs one failed lookup, and
# the list comes through a pipe, so that nothing is held on disk either.
# Then archives listed, each read by a worker at the same time: what their
# inputs hold is bounded for them all together, not for each.
#   batch_memory.sh path-to-gpsum
set -euo pipefail
gpsum=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=1000000
status=0
seq -f "$work/absent-%g" "$count" |
    /usr/bin/time -f '%M' -o "$work/rss" "$gpsum" check -j 4 --quiet --files-from - >"$work/out" 2>"$work/err" ||
    status=$?
rss=$(tail -n 1 "$work/rss")
lines=$(wc -l <"$work/out")
problem=""
[ "$status" -eq 1 ] || problem+=" status $status;"
[ "$lines" -eq "$count" ] || problem+=" $lines report lines;"
grep -q "^gpsum: WARNING: $count folders could not be entered\$" "$work/err" || problem+=" no WARNING line;"
[ "$rss" -lt 30000 ] || problem+=" $rss KiB resident;"
if [ -n "$problem" ]; then
    echo "FAIL a million folders:$problem"
    exit 1
fi
echo "ok   a million folders in one call, $rss KiB resident at most"

if "$gpsum" --version | grep -qx 'features: no archives'; then exit 0; fi
# 8 archives of 16 inputs of 4 MiB, 64 MiB each (a few KiB packed).
python3 - "$work" <<'PY'
import io, sys, tarfile
data = b"3 5 2 4 8" + b" " * (4 * 1024 * 1024 - 100)
for a in range(8):
    with tarfile.open("%s/heavy%d.tar.gz" % (sys.argv[1], a), "w:gz") as t:
        for i in range(16):
            for name, bytes_ in (("ievads.txt", data), ("izvads.txt", b"48")):
                info = tarfile.TarInfo("f%02d/%s" % (i, name))
                info.size = len(bytes_)
                t.addfile(info, io.BytesIO(bytes_))
PY
status=0
ls "$work"/heavy*.tar.gz |
    /usr/bin/time -f '%M' -o "$work/rss" "$gpsum" check -j 8 --files-from - >"$work/out" 2>"$work/err" || status=$?
rss=$(tail -n 1 "$work/rss")
problem=""
[ "$status" -eq 0 ] || problem+=" status $status;"
[ "$(grep -c ': OK$' "$work/out")" -eq 128 ] || problem+=" not 128 OK lines;"
[ "$(cat "$work/err")" = "gpsum: 128 folders checked: 128 OK, 0 FAILED" ] || problem+=" $(head -n 1 "$work/err");"
# 64 MiB held, what the 8 readers have in hand, and the rest: 512 MiB if
# each archive held its own 64 MiB.
[ "$rss" -lt 250000 ] || problem+=" $rss KiB resident;"
if [ -n "$problem" ]; then
    echo "FAIL 8 archives of 64 MiB of inputs listed, -j8:$problem"
    exit 1
fi
echo "ok   8 archives of 64 MiB of inputs listed, -j8, $rss KiB resident at most"

# An archive listed holds 60,000 folders: their reports go out as they are
# made, as those of the same archive named do, not once it is read whole
# (which held some 7 MB more here).
python3 - "$work" <<'PY'
import io, sys, tarfile
with tarfile.open("%s/many.tar.gz" % sys.argv[1], "w:gz", compresslevel=1) as t:
    for i in range(60000):
        for name, bytes_ in (("ievads.txt", b"3 5 2 4 8"), ("izvads.txt", b"48")):
            info = tarfile.TarInfo("f%05d/%s" % (i, name))
            info.size = len(bytes_)
            t.addfile(info, io.BytesIO(bytes_))
PY
# Folders listed before it share the worker's first runs with it: they go
# out as they are done, not when the run ends, so that the archive's
# reports do not wait behind them.  Jobs, and folders listed first.
for row in "1 0" "4 0" "2 10" "4 40"; do
    read -r jobs before <<<"$row"
    /usr/bin/time -f '%M' -o "$work/rss-named" "$gpsum" check -j "$jobs" "$work/many.tar.gz" >"$work/out-named" 2>/dev/null || true
    { seq -f "$work/absent-%g" "$before"; echo "$work/many.tar.gz"; } |
        /usr/bin/time -f '%M' -o "$work/rss-listed" "$gpsum" check -j "$jobs" --files-from - >"$work/out-listed" 2>/dev/null ||
        true
    named=$(tail -n 1 "$work/rss-named")
    listed=$(tail -n 1 "$work/rss-listed")
    if ! tail -n 60000 "$work/out-listed" | cmp -s "$work/out-named" - ||
        [ "$(wc -l <"$work/out-listed")" -ne $((60000 + before)) ]; then
        echo "FAIL an archive of 60,000 folders listed after $before, -j$jobs: its reports differ from those of it named"
        exit 1
    fi
    if [ "$listed" -gt $((named + 3000)) ]; then
        echo "FAIL an archive of 60,000 folders listed after $before, -j$jobs: $listed KiB resident, named $named KiB"
        exit 1
    fi
    echo "ok   an archive of 60,000 folders listed after $before, -j$jobs, $listed KiB resident at most (named: $named KiB)"
done
