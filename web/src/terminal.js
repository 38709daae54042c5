// The page's terminal: a screen of text rows drawn from the screen model
// (screen.js), the lines scrolled off its top kept above it, a cursor, and
// the hidden textarea that takes the keyboards' input (keyboard_input.js).
//
// The rows are the page's own DOM text, one element a line, so a screen
// reader reads the screen as it stands and a user can select and copy
// from it.  Only the lines that changed are drawn again, in the same task
// as the write that changed them.

import { KeyboardInput } from "./keyboard_input.js";
import { Screen } from "./screen.js";

// The height of a row, in the font's size.
const LINE_HEIGHT = 1.2;

export class Terminal {
  // options: { columns, rows, scrollback, fontSize, fontFamily }
  constructor({ columns, rows, scrollback, fontSize, fontFamily }) {
    this.screen = new Screen({ columns, rows, scrollback });
    this.fontSize = fontSize;
    this.fontFamily = fontFamily;
    this.listeners = [];
    this.drawn = [];  // what the rows show: { line, version, element, cursor }, in the screen's order
    this.drawPending = false;
    this.afterDraw = [];  // callbacks of writes waiting for the next drawing
    this.followOutput = true;  // the view kept at the screen's bottom as lines come
    this.inputPlace = null;  // the cell the textarea was put on
  }

  get columns() {
    return this.screen.columns;
  }

  get rows() {
    return this.screen.rows;
  }

  // The cursor on the screen: { row, column }, the screen's top row 0 (the
  // column is the number of columns while a wrap is pending).
  get cursor() {
    return this.screen.cursor;
  }

  // Builds the terminal inside `parent`.
  open(parent) {
    const element = document.createElement("div");
    element.className = "terminal";
    const rows = document.createElement("div");
    rows.className = "terminal-rows";
    const textarea = document.createElement("textarea");
    textarea.className = "terminal-input";
    textarea.setAttribute("aria-label", "Terminal input");
    for (const [name, value] of [["autocapitalize", "off"], ["autocomplete", "off"], ["autocorrect", "off"],
                                 ["spellcheck", "false"], ["rows", "1"]]) {
      textarea.setAttribute(name, value);
    }
    // The textarea's place on the cursor's cell is set in the terminal's
    // own units (its font's em and ch); the textarea itself has a font of
    // 16 px, below which a phone's browser zooms the page into an input it
    // gives the focus to.
    const inputPlace = document.createElement("div");
    inputPlace.className = "terminal-input-place";
    inputPlace.append(textarea);
    element.append(rows, inputPlace);
    parent.append(element);
    this.element = element;
    this.rowsElement = rows;
    this.inputPlaceElement = inputPlace;
    this.textarea = textarea;
    this.applySize();
    this.keyboard = new KeyboardInput(textarea, (text) => this.send(text));
    element.addEventListener("scroll", () => {
      this.followOutput = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
    });
    // A click gives the terminal the focus, unless it made a selection to
    // copy.
    element.addEventListener("click", () => {
      if (document.getSelection()?.isCollapsed !== false) this.focus();
    });
    textarea.addEventListener("focus", () => element.classList.add("focused"));
    textarea.addEventListener("blur", () => element.classList.remove("focused"));
    this.draw();
  }

  // data(text): told each piece of text the keyboards give, as the bytes
  // a terminal sends for the keys.
  onData(listener) {
    this.listeners.push(listener);
  }

  send(text) {
    this.followOutput = true;
    for (const listener of this.listeners) listener(text);
  }

  focus() {
    this.textarea.focus({ preventScroll: true });
  }

  // Bytes (or text) to the screen; `callback` runs once they are drawn.
  write(data, callback) {
    this.screen.write(data);
    if (callback) this.afterDraw.push(callback);
    this.drawSoon();
  }

  // A fresh screen: blank, nothing scrolled off, the cursor home, nothing
  // typed.
  reset() {
    this.screen.reset();
    this.keyboard.clear();
    this.followOutput = true;
    this.drawSoon();
  }

  // A new width or font (a phone turned): the lines are wrapped again.
  resize(columns, rows, fontSize = this.fontSize) {
    this.fontSize = fontSize;
    if (columns !== this.columns || rows !== this.rows) this.screen.resize(columns, rows);
    this.applySize();
    this.drawSoon();
  }

  applySize() {
    const style = this.element.style;
    style.fontFamily = this.fontFamily;
    style.fontSize = `${this.fontSize}px`;
    style.lineHeight = String(LINE_HEIGHT);
    style.height = `${this.rows * LINE_HEIGHT}em`;
    this.rowsElement.style.width = `${this.columns}ch`;
  }

  drawSoon() {
    if (this.drawPending) return;
    this.drawPending = true;
    queueMicrotask(() => {
      this.drawPending = false;
      this.draw();
    });
  }

  draw() {
    const lines = this.screen.lines;
    if (!this.keepDrawnRows(lines)) this.redrawAll(lines);
    const cursorLine = lines.length - this.rows + this.cursor.row;
    // A wrap pending at the right margin leaves the cursor past the last
    // column: it is drawn on that column.
    const cursorColumn = Math.min(this.cursor.column, this.columns - 1);
    lines.forEach((line, index) => {
      const drawn = this.drawn[index];
      const cursor = index === cursorLine ? cursorColumn : null;
      if (drawn.version !== line.version || drawn.cursor !== cursor) this.drawLine(drawn, line, cursor);
    });
    this.placeInput(cursorLine, cursorColumn);
    // Only with lines above the screen is there anything to scroll.
    if (this.followOutput && lines.length > this.rows) this.element.scrollTop = this.element.scrollHeight;
    const callbacks = this.afterDraw;
    this.afterDraw = [];
    for (const callback of callbacks) callback();
  }

  // The rows drawn before are kept for the lines still there: lines gone
  // from the top of what is kept are removed, new lines added at the
  // bottom.  False when the lines are others altogether (a reset, a
  // rewrap).
  keepDrawnRows(lines) {
    const first = this.drawn.findIndex((drawn) => drawn.line === lines[0]);
    if (first < 0) return this.drawn.length === 0 && lines.length === 0;
    for (const drawn of this.drawn.slice(0, first)) drawn.element.remove();
    this.drawn = this.drawn.slice(first);
    const kept = Math.min(this.drawn.length, lines.length);
    for (let i = 0; i < kept; ++i) if (this.drawn[i].line !== lines[i]) return false;
    for (const drawn of this.drawn.slice(kept)) drawn.element.remove();
    this.drawn.length = kept;
    const added = document.createDocumentFragment();
    for (const line of lines.slice(kept)) added.append(this.newRow(line).element);
    this.rowsElement.append(added);
    return true;
  }

  redrawAll(lines) {
    this.drawn = [];
    const rows = document.createDocumentFragment();
    for (const line of lines) rows.append(this.newRow(line).element);
    this.rowsElement.replaceChildren(rows);
  }

  newRow(line) {
    const drawn = { line, version: -1, element: document.createElement("div"), cursor: null };
    this.drawn.push(drawn);
    return drawn;
  }

  drawLine(drawn, line, cursor) {
    drawn.version = line.version;
    drawn.cursor = cursor;
    if (cursor === null) {
      drawn.element.textContent = line.text;
      return;
    }
    const mark = document.createElement("span");
    mark.className = "terminal-cursor";
    mark.textContent = line.cells[cursor] || " ";
    drawn.element.replaceChildren(line.cells.slice(0, cursor).join(""), mark, line.cells.slice(cursor + 1).join(""));
  }

  // The textarea sits on the cursor's cell, where an input method shows
  // what it composes.
  // It is moved only when the cursor has moved: a move makes the browser
  // lay the page out again as the next key is typed.
  placeInput(cursorLine, cursorColumn) {
    const place = `${cursorLine} ${cursorColumn}`;
    if (place === this.inputPlace) return;
    this.inputPlace = place;
    const style = this.inputPlaceElement.style;
    style.top = `${cursorLine * LINE_HEIGHT}em`;
    style.left = `${cursorColumn}ch`;
  }
}
