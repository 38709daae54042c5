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
import json
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache of the shared module in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pyte_terminal import COLUMNS, ROWS, Terminal  # noqa: E402  (the tests' one terminal, rendered by pyte)

DEADLINE = 60.0  # seconds for one step
PROMPT = "Give Time (0 to 1900 AD):"
REPORT = "coeff_talvorin-7.dat"
COEFFICIENTS = "KVR_coeff_00.inp"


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
        terminal = Terminal([os.path.abspath(args.program)], directory, not args.no_signals,
                            deadline=DEADLINE, columns=args.columns, rows=args.rows)
        try:
            terminal.wait_for_text(PROMPT, 1)
            for keys, text, times in json.loads(args.steps):
                terminal.type(keys.encode("latin-1"), when_reading=True)
                if text:
                    terminal.wait_for_text(text, times)
            terminal.wait_for_end()
        except AssertionError as failure:
            raise SystemExit(str(failure))
        finally:
            terminal.kill()
        lines = terminal.final_lines()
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
