"""The README's Python example, run as it is written there: under
"## From Python", the ```python block is example.py and the ```text block
after it what `python3 example.py` prints."""
import os
import subprocess
import sys

import gpsum
from command import SOURCE_DIR


def fenced(text, kind):
    """The body of the first block fenced as ```KIND in text, and the text
    after it."""
    start = text.index(f"```{kind}\n") + len(kind) + 4
    end = text.index("```\n", start)
    return text[start:end], text[end + 4:]


def python_example():
    readme = (SOURCE_DIR / "README.md").read_text()
    section = readme[readme.index("## From Python\n"):]
    section = section[:section.index("\n## ")]
    code, rest = fenced(section, "python")
    output, _ = fenced(rest, "text")
    return code, output


def test_the_readme_example(tmp_path):
    code, output = python_example()
    assert len(code.splitlines()) == 10
    (tmp_path / "example.py").write_text(code)
    # The module these tests import, wherever the example runs.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(gpsum.__file__)))
    done = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, env=env, capture_output=True, text=True,
                          check=False)
    assert (done.returncode, done.stderr, done.stdout) == (0, "", output)
