#!/usr/bin/python3
"""The page in Debian's chromium, headless, served from 127.0.0.1.

    page_test.py WEB_DIR NATIVE_GPSUM SCREENSHOT

A table of inputs through window.gpsum.compute and window.gpsum.explain
against the bytes of the native gpsum; what is not an input, arrays that are
not bytes and inputs the module has no room for refused, the module whole
after them; a folder tree picked on the page and dropped on it, its check
lines, failures-only filter, an explanation and the saved report against
`gpsum check -r` and `gpsum explain`; then a screenshot of the page, a dropped tree with names that are not UTF-8, one
named as an option, and one whose FAILED folders show their diagnoses.
Exits 77 (skipped) where chromium, its driver or selenium is missing.
"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("no python3-selenium: skipped")
    sys.exit(77)

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"

# The inputs, as bytes; None is a folder with no ievads.txt.
INPUTS = [
    ("the road", b"3 5 2 4 8"),
    ("ratio 1.5", b"3 5 2 3 4.5"),
    ("ratio exactly 1", b"3 7 5 5 5"),
    ("no members", b"0 5"),
    ("one member", b"1 3 2"),
    ("powers of 1.1", b"2 10 1 1.1"),
    ("members missing", b"4 6 2 4"),
    ("line ends and tabs", b"3\r\n5\r\n2\t4\r\n8\r\n"),
    ("a denormal single", b"2 140 -2 -1"),
    ("counts above 32767", b"40000 40000 2"),
    ("negative counts", b"-3 -5 2 4"),
    ("Ctrl-Z ends the data", b"3 5 2 4\x1a 8"),
    ("empty input", b""),
    ("max 10^30", b"2 1e30 -1 -0.9999999"),
    ("overflow in the powers", b"2 1e30 1 1.0000001"),
    ("0 / 0", b"2 5 0 0"),
    ("quotient beyond range", b"1 3 1e-4930"),
    ("power store at 2^128", b"3 128 1 2 4"),
    ("4933 nines", b"1 3 " + b"9" * 4933),
    ("a non-number member", b"3 5 2 x 8"),
    ("bytes above 127", b"3 5 2 \xff\xfe 8"),
    ("20-digit members", b"4 9 12345678901234567890 98765432109876543210 5 6"),
]

# The tree picked on the page: path -> bytes (a path ending in / is a folder).
TREE = {
    "tree/ok/ievads.txt": b"3 5 2 4 8",
    "tree/ok/izvads.txt": b"48",
    "tree/Upper/IEVADS.TXT": b"3 5 2 3 4.5",
    "tree/no output/ievads.txt": b"1 3 2",
    "tree/mismatch/ievads.txt": b"3 5 2 4 8",
    "tree/mismatch/izvads.txt": b"47",
    "tree/deep/er/stop/ievads.txt": b"2 5 0 0",
    "tree/deep/er/stop/izvads.txt": b"older",
    "tree/two names/ievads.txt": b"1 3 2",
    "tree/two names/Ievads.txt": b"1 3 4",
    "tree/nothing here/notes.txt": b"not an input",
}

# A tree with names that are not UTF-8, which the browser cannot name: the
# drop checks the rest and says what it left out.
ODD_TREE = {
    b"odd/ok/ievads.txt": b"3 5 2 4 8",
    b"odd/ok/izvads.txt": b"48",
    b"odd/ok/notes \xff.txt": b"not an input",
    b"odd/ok \xfe/ievads.txt": b"1 3 2",
    b"odd/upper/IEVADS.TXT": b"3 5 2 3 4.5",
}

# Mismatches, each with the diagnosis the page shows beside it ("" for
# none): the bytes of 24-bit precision, bytes nothing explains, and an
# input modified an hour after the result (its time as the drop gives it).
DIAGNOSED = [
    ("diagnosed/24 bits", b"2 10 1 1.1", b"13.837425", 0, "as made with 24-bit precision"),
    ("diagnosed/nothing", b"2 10 1 1.1", b"99", 0, ""),
    ("diagnosed/newer", b"3 5 2 4 8", b"47", 3600, "ievads.txt was modified after izvads.txt"),
]


def counts_line(records):
    """The page's counts: each verdict with its kinds, the most first."""
    def verdict(chosen, word):
        kinds = {}
        for r in chosen:
            kinds[r["verdict"]] = kinds.get(r["verdict"], 0) + 1
        parts = ", ".join(f"{n} {kind}" for kind, n in sorted(kinds.items(), key=lambda k: -k[1]))
        return f"{len(chosen)} {word}" + (f" ({parts})" if parts else "")
    return (f"{len(records)} folders: " + verdict([r for r in records if r["ok"]], "OK") + ", " +
            verdict([r for r in records if not r["ok"]], "FAILED"))


def native(gpsum, folder, *words):
    return subprocess.run([gpsum, *words], cwd=folder, capture_output=True)


def native_compute(gpsum, work, data):
    folder = tempfile.mkdtemp(dir=work)
    with open(os.path.join(folder, "ievads.txt"), "wb") as f:
        f.write(data)
    bare = native(gpsum, folder)
    out = os.path.join(folder, "izvads.txt")
    text = None
    if os.path.exists(out):
        with open(out, "rb") as f:
            text = f.read().decode("latin-1")
    explained = native(gpsum, folder, "explain", "--json", folder).stdout.decode("utf-8")
    # The page's record names no folder.
    explained = json.loads(explained)
    explained["folder"] = ""
    return {"status": bare.returncode, "text": text}, explained


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1100,1500",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def drop(driver, x, y, folder):
    """Drops the folder on the page at (x, y), as a file manager drops it."""
    drag = {"items": [], "files": [folder], "dragOperationsMask": 1}
    for kind in ["dragEnter", "dragOver", "drop"]:
        driver.execute_cdp_cmd("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": drag})


def drop_on_area(driver, folder):
    """Drops the folder on the middle of the page's drop area, where it is now."""
    x, y = driver.execute_script(
        "const r = document.getElementById('drop').getBoundingClientRect();"
        "return [r.x + r.width / 2, r.y + r.height / 2];")
    drop(driver, x, y, folder)


def wait_for(what, condition, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def main():
    web_dir, gpsum, screenshot = (os.path.abspath(a) for a in sys.argv[1:4])
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        print("no chromium or chromedriver: skipped")
        return 77
    failures = []

    def expect(name, got, want):
        if got != want:
            failures.append(name)
            print(f"FAILED {name}:\n  page:   {got!r}\n  native: {want!r}")

    work = tempfile.mkdtemp(prefix="gpsum-page-")
    server = serve(web_dir)
    driver = browser(os.path.join(work, "profile"), os.path.join(work, "downloads"))
    try:
        driver.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        driver.set_script_timeout(60)
        driver.execute_async_script("window.gpsum.ready.then(() => arguments[arguments.length - 1]())")
        status_line = lambda: driver.find_element(By.ID, "page-status").get_attribute("textContent")
        ready = status_line()
        version = native(gpsum, work, "--version").stdout.decode("utf-8").split("\n")[0].replace("gpsum ", "")
        expect("the status line", ready, f"Ready: gpsum {version}, wasm32, software arithmetic.")

        for name, data in INPUTS:
            want, want_explained = native_compute(gpsum, work, data)
            got = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "window.gpsum.compute(new Uint8Array(arguments[0])).then(done, (e) => done(String(e)));",
                list(data))
            expect(f"compute: {name}", got, want)
            got_explained = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "window.gpsum.explain(new Uint8Array(arguments[0])).then(done, (e) => done(String(e)));",
                list(data))
            expect(f"explain: {name}", got_explained, want_explained)

        # What is no input is refused, not computed as an empty file.
        for name, value in (("a number", "5"), ("null", "null"), ("an object", "({})")):
            got = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                f"window.gpsum.compute({value}).then((r) => done(JSON.stringify(r)), (e) => done(e.name));")
            expect(f"compute of {name}", got, "TypeError")
        # An array of byte values holds integers 0 to 255: none is wrapped
        # (300 is not 44) or read as a number ("3" is not 3).
        for name, value in (("300", "[300]"), ("-1", "[3, -1]"), ("1.5", "[1.5]"), ("a string", "['3']"),
                            ("a hole", "[3, , 5]")):
            got = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                f"window.gpsum.compute({value}).then((r) => done(JSON.stringify(r)), (e) => done(e.name));")
            expect(f"compute of an array with {name}", got, "TypeError")

        # An input the module has no room for is a RangeError, and the module
        # stays whole.  The first input grows its memory near the 2 GiB
        # ceiling; the sizes after it reach past what malloc can still give,
        # some of them while they fit in the memory as grown.
        got = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
                const mib = 2 ** 20;
                const big = new Uint8Array(2048 * mib);
                const seen = new Set();
                for (let n = 2040; n <= 2048; ++n) {
                    await window.gpsum.compute(big.subarray(0, n * mib)).then(
                        (r) => seen.add(r.text), (e) => seen.add(e.name));
                }
                const after = await window.gpsum.compute('3 5 2 4 8');
                return { seen: Array.from(seen).sort(), after: after };
            })().then(done, (e) => done(String(e)));""")
        expect("inputs with no room, then 3 5 2 4 8", got,
               {"seen": ["0", "RangeError"], "after": {"status": 0, "text": "48"}})

        # The box as typed.
        box = driver.find_element(By.ID, "input")
        box.clear()
        box.send_keys("2 5 0 0")
        wait_for("the stop", lambda: driver.find_element(By.ID, "status").text.startswith("3"))
        expect("box: stop lines", driver.find_element(By.ID, "stop").get_attribute("textContent"),
               "Floating point error: Domain.\r\nAbnormal program termination\r\n")
        box.clear()
        box.send_keys("3 5 2 4 8")
        wait_for("the result", lambda: driver.find_element(By.ID, "result").text == "48")

        for path, data in TREE.items():
            full = os.path.join(work, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        want_lines = native(gpsum, work, "check", "-r", "tree").stdout.decode("utf-8").splitlines()
        want_json = native(gpsum, work, "check", "-r", "--json", "tree").stdout
        want_warnings = native(gpsum, work, "check", "-r", "tree").stderr.decode("utf-8").strip()
        driver.find_element(By.ID, "picker").send_keys(os.path.join(work, "tree"))
        shown = lambda: [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#report button")]
        wait_for("the check lines", lambda: len(shown()) == len(want_lines))
        expect("check lines, picked", shown(), want_lines)

        # The same tree dropped, as a file manager drops a folder.
        driver.execute_script("document.getElementById('report').textContent = ''")
        driver.execute_script("document.getElementById('drop').scrollIntoView()")
        drop_on_area(driver, os.path.join(work, "tree"))
        wait_for("the dropped tree's lines", lambda: len(shown()) == len(want_lines))
        expect("check lines, dropped", shown(), want_lines)
        # The records of the lines: the summary, last, has no line.
        records = [json.loads(line) for line in want_json.decode("utf-8").splitlines()]
        assert records[-1]["type"] == "summary"
        records = records[:-1]
        want_json = want_json[: want_json.rstrip(b"\n").rfind(b"\n") + 1]
        # The counts, each kind under its verdict, beside the check's
        # warnings; the status line above keeps the version.
        expect("counts", driver.find_element(By.ID, "counts").text, counts_line(records))
        expect("counts of the tree", driver.find_element(By.ID, "counts").text,
               "6 folders: 2 OK (1 stops_unverified, 1 ok), 4 FAILED (3 no_output, 1 mismatch)")
        expect("warnings", driver.find_element(By.ID, "warnings").get_attribute("textContent"), want_warnings)
        expect("the status line after a check", status_line(), ready)

        driver.find_element(By.ID, "save").click()
        saved = os.path.join(work, "downloads", "gpsum-check.jsonl")
        wait_for("the saved report", lambda: os.path.exists(saved) and os.path.getsize(saved) == len(want_json))
        with open(saved, "rb") as f:
            expect("saved report", f.read(), want_json)

        driver.find_element(By.ID, "failures-only").click()
        expect("failures only", shown(), [line for line, r in zip(want_lines, records) if not r["ok"]])
        driver.find_element(By.ID, "failures-only").click()

        index = next(i for i, r in enumerate(records) if r["folder"] == "tree/mismatch")
        driver.find_elements(By.CSS_SELECTOR, "#report button")[index].click()
        want_explanation = native(gpsum, work, "explain", "tree/mismatch").stdout.decode("utf-8")
        expect("explanation of a folder",
               driver.find_element(By.ID, "folder-explanation").get_attribute("textContent"), want_explanation)

        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(screenshot)

        for path, data in ODD_TREE.items():
            full = os.path.join(os.fsencode(work), path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        # The browser leaves out the folders whose names are not UTF-8: those
        # whose records give their bytes.
        odd_records = [json.loads(line) for line in
                       native(gpsum, work, "check", "-r", "--json", "odd").stdout.decode("utf-8").splitlines()][:-1]
        odd_lines = native(gpsum, work, "check", "-r", "odd").stdout.decode("utf-8").splitlines()
        want_odd = [line for line, r in zip(odd_lines, odd_records) if "folder_bytes" not in r]
        driver.execute_script("document.getElementById('drop').scrollIntoView()")
        drop_on_area(driver, os.path.join(work, "odd"))
        # The lines read in one call, as the list is rebuilt when the drop is checked.
        lines = lambda: driver.execute_script(
            "return Array.from(document.querySelectorAll('#report button'), (b) => b.textContent)")
        wait_for("the odd tree's lines", lambda: lines()[:1] == want_odd[:1])
        expect("check lines, names that are not UTF-8", lines(), want_odd)
        expect("what the drop left out",
               driver.find_element(By.ID, "warnings").get_attribute("textContent").split("\n")[-1],
               "Left out, as the browser gives no name for them: 2 entries (in odd/, odd/ok/)")
        expect("the status line after the drop", status_line(), ready)

        # A folder named as an option is a folder.
        for path, data in [("--status/a/ievads.txt", b"1 3 2"), ("--status/b/ievads.txt", b"3 5 2 4 8"),
                           ("--status/b/izvads.txt", b"48")]:
            full = os.path.join(work, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        want_dash = native(gpsum, work, "check", "-r", "--", "--status").stdout.decode("utf-8").splitlines()
        # The warnings above have grown a line: the drop area has moved.
        drop_on_area(driver, os.path.join(work, "--status"))
        wait_for("the lines of --status", lambda: lines()[:1] == want_dash[:1])
        expect("check lines, a folder named as an option", lines(), want_dash)
        driver.find_elements(By.CSS_SELECTOR, "#report button")[0].click()
        expect("explanation of a folder named as an option",
               driver.find_element(By.ID, "folder-explanation").get_attribute("textContent"),
               native(gpsum, work, "explain", "--", "--status/a").stdout.decode("utf-8"))

        # The FAILED folders' diagnoses beside their lines, in the lines' words.
        for folder, data, stored, later, _ in DIAGNOSED:
            full = os.path.join(work, folder)
            os.makedirs(full)
            for name, contents in (("ievads.txt", data), ("izvads.txt", stored)):
                with open(os.path.join(full, name), "wb") as f:
                    f.write(contents)
            at = os.stat(os.path.join(full, "izvads.txt")).st_mtime_ns + later * 10**9
            os.utime(os.path.join(full, "ievads.txt"), ns=(at, at))
        want_diagnosed = native(gpsum, work, "check", "-r", "diagnosed").stdout.decode("utf-8").splitlines()
        drop_on_area(driver, os.path.join(work, "diagnosed"))
        wait_for("the diagnosed lines", lambda: lines()[:1] == want_diagnosed[:1])
        expect("check lines, diagnosed", lines(), want_diagnosed)
        beside = driver.execute_script(
            "return Array.from(document.querySelectorAll('#report li'), (li) => {"
            "  const note = li.querySelector('.diagnosis');"
            "  return [li.querySelector('button').textContent, note ? note.textContent : null]; })")
        want_beside = []
        for line in want_diagnosed:
            words = next(w for folder, _, _, _, w in DIAGNOSED if line.startswith(folder + ":"))
            expect(f"the line of a diagnosis: {line}", line.endswith("; " + words + ")") if words else
                   line.endswith('")'), True)
            want_beside.append([line, words or None])
        expect("diagnoses beside the lines", beside, want_beside)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    print("the page gives the native bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
