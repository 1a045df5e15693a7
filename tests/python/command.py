"""The gpsum command built beside the module, as a process: what the module
gives is held against what it does."""
import json
import os
import pathlib
import subprocess

SOURCE_DIR = pathlib.Path(os.environ.get("GPSUM_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BINARY = os.environ["GPSUM_BINARY"]


def bare_run(folder):
    """`cd FOLDER && gpsum`: (status, izvads.txt's bytes or None, standard
    error's bytes); nothing reaches standard output."""
    done = subprocess.run([BINARY], cwd=folder, capture_output=True, check=False)
    assert done.stdout == b""
    output = pathlib.Path(folder, "izvads.txt")
    return done.returncode, output.read_bytes() if output.is_file() else None, done.stderr


def records(mode, *args):
    """`gpsum MODE --json ARGS...`: its JSON records but the summary that
    ends a batch, and its status."""
    done = subprocess.run([BINARY, mode, "--json", *args], capture_output=True, check=False)
    lines = done.stdout.decode("utf-8").splitlines()
    found = [json.loads(line) for line in lines]
    if mode != "explain":
        assert found and found[-1]["type"] == "summary"
        found.pop()
    return found, done.returncode


def record(mode, folder):
    """The one JSON record of `gpsum MODE --json FOLDER`."""
    found, _ = records(mode, os.fsencode(folder))
    assert len(found) == 1
    return found[0]


def snapshot(folder):
    """Every entry under folder: its path, kind and, for a file, bytes."""
    folder = pathlib.Path(folder)
    entries = {}
    for path in sorted(folder.rglob("*")):
        name = path.relative_to(folder).as_posix()
        if path.is_symlink():
            entries[name] = ("link", os.readlink(path))
        elif path.is_dir():
            entries[name] = ("directory", None)
        elif path.is_file():
            entries[name] = ("file", path.read_bytes())
        else:
            entries[name] = ("other", None)
    return entries
