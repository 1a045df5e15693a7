#!/usr/bin/env python3
"""The include graph of src/ between its folders (rooms): every arrow points
down the order below, and no chain of includes between files comes back to
where it began.  Prints each arrow that points up or sideways and each ring.
   room_graph.py SOURCE_DIR"""
import os
import re
import sys

# Lowest first: a room includes only rooms before it, and itself.
ORDER = ["platform", "numfiles", "progression", "report", "jobs", "discovery", "cli"]
# Beside the command-line wing, on the jobs and the reports only.
BESIDE = {"lib": {"platform", "numfiles", "progression", "report", "jobs"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def allowed(room, target):
    if room == target:
        return True
    if room in BESIDE:
        return target in BESIDE[room]
    if room not in ORDER or target not in ORDER:
        return False
    return ORDER.index(target) < ORDER.index(room)


def main():
    src = os.path.join(sys.argv[1], "src")
    edges = {}
    problems = []
    for room in sorted(os.listdir(src)):
        top = os.path.join(src, room)
        if not os.path.isdir(top):
            continue
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                here = os.path.relpath(path, src)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for target, rest in INCLUDE.findall(text):
                    if not os.path.isdir(os.path.join(src, target)):
                        continue  # the public header's folder, include/
                    edges.setdefault(here, set()).add(target + "/" + rest)
                    if not allowed(room, target):
                        problems.append(f"{here} includes {target}/{rest}: {room} may not include {target}")
    # Rings between files: a depth-first walk that meets a file on its path.
    state = {}
    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                ring = path[path.index(nxt):] + [nxt]
                problems.append("ring: " + " -> ".join(ring))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = "done"
    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{len(edges)} files, every include points down: " + " < ".join(ORDER) + "; lib on report and jobs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
