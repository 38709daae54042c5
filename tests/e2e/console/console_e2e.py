#!/usr/bin/env python3
"""The Windows program at a console, as its users meet it.

Under Wine a pseudo-terminal is a Windows console: Wine's console host draws
the console's screen on it with escape sequences, and reads the keys typed
there.  Each case types its keys byte by byte into a pseudo-terminal of 80 x
25 on which the Windows program runs, renders what the console host writes
with a terminal emulator (pyte), and compares the screen (lines without
their trailing blanks, and the cursor), the report's bytes, the error
stream's bytes and the exit status with those of the Linux program run at a
pseudo-terminal of its own for the same keys (there the terminal echoes, as
a user's terminal does).  Nothing waits a fixed time: every step waits for
text on the screen, or for the end of the program, within a deadline.

    console_e2e.py --windows PROGRAM.exe --linux PROGRAM --launcher RUN
                   --coefficients FILE [--case NAME]
    console_e2e.py --list          (the names of the cases)
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.dont_write_bytecode = True  # no cache of the shared module in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pyte_terminal import Terminal  # noqa: E402  (the tests' one terminal, rendered by pyte)

DEADLINE = 120.0  # seconds for one step; a step that takes longer has hung
REPORT = "coeff_talvorin-7.dat"
COEFFICIENTS = "KVR_coeff_00.inp"
PROMPT = "Give Time (0 to 1900 AD):"
OUT_OF_RANGE = "Time is between 0 and 1900 AD"
STOP = "Stop - Program terminated."
CONTROL_Z = b"\x1a"
CONTROL_C = b"\x03"
# An interrupted process: STATUS_CONTROL_C_EXIT (0xC000013A) on Windows,
# whose low byte Wine passes on to Linux; there the signal ends the process.
INTERRUPTED_WINDOWS = 0xC000013A & 0xFF
INTERRUPTED_LINUX = -signal.SIGINT
TRIES = 5  # an interrupt races the console's read: every try must end alike
ENTER = b"\r"

ARGS = None  # the command line's paths, set in main()


def wait_for_console_host(terminal):
    """Waits until Wine's console host has taken the terminal (it echoes and
    edits the typed line itself, and turns the terminal's own echo off),
    which may come after the first text it shows."""
    terminal.wait_for("the console host's terminal mode",
                      lambda t: t.open and not termios.tcgetattr(t.master)[3] & termios.ECHO)


def start_terminal(argv, directory, signals=True):
    """`argv` at a terminal, its error stream the file "errors"."""
    return Terminal(argv, directory, signals, errors="errors", deadline=DEADLINE)


def start_wine_outside():
    """Starts the wine server and Wine's own processes before a case, outside
    its terminal's session: started by the program's own launch they would
    join that session and hold the terminal open after the program ends."""
    subprocess.run([ARGS.launcher, "cmd.exe", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
                   check=True, timeout=DEADLINE)


class Run:
    """One program's run of a case: its final screen and cursor, report,
    error stream and status."""

    def __init__(self, terminal, report):
        self.lines = terminal.final_lines()
        self.cursor = terminal.cursor()
        self.report = report
        self.errors = terminal.errors()
        self.status = terminal.status


def directory_with_coefficients():
    directory = tempfile.mkdtemp(prefix="talvorin7-console-")
    shutil.copyfile(ARGS.coefficients, os.path.join(directory, COEFFICIENTS))
    return directory


def read_report(directory):
    path = os.path.join(directory, REPORT)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as stream:
        return stream.read()


def run_program(windows, steps, signals=True):
    """Runs the Windows program under Wine, or the Linux program, at a
    terminal: waits for the prompt, then each step types its keys and waits
    for the text it names (or nothing) on the screen."""
    directory = directory_with_coefficients()
    try:
        if windows:
            start_wine_outside()
            argv = [ARGS.launcher, ARGS.windows]
        else:
            argv = [ARGS.linux]
        terminal = start_terminal(argv, directory, signals)
        try:
            terminal.wait_for_text(PROMPT)
            if windows:
                wait_for_console_host(terminal)
            for keys, text, times in steps:
                terminal.type(keys)
                if text:
                    terminal.wait_for_text(text, times)
            terminal.wait_for_end()
        finally:
            terminal.kill()
        return Run(terminal, read_report(directory))
    finally:
        shutil.rmtree(directory, ignore_errors=True)


class PipedRun:
    """A run with its input and output pipes: its output, report, error stream and status."""

    def __init__(self, output, report, errors, status):
        self.output, self.report, self.errors, self.status = output, report, errors, status


def run_piped_and_interrupted(windows):
    """Runs the program with its input from a writer that sends nothing, in
    a process group of their own; once the prompt is out, the group is
    interrupted, as Ctrl-C at a shell interrupts a pipeline."""
    directory = directory_with_coefficients()
    try:
        if windows:
            start_wine_outside()
            argv = [ARGS.launcher, ARGS.windows]
        else:
            argv = [ARGS.linux]
        errors = open(os.path.join(directory, "errors"), "wb")
        reading, writing = os.pipe()
        interruptible = lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)
        program = subprocess.Popen(argv, cwd=directory, stdin=reading, stdout=subprocess.PIPE,
                                   stderr=errors, process_group=0, preexec_fn=interruptible)
        writer = subprocess.Popen(["sleep", str(int(DEADLINE))], stdin=subprocess.DEVNULL,
                                  stdout=writing, process_group=program.pid, preexec_fn=interruptible)
        os.close(reading)
        os.close(writing)
        errors.close()
        output = b""
        deadline = time.monotonic() + DEADLINE
        try:
            while PROMPT.encode() not in output:
                if time.monotonic() > deadline:
                    raise AssertionError("no prompt: %r" % output)
                ready, _, _ = select.select([program.stdout], [], [], 1.0)
                if ready:
                    chunk = os.read(program.stdout.fileno(), 65536)
                    if not chunk:
                        raise AssertionError("the program ended without its prompt: %r" % output)
                    output += chunk
            os.killpg(program.pid, signal.SIGINT)
            output += program.stdout.read()
            status = program.wait(timeout=DEADLINE)
        finally:
            for process in (program, writer):
                if process.poll() is None:
                    process.kill()
                    process.wait()
        with open(os.path.join(directory, "errors"), "rb") as stream:
            return PipedRun(output, read_report(directory), stream.read(), status)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def line(keys):
    return (keys + ENTER, None, 0)


class ConsoleCase(unittest.TestCase):
    maxDiff = None

    def assert_same_outcome(self, windows, linux):
        self.assertEqual(windows.status, linux.status)
        self.assertEqual(windows.errors, linux.errors)
        self.assertEqual(windows.report, linux.report)

    def assert_same_screen(self, windows, linux):
        self.assertEqual(windows.lines, linux.lines)
        self.assertEqual(windows.cursor, linux.cursor)

    def compare(self, steps, signals=True, screen=True):
        linux = run_program(False, steps, signals)
        windows = run_program(True, steps, signals)
        if screen:
            self.assert_same_screen(windows, linux)
        self.assert_same_outcome(windows, linux)
        return windows

    # --- The dialogue and the typed line --------------------------------

    def test_dialogue_rejects_an_epoch_out_of_range_and_takes_the_next(self):
        run = self.compare([(b"2500" + ENTER, PROMPT, 2), line(b"1500")])
        self.assertEqual(run.status, 0)
        self.assertIn(OUT_OF_RANGE, run.lines)
        self.assertEqual(run.lines[-1], STOP)
        self.assertIn(b"1500", run.report)

    def test_a_line_of_130_characters_is_read(self):
        run = self.compare([line(b" " * 126 + b"1500")])
        self.assertEqual(run.status, 0)
        self.assertEqual(run.errors, b"")

    def test_a_line_of_131_characters_is_too_long(self):
        run = self.compare([line(b" " * 127 + b"1500")])
        self.assertEqual(run.status, 1)
        self.assertIn(b"F6407", run.errors)

    def test_an_empty_and_a_blank_line_before_the_value(self):
        for first in (b"", b"    "):
            with self.subTest(first=first):
                run = self.compare([line(first), line(b"1500")])
                self.assertEqual(run.status, 0)
                self.assertIn(b"1500", run.report)

    def test_two_values_on_a_line_take_the_first(self):
        run = self.compare([line(b"1500 1600")])
        self.assertEqual(run.status, 0)
        self.assertIn(b"1500", run.report)
        self.assertNotIn(b"1600", run.report)

    def test_text_that_is_no_number(self):
        run = self.compare([line(b"abc")])
        self.assertEqual(run.status, 1)
        self.assertIn(b"READ(CON)", run.errors)

    # --- Ctrl-Z: the end of the console's data ---------------------------
    # The terminal's echo of Ctrl-Z differs from the console host's: the
    # screens are not compared here, the outcome is.

    def test_control_z_alone_ends_the_data(self):
        run = self.compare([line(CONTROL_Z)], signals=False, screen=False)
        self.assertEqual(run.status, 1)
        self.assertIn(b"F6501", run.errors)

    def test_control_z_after_digits_ends_the_data(self):
        run = self.compare([line(b"15" + CONTROL_Z)], signals=False, screen=False)
        self.assertEqual(run.status, 1)
        self.assertIn(b"F6501", run.errors)

    # --- Ctrl-C: the interrupt ends the process at once ------------------
    # No end of the run: the title's records still held are never written,
    # nothing more is shown, and the status is an interrupted process's,
    # never a read failure, an end of the data or a success.

    def test_control_c_at_the_prompt_ends_the_run_at_once(self):
        linux = run_program(False, [(CONTROL_C, None, 0)])
        self.assertEqual((linux.status, linux.report, linux.errors), (INTERRUPTED_LINUX, b"", b""))
        for attempt in range(TRIES):
            with self.subTest(attempt=attempt):
                run = run_program(True, [(CONTROL_C, None, 0)])
                self.assertEqual(run.status, INTERRUPTED_WINDOWS)
                self.assertEqual(run.report, b"")
                self.assertEqual(run.errors, b"")
                self.assertEqual(run.lines[-1].rstrip("^C"), PROMPT, "\n".join(run.lines))

    def test_an_interrupt_while_the_input_is_a_pipe_ends_the_run_at_once(self):
        # As in a pipeline at a shell, the pipe's writer is in the program's
        # process group and the same interrupt ends it: its end of the pipe
        # closes as the interrupt arrives, and that end of the data must not
        # pass for the program's own.
        linux = run_piped_and_interrupted(False)
        self.assertEqual((linux.status, linux.report, linux.errors), (INTERRUPTED_LINUX, b"", b""))
        for attempt in range(TRIES):
            with self.subTest(attempt=attempt):
                run = run_piped_and_interrupted(True)
                self.assertEqual(run.status, INTERRUPTED_WINDOWS)
                self.assertEqual(run.report, b"")
                self.assertEqual(run.errors, b"")
                self.assertEqual(run.output, linux.output)

    # --- A typed line too long for the program stays in the program ------

    def test_the_rest_of_an_over_long_line_never_reaches_the_command_interpreter(self):
        typed = b"x" * 132 + b"echo LEAKED"
        linux = run_program(False, [line(typed)])
        self.assertEqual(linux.status, 1)
        self.assertIn(b"F6407", linux.errors)

        directory = directory_with_coefficients()
        try:
            program = os.path.basename(ARGS.windows)
            shutil.copyfile(ARGS.windows, os.path.join(directory, program))
            start_wine_outside()
            terminal = start_terminal([ARGS.launcher, "cmd.exe"], directory)
            try:
                terminal.wait_for(
                    "the command prompt", lambda t: any(l.endswith(">") for l in t.lines()))
                wait_for_console_host(terminal)
                terminal.type(program.encode() + ENTER)
                terminal.wait_for_text(PROMPT)
                terminal.type(typed + ENTER)
                # The interpreter runs in order what it reads: whatever the
                # program left would run before this line.
                terminal.type(b"echo status %ERRORLEVEL%" + ENTER)
                terminal.wait_for(
                    "the status", lambda t: any(l.startswith("status ") for l in t.lines()))
                lines = terminal.lines()
                terminal.type(b"exit" + ENTER)
                terminal.wait_for_end()
            finally:
                terminal.kill()
            # LEAKED is on the screen once: in the typed line's echo.  A leak
            # shows it again, after the interpreter's next prompt.
            shown = "\n".join(lines)
            self.assertEqual(shown.count("LEAKED"), 1, shown)
            self.assertTrue(lines[lines.index("status %d" % linux.status) - 1].endswith(
                ">echo status %ERRORLEVEL%"), shown)
            self.assertEqual(terminal.errors(), linux.errors)
            self.assertEqual(read_report(directory), linux.report)
        finally:
            shutil.rmtree(directory, ignore_errors=True)


def main():
    global ARGS
    loader = unittest.TestLoader()
    if sys.argv[1:] == ["--list"]:
        print("\n".join(loader.getTestCaseNames(ConsoleCase)))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--coefficients", required=True)
    parser.add_argument("--case", default=None, help="one test method's name")
    ARGS = parser.parse_args()
    for name in ("windows", "linux", "launcher", "coefficients"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    if ARGS.case:
        suite = loader.loadTestsFromName(ARGS.case, ConsoleCase)
    else:
        suite = loader.loadTestsFromTestCase(ConsoleCase)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
