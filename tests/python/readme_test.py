"""The README's Python example, run as it is written there: its first
indented block under "## From Python" is example.py, the next shows what
`python3 example.py` prints."""
import subprocess
import sys

from command import SOURCE_DIR


def indented_blocks(lines):
    """The blocks of lines indented by four spaces, without the indent."""
    blocks, block = [], None
    for line in lines:
        if line.startswith("    "):
            block = block if block is not None else []
            block.append(line[4:])
        elif line.strip() == "" and block is not None:
            block.append("")
        elif block is not None:
            blocks.append(block)
            block = None
    if block is not None:
        blocks.append(block)
    return [b[:len(b) - next(i for i, line in enumerate(reversed(b)) if line)] for b in blocks]


def python_example():
    lines = (SOURCE_DIR / "README.md").read_text().splitlines()
    start = lines.index("## From Python")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("## "))
    code, shown = indented_blocks(lines[start + 1:end])[:2]
    assert shown[0] == "$ python3 example.py"
    return "\n".join(code) + "\n", "\n".join(shown[1:]) + "\n"


def test_the_readme_example(tmp_path):
    code, output = python_example()
    assert len(code.splitlines()) == 10
    (tmp_path / "example.py").write_text(code)
    done = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True, check=False)
    assert (done.returncode, done.stderr, done.stdout) == (0, "", output)
