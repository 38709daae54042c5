#!/usr/bin/env python3
"""The Linux program at a terminal, as the page's tests compare it.

Runs the native program on a pseudo-terminal of 80 x 25 (or the size
given) whose standard
input, output and error stream are all that terminal (as the page's
terminal shows both streams), in a temporary directory holding the given
coefficient file; types the keys of each step byte by byte and waits for
the text the step names; renders the screen with pyte.  Prints, as JSON,
the screen's lines without their trailing blanks (the blank lines at the
bottom left out), the cursor, the report's bytes (base64, null when there
is none) and the exit status (negative: the signal that ended it).

    linux_terminal.py --program PROGRAM --coefficients FILE --steps JSON [--no-signals]
                      [--columns N] [--rows N]

JSON is a list of [keys, text, times]: keys are the bytes typed (a
string), and the step waits until `text` is on the screen `times` times.
"""

import argparse
import base64
import fcntl
import json
import os
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

import pyte

COLUMNS, ROWS = 80, 25
DEADLINE = 60.0  # seconds for one step
READ_DEADLINE = 2.0  # seconds the keys wait for the program's read
READ_SYSCALL = {"x86_64": "0", "aarch64": "63"}  # read(2)'s number, as /proc/PID/syscall gives it
PROMPT = "Give Time (0 to 1900 AD):"
REPORT = "coeff_talvorin-7.dat"
COEFFICIENTS = "KVR_coeff_00.inp"


class Terminal:
    def __init__(self, program, directory, signals, columns, rows):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if not signals:
            mode = termios.tcgetattr(slave)
            mode[3] &= ~termios.ISIG
            termios.tcsetattr(slave, termios.TCSANOW, mode)
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.closerange(3, 256)
                os.chdir(directory)
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)
                signal.signal(signal.SIGINT, signal.SIG_DFL)
                os.execv(program, [program])
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.master, self.open, self.status = pid, master, True, None
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)

    def shown(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def pump(self, timeout):
        if not self.open:
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the program has gone and the terminal with it
            data = b""
        if not data:
            self.open = False
            os.close(self.master)
            return False
        self.stream.feed(data)
        return True

    def wait_for_text(self, text, times):
        deadline = time.monotonic() + DEADLINE
        while self.shown().count(text) < times:
            if time.monotonic() > deadline or not self.pump(0.05) and self.shown().count(text) < times:
                self.kill()
                raise SystemExit("no %r on the screen:\n%s" % (text, self.shown()))

    def reading(self):
        """Whether the program waits in a read of its terminal."""
        try:
            with open("/proc/%d/syscall" % self.pid) as stream:
                fields = stream.read().split()
        except OSError:
            return True  # no way to tell: the keys are typed at once
        return len(fields) > 1 and fields[0] == READ_SYSCALL.get(os.uname().machine) and int(fields[1], 16) == 0

    def wait_for_read(self):
        """Waits (a little at most) until the program is at its read: what
        it writes before that (the newline after a prompt, say) is on the
        screen before the echo of the keys, as the page's screen shows it."""
        deadline = time.monotonic() + READ_DEADLINE
        while not self.reading() and time.monotonic() < deadline and self.open:
            self.pump(0.005)
        self.pump(0)

    def type(self, keys):
        if keys:
            self.wait_for_read()
        for key in keys:
            os.write(self.master, bytes([key]))
            self.pump(0)

    def wait_for_end(self):
        deadline = time.monotonic() + DEADLINE
        while True:
            if self.status is None:
                pid, raw = os.waitpid(self.pid, os.WNOHANG)
                if pid == self.pid:
                    self.status = os.waitstatus_to_exitcode(raw)
            if self.status is not None and not self.open:
                return
            if time.monotonic() > deadline:
                self.kill()
                raise SystemExit("the program did not end:\n%s" % self.shown())
            if not self.pump(0.05):
                time.sleep(0.01)

    def kill(self):
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--coefficients", required=True)
    parser.add_argument("--steps", required=True)
    parser.add_argument("--no-signals", action="store_true")
    parser.add_argument("--columns", type=int, default=COLUMNS)
    parser.add_argument("--rows", type=int, default=ROWS)
    args = parser.parse_args()
    directory = tempfile.mkdtemp(prefix="talvorin7-web-linux-")
    try:
        shutil.copyfile(args.coefficients, os.path.join(directory, COEFFICIENTS))
        terminal = Terminal(os.path.abspath(args.program), directory, not args.no_signals,
                            args.columns, args.rows)
        try:
            terminal.wait_for_text(PROMPT, 1)
            for keys, text, times in json.loads(args.steps):
                terminal.type(keys.encode("latin-1"))
                if text:
                    terminal.wait_for_text(text, times)
            terminal.wait_for_end()
        finally:
            terminal.kill()
        lines = [line.rstrip() for line in terminal.screen.display]
        while lines and not lines[-1]:
            lines.pop()
        report_path = os.path.join(directory, REPORT)
        report = None
        if os.path.exists(report_path):
            with open(report_path, "rb") as stream:
                report = base64.b64encode(stream.read()).decode("ascii")
        json.dump({"lines": lines, "cursor": [terminal.screen.cursor.y, terminal.screen.cursor.x],
                   "report": report, "status": terminal.status}, sys.stdout)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
