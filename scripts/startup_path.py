#!/usr/bin/env python3
"""Writes cmake/startup_path.ld: the archive members and objects whose code
the bare run executes, laid out together at the start of the text.

A static gpsum carries libarchive and its compressors, and the members of
libc they pull in sit among those the start-up needs.  Each first touch of
a text page is a fault that maps the 64 KiB around it, so a start-up path
spread over 1.5 MB of text costs a dozen faults where a gathered one costs
three or four.

    python3 scripts/startup_path.py BUILD_DIR...

Each BUILD_DIR holds a static gpsum of an x86-64 build (the x87 one and
the software arithmetic's); the list is the union of theirs.  The bare run is
executed under callgrind (valgrind) on "3 5 2 4 8", with izvads.txt absent
and then present; each function it executed is traced to the archive
member or object that defines it.  String functions are chosen by the CPU
at start-up, so each AVX2 member brings its EVEX sibling.
"""
import os
import re
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def compiler_file(name):
    return subprocess.run(["g++", "-print-file-name=" + name], capture_output=True,
                          text=True, check=True).stdout.strip()


def executed_functions(gpsum):
    names = set()
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "ievads.txt"), "w") as f:
            f.write("3 5 2 4 8")
        for _ in range(2):
            out = os.path.join(folder, "callgrind.out")
            subprocess.run(["valgrind", "-q", "--tool=callgrind", "--demangle=no",
                            "--callgrind-out-file=" + out, gpsum], cwd=folder, check=True)
            # "fn=(id) name" introduces a name; "fn=(id)" repeats it.
            for line in open(out):
                m = re.match(r"c?fn=\(\d+\) (\S+)", line)
                if m:
                    names.add(m.group(1))
            os.unlink(out)
    return names


def definitions(archives):
    where = {}
    for archive in archives:
        out = subprocess.run(["nm", "-A", "--defined-only", "--no-demangle", archive],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"(.*?):(?:([^:]+):)?\s*[0-9a-f]*\s+[TtWi]\s+(\S+)$", line)
            if m:
                member = m.group(2) or os.path.basename(m.group(1))
                where.setdefault(m.group(3), (os.path.basename(m.group(1)), member))
    return where


theirs = [compiler_file(n) for n in ("libc.a", "libstdc++.a", "libgcc.a", "libgcc_eh.a")]
members = []
for build in map(os.path.abspath, sys.argv[1:]):
    ours = [os.path.join(build, n) for n in ("libgpsum_core.a", "libgpsum_cli.a", "libgpsum_softfloat.a")]
    ours.append(os.path.join(build, "CMakeFiles", "gpsum.dir", "src", "cli", "main.cpp.o"))
    where = definitions([a for a in ours + theirs if os.path.exists(a)])
    for name in sorted(executed_functions(os.path.join(build, "gpsum"))):
        if name not in where:
            continue
        archive, member = where[name]
        pattern = f"*{archive}:{member}" if archive.endswith(".a") else f"*{member}"
        for p in [pattern] + ([pattern[:-len("-avx2.o")] + "-evex.o"] if pattern.endswith("-avx2.o") else []):
            if p not in members:
                members.append(p)

with open(os.path.join(top, "cmake", "startup_path.ld"), "w") as f:
    f.write("/* Written by scripts/startup_path.py: the code the bare run executes,\n"
            "   gathered before the rest of the text (see that script). */\n")
    f.write("SECTIONS\n{\n  .text.startup_path :\n  {\n")
    for p in sorted(members):
        f.write(f"    {p}(.text .text.*)\n")
    f.write("  }\n}\nINSERT BEFORE .text;\n")
print(f"{len(members)} members and objects", file=sys.stderr)
