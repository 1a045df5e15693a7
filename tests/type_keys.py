"""Types lines into an interactive shell on a pseudo-terminal, each followed
by a TAB and by Ctrl-T, which the setup file binds to print the edit buffer
between << and >>; prints each buffer on a line of its own.  What it prints
is what the shell's completion inserted, quoting and all.
    type_keys.py folder setup-file shell-command...
The lines come from the environment, GPSUM_KEYS, one a line."""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

folder, setup, command = sys.argv[1], sys.argv[2], sys.argv[3:]
lines = os.environ["GPSUM_KEYS"].split("\n")

pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder)
    os.environ["TERM"] = "xterm"
    os.execvp(command[0], command)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))

seen = b""


def wait_for(pattern):
    global seen
    deadline = time.monotonic() + 20
    while True:
        found = re.search(pattern, seen)
        if found:
            seen = seen[found.end():]
            return found
        left = deadline - time.monotonic()
        if left <= 0:
            sys.exit(f"type_keys: no {pattern!r} from {command[0]}; the end of what came: {seen[-400:]!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                data = b""
            if not data:
                sys.exit(f"type_keys: {command[0]} ended; the end of what came: {seen[-400:]!r}")
            seen += data


# The arithmetic tells the shell's answer from the echo of what was typed.
os.write(fd, f"source '{setup}'; echo READY-$((40+2))\r".encode())
wait_for(rb"READY-42")
for line in lines:
    os.write(fd, line.encode() + b"\t\x14")
    print(wait_for(rb"<<(.*?)>>\r?\n").group(1).decode())
    os.write(fd, b"\x15")
os.write(fd, b"exit\r")
os.close(fd)
os.waitpid(pid, 0)
