// The terminal's screen, without any view: what the program's output draws
// and where the cursor stands, line by line, with the lines scrolled off the
// top kept as scrollback.  It behaves as common terminals do for what the
// program writes: printable text with automatic wrap at the right margin,
// CR, LF (VT and FF alike), BS and TAB.  Escape sequences (ESC [ ... final,
// ESC ] ... BEL or ESC \, ESC with intermediates and a final) are read and
// left without effect: the program writes none, and they must not show up
// as text.  C1 controls (U+0080..U+009F), DEL and other C0 controls are
// ignored too.
//
// A cell holds the text of one column: " " when blank, a wide character's
// text in its first cell and "" in its second.  Each Line carries a version
// that goes up with every change to it, so a view redraws only the lines
// whose version it has not drawn; lines are objects that move up as the
// screen scrolls, so scrolling changes no version.

const TAB_STOP = 8;
const SCROLLBACK = 1000;

// Code points of characters two columns wide that are not emoji: East Asian
// wide and fullwidth ranges, unassigned gaps within them included.
const WIDE_RANGES = [
  [0x1100, 0x115f], [0x2329, 0x232a], [0x2e80, 0x303e], [0x3041, 0x33ff],
  [0x3400, 0x4dbf], [0x4e00, 0xa4cf], [0xa960, 0xa97f], [0xac00, 0xd7a3],
  [0xf900, 0xfaff], [0xfe10, 0xfe19], [0xfe30, 0xfe6f], [0xff00, 0xff60],
  [0xffe0, 0xffe6], [0x16fe0, 0x18d8f], [0x1aff0, 0x1b2ff], [0x1f200, 0x1f2ff],
  [0x20000, 0x2fffd], [0x30000, 0x3fffd],
];
const ZERO_WIDTH = /[\p{Mn}\p{Me}\u200b-\u200f\u2028-\u202e\u2060-\u2063]/u;
// Emoji shown as emoji by default; a regional indicator (half a flag) is
// one column.
const EMOJI = /(?![\u{1f1e6}-\u{1f1ff}])\p{Emoji_Presentation}/u;

// Columns a printable character takes: 0 (it joins the character before
// it), 1 or 2.
export function charWidth(char) {
  const code = char.codePointAt(0);
  if (code < 0x300) return 1;
  if (ZERO_WIDTH.test(char)) return 0;
  if (EMOJI.test(char)) return 2;
  return WIDE_RANGES.some(([first, last]) => code >= first && code <= last) ? 2 : 1;
}

class Line {
  constructor(columns) {
    this.cells = new Array(columns).fill(" ");
    this.wrapped = false; // this line goes on in the next, cut by an automatic wrap
    this.version = 0;
  }

  get text() {
    return this.cells.join("");
  }

  // Puts a character of `width` 1 or 2 at `column`, blanking what is left
  // of a wide character it partly covers.
  put(column, char, width) {
    const cells = this.cells;
    if (cells[column] === "" && column > 0) cells[column - 1] = " ";
    const end = column + width;
    if (end < cells.length && cells[end] === "") cells[end] = " ";
    cells[column] = char;
    if (width === 2) cells[column + 1] = "";
    ++this.version;
  }
}

const isBlank = (line) => line.cells.every((cell) => cell === " ");

// The parser's states: text, or within an escape sequence.
const GROUND = 0;
const ESCAPE = 1; // after ESC, or ESC and intermediates
const CSI = 2; // after ESC [
const OSC = 3; // after ESC ], to BEL or ESC \

export class Screen {
  constructor({ columns, rows, scrollback = SCROLLBACK }) {
    this._scrollback = scrollback;
    this._columns = Math.max(columns, 2); // a wide character needs two columns
    this._rows = rows;
    this.reset();
  }

  get columns() {
    return this._columns;
  }

  get rows() {
    return this._rows;
  }

  // The scrollback's lines, oldest first, then the screen's `rows` lines.
  // The array is the screen's own: read it, do not change it.
  get lines() {
    return this._lines;
  }

  // The cursor's row on the screen (0: its top row) and its column.  Just
  // after a character was written in the last column the wrap is pending and
  // the column is `columns`, one past the last, as common terminals report
  // it; the next printable character then goes to the next line.
  get cursor() {
    return { row: this._row, column: this._column };
  }

  reset() {
    this._lines = Array.from({ length: this._rows }, () => new Line(this._columns));
    this._row = 0;
    this._column = 0;
    this._state = GROUND;
    this._decoder = new TextDecoder("utf-8");
  }

  // Writes the program's output: bytes of UTF-8 (a character may be split
  // across writes) or text.
  write(data) {
    const text = typeof data === "string" ? data : this._decoder.decode(data, { stream: true });
    for (const char of text) this._take(char);
  }

  _take(char) {
    const code = char.codePointAt(0);
    if (this._state === OSC) {
      if (code === 0x07) this._state = GROUND;
      else if (code === 0x1b) this._state = ESCAPE; // ESC \ ends it
      return;
    }
    if (code === 0x1b) this._state = ESCAPE;
    else if (code < 0x20) this._control(code); // done even within a sequence, as terminals do
    else if (this._state === ESCAPE) this._escape(code);
    else if (this._state === CSI) {
      if (code > 0x3f) this._state = GROUND; // the final byte; before it parameters and intermediates
    } else if (code !== 0x7f && (code < 0x80 || code > 0x9f)) this._print(char);
  }

  _escape(code) {
    if (code === 0x5b) this._state = CSI; // [
    else if (code === 0x5d) this._state = OSC; // ]
    else if (code > 0x2f) this._state = GROUND; // the final byte; before it intermediates
  }

  _control(code) {
    if (code === 0x08) this._backspace();
    else if (code === 0x09) this._tab();
    else if (code >= 0x0a && code <= 0x0c) this._lineFeed();
    else if (code === 0x0d) this._column = 0;
  }

  _cursorLine() {
    return this._lines[this._lines.length - this._rows + this._row];
  }

  _print(char) {
    const width = charWidth(char);
    if (width === 0) {
      this._join(char);
      return;
    }
    // A pending wrap, or a wide character that does not fit at the last column.
    if (this._column + width > this._columns) this._wrap();
    this._cursorLine().put(this._column, char, width);
    this._column += width;
  }

  // A combining mark or joiner goes with the character before the cursor.
  _join(char) {
    if (this._column === 0) return;
    const line = this._cursorLine();
    let column = this._column - 1;
    if (line.cells[column] === "" && column > 0) --column; // the second cell of a wide character
    line.cells[column] += char;
    ++line.version;
  }

  _wrap() {
    const line = this._cursorLine();
    line.cells.fill(" ", this._column); // the last column a wide character left
    line.wrapped = true;
    ++line.version;
    this._column = 0;
    this._lineFeed();
  }

  // The next line, same column; at the bottom the screen scrolls, its top
  // line going into the scrollback.  From a pending wrap the cursor comes
  // to the last column: the wrap is off.
  _lineFeed() {
    if (this._row < this._rows - 1) ++this._row;
    else {
      this._lines.push(new Line(this._columns));
      this._trimScrollback();
    }
    this._column = Math.min(this._column, this._columns - 1);
  }

  // One column left, never past column 0; from a pending wrap that is the
  // column before the last.
  _backspace() {
    this._column = Math.max(Math.min(this._column, this._columns - 1) - 1, 0);
  }

  // The next tab stop, at most the last column; nothing from a pending wrap.
  _tab() {
    if (this._column >= this._columns) return;
    this._column = Math.min((Math.floor(this._column / TAB_STOP) + 1) * TAB_STOP, this._columns - 1);
  }

  _trimScrollback() {
    const excess = this._lines.length - this._rows - this._scrollback;
    if (excess > 0) this._lines.splice(0, excess);
  }

  resize(columns, rows) {
    columns = Math.max(columns, 2);
    if (rows !== this._rows) this._resizeRows(rows);
    if (columns !== this._columns) this._reflow(columns);
  }

  // Fewer rows: lines below the cursor's go first, then lines at the top go
  // into the scrollback.  More rows: with the cursor on the bottom row lines
  // come back from the scrollback, else (or when there are none) blank rows
  // come at the bottom.
  _resizeRows(rows) {
    const below = this._rows - 1 - this._row;
    if (rows < this._rows) {
      const fewer = this._rows - rows;
      const dropped = Math.min(fewer, below);
      this._lines.length -= dropped;
      this._row -= fewer - dropped;
    } else {
      const more = rows - this._rows;
      const back = below === 0 ? Math.min(more, this._lines.length - this._rows) : 0;
      this._row += back;
      for (let i = back; i < more; ++i) this._lines.push(new Line(this._columns));
    }
    this._rows = rows;
    this._trimScrollback();
  }

  // Each line as the program wrote it (its rows joined by their wrap) is cut
  // anew at the new width; the cursor stays on the same character, also on a
  // line it is still writing.  Without scrollback the screen's top line stays
  // at the top; else the cursor keeps its row where the lines above allow.
  _reflow(columns) {
    const old = this._lines;
    const cursorIndex = old.length - this._rows + this._row;
    const lines = [];
    let cursor;
    for (let first = 0; first < old.length; ) {
      let last = first;
      while (last < old.length - 1 && old[last].wrapped) ++last;
      const rows = old.slice(first, last + 1);
      const within = cursorIndex >= first && cursorIndex <= last ? cursorIndex - first : -1;
      const { cells, offset } = joinRows(rows, this._columns, within, this._column);
      const cut = cutCells(cells, columns, offset);
      cut.rows.forEach((rowCells, index) => {
        const line = rows[index] ?? new Line(columns);
        line.cells = rowCells;
        line.wrapped = index < cut.rows.length - 1;
        ++line.version;
        lines.push(line);
      });
      if (cut.at) cursor = { index: lines.length - cut.rows.length + cut.at.row, column: cut.at.column };
      first = last + 1;
    }
    // Blank lines below the cursor may go; others stay as far as the cursor
    // can stay on the screen.
    while (lines.length > cursor.index + 1 && isBlank(lines[lines.length - 1])) lines.pop();
    const keptRow = old.length === this._rows ? this._rows - 1 : this._row;
    let top = Math.max(cursor.index - keptRow, 0);
    top = Math.max(top, Math.min(cursor.index, lines.length - this._rows));
    while (lines.length < top + this._rows) lines.push(new Line(columns));
    lines.length = top + this._rows;
    this._lines = lines;
    this._columns = columns;
    this._row = cursor.index - top;
    this._column = cursor.column;
    this._trimScrollback();
  }
}

// The cells of a line written across `rows` (each `columns` wide, all but the
// last wrapped): a row's last blank cell is left out where a wide character
// that did not fit went to the next row, and the last row's trailing blanks
// are left out, up to the cursor when it is on row `within` at `column`.
// Gives the cells and the cursor's offset in them (-1: not in this line).
function joinRows(rows, columns, within, column) {
  const cells = [];
  let offset = -1;
  rows.forEach((row, index) => {
    if (index === within) offset = cells.length + column;
    const next = rows[index + 1];
    if (!next) {
      let end = columns;
      while (end > 0 && row.cells[end - 1] === " ") --end;
      cells.push(...row.cells.slice(0, end));
    } else if (row.cells[columns - 1] === " " && next.cells[1] === "") {
      cells.push(...row.cells.slice(0, columns - 1));
    } else cells.push(...row.cells);
  });
  while (cells.length < offset) cells.push(" ");
  return { cells, offset };
}

// Cuts a line's cells into rows of `columns`, a wide character that does not
// fit going whole to the next row.  Gives the rows and, where `offset` is in
// the line, the cursor's row and column there (`columns` for a pending wrap
// when the cursor is at the end of a full row).
function cutCells(cells, columns, offset) {
  const rows = [];
  let row = [];
  let at = null;
  const endRow = () => {
    while (row.length < columns) row.push(" ");
    rows.push(row);
    row = [];
  };
  cells.forEach((cell, index) => {
    if (cell === "") {
      if (index === offset) at = { row: rows.length, column: row.length - 1 };
      return;
    }
    const width = cells[index + 1] === "" ? 2 : 1;
    if (row.length + width > columns) endRow();
    if (index === offset) at = { row: rows.length, column: row.length };
    row.push(cell);
    if (width === 2) row.push("");
  });
  if (offset === cells.length) at = { row: rows.length, column: row.length };
  endRow();
  return { rows, at };
}
