"""The inputs the tests compute: the in-tree corpus (the examples, the seeds
of the run and reader fuzz targets) and a table of what it lacks."""
from command import SOURCE_DIR

EXAMPLES = sorted(p for p in (SOURCE_DIR / "examples").iterdir() if p.is_dir())
CORPUS = [p / "ievads.txt" for p in EXAMPLES] + sorted((SOURCE_DIR / "fuzz" / "corpus" / "run").iterdir()) + sorted(
    (SOURCE_DIR / "fuzz" / "corpus" / "reader").iterdir())

# Inputs the corpus lacks: (name, the bytes of ievads.txt or None for none).
TABLE = [
    ("no ievads.txt", None),
    ("an empty ievads.txt", b""),
    ("CR LF line ends", b"3\r\n5\r\n2\r\n4\r\n8\r\n"),
    ("a Ctrl-Z ends the file", b"3 5 2 4 8\x1a 9 9"),
    ("a byte-order mark stops reading", b"\xef\xbb\xbf3 5 2 4 8"),
    ("a NUL ends a number", b"3 5 2\x00 4 8"),
    ("members of 999999 and more", b"2 5 1000000 2000000"),
    ("a falling progression", b"3 5 8 4 2"),
    ("a stray letter", b"3 5 2 x 8"),
    ("fractional and negative bounds", b"-2.5 7.5 1 3 9"),
    ("huge bounds", b"1e4000 1e4001 1 1.0000001"),
    ("a number beyond the largest", b"3 5 2 4 1e5000"),
    ("scientific", b"3 40 1 2 4"),
    ("tiny", b"1 3 1e-30 1e-31"),
    ("a megabyte of blanks first", b" " * (1 << 20) + b"3 5 2 4 8"),
    ("digits beyond the read-ahead", b"3 5 2 4 " + b"8" * 70000),
    ("bytes 128-255", bytes(range(128, 256))),
]

CASES = [(p.relative_to(SOURCE_DIR).as_posix(), p.read_bytes()) for p in CORPUS] + TABLE
