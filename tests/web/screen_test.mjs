// The page's terminal screen against pyte's: for each case the same bytes
// are written to the screen model and to a pyte screen (pyte_screen.py),
// and the lines, the scrollback's first, are compared cell by cell (so a
// character's width counts as well as its text), with the cursor.  pyte
// knows no reflow, and in a few places does otherwise than common
// terminals; those cases give the lines (as text), the cursor and the
// wrapped lines themselves.  Then what a view relies on: the versions of
// lines that did not change stay as they were.
//
//   node screen_test.mjs --python PYTHON
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

import { Screen } from "../../web/src/screen.js";

const here = dirname(fileURLToPath(import.meta.url));
const PROMPT = "Give Time (0 to 1900 AD): ";

// A write is text, written as its UTF-8 bytes; raw(latin1) writes bytes
// as they are; text(string) writes the string itself.
const raw = (bytes) => ({ bytes });
const text = (string) => ({ text: string });
const resize = (columns, rows) => ({ resize: [columns, rows] });
const RESET = { reset: true };

// Each case: the screen's size, its scrollback (1000 unless given), the
// writes, and, where pyte is no guide, the expected lines, cursor and
// wrapped lines (indexes in the lines, the scrollback's first).
const CASES = {
  "the program's prompt, a line typed and records": {
    size: "80x25",
    writes: [text(PROMPT), "1500\r\n", "Time:  1500.0AD\r\n", "   0.   0. 1.000000000             -.001123127\r\n", PROMPT],
  },
  "a line of exactly the width, then CR LF: no blank line between": {
    size: "40x25", writes: ["x".repeat(40), "\r\n", "next"],
  },
  "a line five characters past the width wraps": { size: "10x4", writes: ["0123456789ABCDE\r\n"] },
  "BS stops at column 0": { size: "10x4", writes: ["\b\bab\b\b\bX"] },
  "BS from a pending wrap goes to the column before the last": { size: "10x4", writes: ["0123456789\bX"] },
  "the erase echo BS space BS, also from a pending wrap": {
    size: "10x4", writes: ["1500x\b \b\r\n", "0123456789", "\b \b"],
  },
  "TAB goes to the next stop of eight, at most the last column": {
    size: "20x4", writes: ["a\tb\tc\r\n", "0123456789ABCDEFG\tX"],
  },
  "TAB and LF from a pending wrap, as common terminals do": {
    // pyte moves TAB to the last column, and keeps the wrap pending through LF.
    size: "10x4", writes: ["0123456789\tX\r\n", "0123456789\nY"],
    expected: { lines: ["0123456789", "X", "0123456789", "         Y"], cursor: [3, 10], wrapped: [0] },
  },
  "scrolling past the bottom keeps at most the scrollback's lines": {
    size: "10x4", scrollback: 3, writes: ["1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"],
  },
  "a UTF-8 character split across writes, and an invalid byte": {
    size: "10x4", writes: [raw("a\xc3"), raw("\xa9\xe2\x82"), raw("\xac\xff"), "b"],
  },
  "wide characters take two columns; one that ends at the margin leaves a wrap pending": {
    size: "20x4", writes: ["\u4e2d\u6587\uff71\uff21\ud55c\u{1f600}\u2705\u2603\u3000\u4dc0\u{1f1e6}x\r\n", "012345678901234567\u5b57X"],
  },
  "the first and last code points of wide ranges are wide": {
    size: "20x4", writes: ["\u1100\u115f\uffe0\uffe6\u3041\u33ff\uac00\ud7a3x"],
  },
  "Backspace's erase over a wide character blanks both its columns": {
    // The erase echo is BS space BS: the space lands on the character's
    // second column.  pyte leaves the first column drawn.
    size: "10x4", writes: ["a\u4e2d", "\b \b"],
    expected: { lines: ["a", "", "", ""], cursor: [0, 2], wrapped: [] },
  },
  "a wide character at the last column goes to the next line": {
    // pyte puts it in the last column, half of it off the screen.
    size: "10x4", writes: ["012345678\u5b57X"],
    expected: { lines: ["012345678", "\u5b57X", "", ""], cursor: [1, 3], wrapped: [0] },
  },
  "a combining mark joins the character before it": { size: "10x4", writes: ["e\u0301te\u0301\r\n", "x\u0308"] },
  "escape sequences are read and left without effect": {
    size: "10x4", writes: ["a\x1b[1;3", "1mb\x1b[0m\x1b]0;title\x07c\x1b]2;t\x1b\\d\x1b(Be\x1b[?25lf"],
  },
  "BEL and DEL do nothing; VT, FF and LF go down a line in the same column": {
    size: "10x4", writes: ["a\x07b\x7fc\x0bd\x0ce\nf"],
  },
  "C1 controls are ignored": {
    // pyte, like many terminals, takes U+009B for CSI and U+0085 for a new line.
    size: "10x4", writes: ["a\u0085b\u009bc"],
    expected: { lines: ["abc", "", "", ""], cursor: [0, 3], wrapped: [] },
  },
  "a reset clears the scrollback, a character half read and an escape sequence begun": {
    size: "10x4", scrollback: 3, writes: ["1\r\n2\r\n3\r\n4\r\n5\r\n\x1b[1", raw("\xe2\x82"), RESET, raw("\xacx")],
  },
  "widening joins a wrapped line again": {
    size: "10x4", writes: ["0123456789ABCDE\r\n", resize(20, 4)],
    expected: { lines: ["0123456789ABCDE", "", "", ""], cursor: [1, 0], wrapped: [] },
  },
  "narrowing wraps a line anew, the screen's top going into the scrollback": {
    size: "10x4", writes: ["0123456789ABCDE\r\n", resize(4, 4)],
    expected: { lines: ["0123", "4567", "89AB", "CDE", ""], cursor: [3, 0], wrapped: [0, 1, 2] },
  },
  // Some terminals leave the line the cursor is on as it was, cut at a
  // narrower width; here it wraps anew like the others.
  "the line being written wraps anew, the cursor staying on its character": {
    size: "10x4", writes: ["0123456789ABC", resize(5, 4), "D", resize(20, 4), "E"],
    expected: { lines: ["0123456789ABCDE", "", "", ""], cursor: [0, 15], wrapped: [] },
  },
  "a pending wrap stays pending through a narrowing": {
    size: "10x4", writes: ["0123456789", resize(5, 4), "X"],
    expected: { lines: ["01234", "56789", "X", ""], cursor: [2, 1], wrapped: [0, 1] },
  },
  "wide characters stay whole through a narrowing and a widening": {
    size: "10x4", writes: ["\u4e2d\u6587\u5b57\u4e2d\u6587\r\n", resize(5, 4), "\u5b57", resize(10, 4)],
    expected: { lines: ["\u4e2d\u6587\u5b57\u4e2d\u6587", "\u5b57", "", ""], cursor: [1, 2], wrapped: [] },
  },
  "fewer rows: the rows below the cursor go first, then the top into the scrollback": {
    size: "10x4", writes: ["1\r\n2\r\n3", resize(10, 2)],
    expected: { lines: ["1", "2", "3"], cursor: [1, 1], wrapped: [] },
  },
  "more rows bring lines back from the scrollback": {
    size: "10x4", writes: ["1\r\n2\r\n3\r\n4\r\n5\r\n6", resize(10, 6)],
    expected: { lines: ["1", "2", "3", "4", "5", "6"], cursor: [5, 1], wrapped: [] },
  },
};

const sizeOf = (size) => size.split("x").map(Number);
const asBytes = (write) => (write.bytes ?? Buffer.from(write.text ?? write, "utf8").toString("latin1"));

function screenAfter({ size, scrollback = 1000, writes }) {
  const [columns, rows] = sizeOf(size);
  const screen = new Screen({ columns, rows, scrollback });
  for (const write of writes) {
    if (write.reset) screen.reset();
    else if (write.resize) screen.resize(...write.resize);
    else if (write.text !== undefined) screen.write(write.text);
    else screen.write(Buffer.from(asBytes(write), "latin1"));
  }
  return screen;
}

// pyte composes a mark with its character (NFC), as the screen need not.
function cells(line) {
  const row = line.cells.map((cell) => cell.normalize("NFC"));
  while (row.length > 0 && row[row.length - 1] === " ") row.pop();
  return row;
}

function seen(screen, expected) {
  const cursor = [screen.cursor.row, screen.cursor.column];
  if (!expected) return { lines: screen.lines.map(cells), cursor };
  const lines = screen.lines.map((line) => line.text.replace(/ +$/, ""));
  const wrapped = screen.lines.flatMap((line, index) => (line.wrapped ? [index] : []));
  return { lines, cursor, wrapped };
}

function pyteSide(names) {
  const cases = names.map((name) => {
    const { size, scrollback = 1000, writes } = CASES[name];
    const [columns, rows] = sizeOf(size);
    return { columns, rows, scrollback, writes: writes.map((write) => (write.reset ? null : asBytes(write))) };
  });
  const screens = JSON.parse(execFileSync(values.python, [join(here, "pyte_screen.py"), JSON.stringify(cases)],
    { encoding: "utf8", maxBuffer: 1 << 26 }));
  return Object.fromEntries(names.map((name, index) => [name, screens[index]]));
}

// The Line objects and their versions, to tell what a change touched.
const versions = (screen) => new Map(screen.lines.map((line) => [line, line.version]));

// How many of the screen's lines are new objects, and how many of the others
// have a new version.
function changes(before, screen) {
  const added = screen.lines.filter((line) => !before.has(line)).length;
  const changed = screen.lines.filter((line) => before.has(line) && before.get(line) !== line.version).length;
  return { added, changed };
}

// What a view relies on: a line's version goes up when it changes, and
// only then.
const VERSION_CASES = {
  "scrolling changes the version of no line that only moved": () => {
    const screen = screenAfter({ size: "10x4", writes: ["1\r\n2\r\n3\r\n4\r\n5"] });
    const before = versions(screen);
    screen.write("\r\n");
    assert.deepEqual(changes(before, screen), { added: 1, changed: 0 });
  },
  "writing on a line changes its version alone": () => {
    const screen = screenAfter({ size: "10x4", writes: ["1\r\n2\r\n3"] });
    const before = versions(screen);
    screen.write("x");
    assert.deepEqual(changes(before, screen), { added: 0, changed: 1 });
  },
  "a change of rows alone changes no line's version": () => {
    const screen = screenAfter({ size: "10x4", writes: ["1\r\n2\r\n3\r\n4\r\n5\r\n6"] });
    const before = versions(screen);
    screen.resize(10, 2);
    screen.resize(10, 8); // four lines back from the scrollback, two blank rows
    assert.deepEqual(changes(before, screen), { added: 2, changed: 0 });
  },
};

const { values } = parseArgs({ options: { python: { type: "string", default: "python3" } } });

function main() {
  const names = Object.keys(CASES);
  const pyte = pyteSide(names.filter((name) => !CASES[name].expected));
  let failed = 0;
  const check = (name, test) => {
    try {
      test();
      console.log(`ok ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}\n${error.message}`);
    }
  };
  for (const name of names) {
    const { expected } = CASES[name];
    check(name, () => assert.deepEqual(seen(screenAfter(CASES[name]), expected), expected ?? pyte[name]));
  }
  for (const [name, test] of Object.entries(VERSION_CASES)) check(name, test);
  const total = names.length + Object.keys(VERSION_CASES).length;
  console.log(`${total - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main();
