#!/usr/bin/env python3
"""What pyte's screen makes of the same writes as the page's screen model.

For each case (a JSON object: columns, rows, scrollback, and writes, each
the latin-1 text of the bytes written or null for a reset, a terminal as
new), the bytes are fed to a pyte HistoryScreen keeping `scrollback` lines
of history, one write at a time.  Prints, as JSON, for each case the lines,
those of the history first, each as its cells (a wide character's second
cell "") without the blank cells at its end, and the cursor as [row,
column].

    pyte_screen.py CASES_JSON
"""

import json
import sys

import pyte


def cells(line, columns):
    row = [line[x].data for x in range(columns)]
    while row and row[-1] == " ":
        row.pop()
    return row


def run_case(case):
    columns, rows = case["columns"], case["rows"]

    def new_terminal():
        screen = pyte.HistoryScreen(columns, rows, history=case["scrollback"])
        return screen, pyte.ByteStream(screen)

    screen, stream = new_terminal()
    for data in case["writes"]:
        if data is None:
            screen, stream = new_terminal()
        else:
            stream.feed(data.encode("latin-1"))
    lines = [cells(line, columns) for line in screen.history.top]
    lines += [cells(screen.buffer[y], columns) for y in range(rows)]
    return {"lines": lines, "cursor": [screen.cursor.y, screen.cursor.x]}


def main():
    json.dump([run_case(case) for case in json.loads(sys.argv[1])], sys.stdout)


if __name__ == "__main__":
    main()
