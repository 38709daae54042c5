"""A program on a pseudo-terminal of its own, its screen rendered by pyte:
the one terminal of every test that compares screens (the Windows program
at Wine's console, the page against the Linux program).

The program is the leader of a new session with the terminal as its
controlling terminal and its standard input and output; its error stream is
the terminal too, or a file of the test's.  Keys are typed a byte at a time,
and nothing waits a fixed time: every wait is for text on the screen, or for
the end of the program, within a deadline, past which the program is killed
and AssertionError names what did not come.
"""

import fcntl
import os
import select
import signal
import struct
import termios
import time

import pyte

COLUMNS, ROWS = 80, 25
READ_DEADLINE = 2.0  # seconds typed keys wait for the program's read
READ_SYSCALL = {"x86_64": "0", "aarch64": "63"}  # read(2)'s number, as /proc/PID/syscall gives it


class Terminal:
    """`argv` run in `directory` on a terminal of `columns` x `rows`.

    With `signals` false, Ctrl-C and Ctrl-Z are keys, not signals.  With
    `errors`, a file name in `directory`, the error stream goes there and
    errors() reads it; else it is the terminal as well."""

    def __init__(self, argv, directory, signals=True, errors=None, deadline=120.0,
                 columns=COLUMNS, rows=ROWS):
        self.directory = directory
        self.deadline = deadline
        self.errors_name = errors
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if not signals:
            # Ctrl-Z is then a key, not a stop signal, also at Wine's console
            # host, which leaves ISIG as it finds it.
            mode = termios.tcgetattr(slave)
            mode[3] &= ~termios.ISIG
            termios.tcsetattr(slave, termios.TCSANOW, mode)
        error_stream = slave
        if errors is not None:
            error_stream = os.open(os.path.join(directory, errors),
                                   os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                os.dup2(slave, 0)
                os.dup2(slave, 1)
                os.dup2(error_stream, 2)
                os.closerange(3, 256)
                os.chdir(directory)
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)
                # An interrupt ends the program, even where the tests were
                # started with it ignored (as a shell's background job is).
                signal.signal(signal.SIGINT, signal.SIG_DFL)
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)
        os.close(slave)
        if errors is not None:
            os.close(error_stream)
        self.pid = pid
        self.master = master
        self.open = True
        self.status = None
        self.screen = pyte.Screen(columns, rows)
        # A console host that asks where the cursor is gets its answer.
        self.screen.write_process_input = lambda text: os.write(self.master, text.encode())
        self.stream = pyte.ByteStream(self.screen)

    def lines(self):
        """The screen's lines without their trailing blanks."""
        return [line.rstrip() for line in self.screen.display]

    def final_lines(self):
        """The lines, the blank ones at the bottom left out."""
        lines = self.lines()
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def cursor(self):
        return (self.screen.cursor.y, self.screen.cursor.x)

    def shown(self):
        return "\n".join(self.lines()).rstrip("\n")

    def pump(self, timeout):
        """Renders what the terminal has within `timeout` seconds; False at its end."""
        if not self.open:
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every process holding the terminal has gone
            data = b""
        if not data:
            self.open = False
            os.close(self.master)
            return False
        self.stream.feed(data)
        return True

    def reap(self):
        if self.status is None:
            pid, raw = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(raw)
        return self.status is not None

    def wait_for(self, what, condition):
        deadline = time.monotonic() + self.deadline
        while not condition(self):
            if time.monotonic() > deadline:
                self.kill()
                raise AssertionError("no %s on the screen:\n%s" % (what, self.shown()))
            if not self.pump(0.05) and not condition(self):
                # Every process holding the terminal has gone: the screen is final.
                raise AssertionError("the program ended without %s:\n%s" % (what, self.shown()))

    def wait_for_text(self, text, times=1):
        self.wait_for(repr(text), lambda t: t.shown().count(text) >= times)

    def reading(self):
        """Whether the program waits in a read of its standard input."""
        try:
            with open("/proc/%d/syscall" % self.pid) as stream:
                fields = stream.read().split()
        except OSError:
            return True  # no way to tell: the keys are typed at once
        return len(fields) > 1 and fields[0] == READ_SYSCALL.get(os.uname().machine) and int(fields[1], 16) == 0

    def wait_for_read(self):
        """Waits (a little at most) until the program is at its read: what
        it writes before that (the newline after a prompt, say) is then on
        the screen before the echo of the keys typed next."""
        deadline = time.monotonic() + READ_DEADLINE
        while not self.reading() and time.monotonic() < deadline and self.open:
            self.pump(0.005)
        self.pump(0)

    def type(self, keys, when_reading=False):
        """Types the keys one byte at a time, rendering what comes between;
        with `when_reading`, once the program waits at its read."""
        if keys and when_reading:
            self.wait_for_read()
        for key in keys:
            os.write(self.master, bytes([key]))
            self.pump(0)

    def wait_for_end(self):
        """Waits until the program has ended and the terminal has no more to show."""
        deadline = time.monotonic() + self.deadline
        while self.open or not self.reap():
            if time.monotonic() > deadline:
                self.kill()
                raise AssertionError("the program did not end:\n%s" % self.shown())
            if not self.pump(0.05) and not self.reap():
                time.sleep(0.01)  # the terminal is closed; the process is ending
        return self.status

    def kill(self):
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def errors(self):
        with open(os.path.join(self.directory, self.errors_name), "rb") as stream:
            return stream.read()
