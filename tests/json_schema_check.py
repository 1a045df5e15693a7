#!/usr/bin/python3
"""Every JSON line the tests collected, against the schema of its mode.

  json_schema_check.py SCHEMA_DIR LINES_DIR [MANUAL]

LINES_DIR holds files named MODE-*.jsonl (run, check or explain), one
record per line, as the tests wrote them.  Given MANUAL (gpsum.1), the
schemas' words on the verdicts and record types to come must be its own,
word for word.  Exits 77 (skipped) when Debian's
python3-jsonschema is not installed or no line was collected, 1 when a
line fails.
"""
import json
import pathlib
import re
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(77)


def policies(schema):
    """The sentences of the schema's descriptions that say what a later
    version may add."""
    found = set()
    stack = [schema]
    while stack:
        node = stack.pop()
        if isinstance(node, dict):
            stack += node.values()
            text = node.get("description")
            if isinstance(text, str):
                found.update(s.strip() for s in re.findall(r"New (?:values|kinds) may be added[^.]*\.", text))
        elif isinstance(node, list):
            stack += node
    return found


def main(schema_dir, lines_dir, manual_path=None):
    manual = " ".join(pathlib.Path(manual_path).read_text().split()) if manual_path else None
    validators = {}
    failures = 0
    for mode in ("run", "check", "explain"):
        schema = json.loads((pathlib.Path(schema_dir) / f"{mode}.schema.json").read_text())
        jsonschema.Draft202012Validator.check_schema(schema)
        for words in policies(schema) if manual is not None else ():
            if words not in manual:
                print(f"{mode}.schema.json: not in gpsum(1): {words}")
                failures += 1
        validators[mode] = jsonschema.Draft202012Validator(schema)
    counts = dict.fromkeys(validators, 0)
    for path in sorted(pathlib.Path(lines_dir).glob("*.jsonl")):
        mode = path.name.split("-", 1)[0]
        for number, line in enumerate(path.read_bytes().split(b"\n")[:-1], 1):
            where = f"{path.name}:{number}"
            try:
                record = json.loads(line.decode("utf-8"))
            except ValueError as e:
                print(f"{where}: not JSON in UTF-8 ({e}): {line!r}")
                failures += 1
                continue
            errors = list(validators[mode].iter_errors(record))
            for e in errors:
                print(f"{where}: {'/'.join(map(str, e.path)) or '(record)'}: {e.message}")
            failures += bool(errors)
            counts[mode] += 1
    print(", ".join(f"{n} {mode} lines" for mode, n in counts.items()))
    if failures:
        return 1
    # Run alone, or with only some of the tests that collect lines: there
    # may be nothing to check.
    return 0 if sum(counts.values()) else 77


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
