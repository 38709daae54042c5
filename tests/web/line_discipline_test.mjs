// The page's line discipline against a Linux terminal's: for each case the
// same keys are typed into the page's line discipline and into a Linux
// pseudo-terminal in its usual mode (linux_line_discipline.py), and the
// echo and the lines a reader gets are compared, byte for byte.  (Ctrl-C
// and Ctrl-Z are the page tests' business: at Linux they are signals.)
//
//   node line_discipline_test.mjs --python PYTHON
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

import { LINE_LIMIT, LineDiscipline } from "../../web/src/line_discipline.js";

const here = dirname(fileURLToPath(import.meta.url));
const READ_SIZE = 65536;

// Each case: the keys, as the text a terminal sends for them.
const CASES = {
  "a line ended by Enter": ["1500\r"],
  "a line ended by LF": ["1500\n"],
  "Backspace erases what was typed": ["15000x\x7f\x7f\x7f0\r"],
  "Backspace on an empty line": ["\x7f\x7f15\r"],
  "Ctrl-H is no erase": ["15\x08\r"],
  "Ctrl-D on an empty line ends the data": ["\x04"],
  "Ctrl-D ends a line as it stands": ["15\x04", "00\r"],
  "a control character is echoed with a caret and erased whole": ["a\x01b\x7f\x7f\r"],
  "a tab is erased back to its column": ["ab\tc\x7f\x7f\r"],
  "an arrow key's sequence is echoed and kept": ["1\x1b[D5\r"],
  "Ctrl-U erases the line": ["abc def\x15x\r"],
  "Ctrl-W erases a word": ["one two  \x17x\r"],
  "Backspace erases a UTF-8 character whole": ["\u00e9\u20ac\x7f\r"],
  "two lines typed ahead are read one by one": ["1\r2\r"],
  "a line past the terminal's limit keeps its first characters": ["y".repeat(LINE_LIMIT + 905), "\x7fzz\r"],
};

// The keys as a terminal sends them, in latin-1 text for the Linux side.
const asBytes = (keys) => Buffer.from(keys.join(""), "utf8").toString("latin1");

function pageSide(keys) {
  const echoed = [];
  const tty = new LineDiscipline({ echo: (bytes) => echoed.push(Buffer.from(bytes)), interrupt: () => {} });
  for (const text of keys) tty.receive(text);
  const reads = [];
  for (;;) {
    const got = tty.read(READ_SIZE);
    if (got instanceof Promise) break;
    reads.push(Buffer.from(got).toString("latin1"));
  }
  return { echo: Buffer.concat(echoed).toString("latin1"), reads };
}

function main() {
  const { values } = parseArgs({ options: { python: { type: "string", default: "python3" } } });
  const names = Object.keys(CASES);
  const linux = JSON.parse(execFileSync(values.python, [
    join(here, "linux_line_discipline.py"), JSON.stringify(names.map((name) => [asBytes(CASES[name])])),
  ], { encoding: "utf8", maxBuffer: 1 << 26 }));
  let failed = 0;
  names.forEach((name, index) => {
    try {
      assert.deepEqual(pageSide(CASES[name]), linux[index]);
      console.log(`ok ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}\n${error.message}`);
    }
  });
  console.log(`${names.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main();
