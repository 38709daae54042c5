#!/usr/bin/env python3
"""What a Linux terminal makes of typed keys, in its usual mode.

For each case (a JSON list of key strings, each typed byte by byte), a
reader on a new pseudo-terminal (its controlling terminal, in the mode a
new terminal has, with IUTF8 as a UTF-8 terminal emulator sets) reads its standard input with reads of 65536
bytes; the keys are typed, then the line "END".  Prints, as JSON, for each
case the bytes the terminal echoed before the END line and the reads the
reader got before it (each as latin-1 text; an empty read is the end of
the data).

    linux_line_discipline.py CASES_JSON
"""

import fcntl
import json
import os
import select
import sys
import termios
import time

DEADLINE = 30.0
END = b"END\r"


def reader(slave, results):
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    while True:
        data = os.read(slave, 65536)
        if data == b"END\n":
            os.write(results, b"]")
            os._exit(0)
        os.write(results, json.dumps(data.decode("latin-1")).encode() + b",")


def run_case(keys):
    master, slave = os.openpty()
    mode = termios.tcgetattr(slave)
    mode[0] |= getattr(termios, "IUTF8", 0o40000)  # Linux's value, where Python lacks the name
    termios.tcsetattr(slave, termios.TCSANOW, mode)
    results_read, results_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.close(results_read)
        reader(slave, results_write)
    # The slave stays open here until the echo is read: once the reader has
    # exited, a master whose slave is closed by all may fail its reads (EIO)
    # before it has given the last echo.
    os.close(results_write)
    echo = b""
    deadline = time.monotonic() + DEADLINE
    for byte in "".join(keys).encode("latin-1") + END:
        os.write(master, bytes([byte]))
        while select.select([master], [], [], 0)[0]:
            echo += os.read(master, 65536)
    while not echo.endswith(END + b"\n"):
        if time.monotonic() > deadline:
            raise SystemExit("no echo of END: %r" % echo[-80:])
        if select.select([master], [], [], 0.05)[0]:
            echo += os.read(master, 65536)
    reads = b"["
    while not reads.endswith(b"]"):
        chunk = os.read(results_read, 65536)
        if not chunk:
            raise SystemExit("the reader ended early: %r" % reads)
        reads += chunk
    os.waitpid(pid, 0)
    os.close(slave)
    os.close(master)
    os.close(results_read)
    reads = reads[:-2] + b"]" if reads.endswith(b",]") else reads
    return {"echo": echo[: -len(END) - 1].decode("latin-1"), "reads": json.loads(reads)}


def main():
    cases = json.loads(sys.argv[1])
    json.dump([run_case(keys) for keys in cases], sys.stdout)


if __name__ == "__main__":
    main()
