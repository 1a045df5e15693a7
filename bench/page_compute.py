#!/usr/bin/python3
"""Time of window.gpsum.compute per call in Debian's chromium, headless.

    page_compute.py WEB_DIR INPUT_FILE...

Prints, for each input, the microseconds per call (the median of five
rounds), the input handed over as a Uint8Array each time.
"""
import functools
import http.server
import os
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    web_dir = os.path.abspath(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=web_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp()]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        driver.set_script_timeout(600)
        driver.execute_async_script("window.gpsum.ready.then(() => arguments[arguments.length - 1]())")
        for path in sys.argv[2:]:
            data = list(open(path, "rb").read())
            us = driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const bytes = new Uint8Array(arguments[0]);
                (async () => {
                    const rounds = [];
                    let calls = 1;
                    // Enough calls for a round of at least 200 ms.
                    for (;;) {
                        const t = performance.now();
                        for (let i = 0; i < calls; ++i) await window.gpsum.compute(bytes);
                        if (performance.now() - t >= 200) break;
                        calls *= 2;
                    }
                    for (let r = 0; r < 5; ++r) {
                        const t = performance.now();
                        for (let i = 0; i < calls; ++i) await window.gpsum.compute(bytes);
                        rounds.push((performance.now() - t) * 1000 / calls);
                    }
                    rounds.sort((a, b) => a - b);
                    done(rounds[2]);
                })();""", data)
            print(f"{us:.1f}")
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    main()
