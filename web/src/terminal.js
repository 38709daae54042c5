// The page's terminal: a screen of text rows drawn from the screen model
// (screen.js), the lines scrolled off its top kept above it, a cursor, and
// the hidden textarea that takes the keyboards' input (keyboard_input.js).
//
// The rows are the page's own DOM text, one element a line, so a user can
// find text in them, select it and copy it; a row holds its line's text
// without the blanks after it, and a wide character is a box of exactly
// two columns, so every cell is on the grid whatever widths the glyphs of
// the fonts have.  A copy is of the lines as the program wrote them: each
// without its trailing blanks, the rows of a wrapped line joined.  The
// rows are hidden from screen readers, which read the page's log of the
// program's records instead (transcript.js): each text once.  Only the
// lines that changed are drawn again, in the same task as the write that
// changed them.
//
import { KeyboardInput, isBrowserKey, shortcut } from "./keyboard_input.js";
import { Screen } from "./screen.js";

// The height of a row, in the font's size.
const LINE_HEIGHT = 1.2;
// Keys that only modify others: pressed alone, they are no key typed.
const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "OS"]);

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
    this.cursorElement = null;  // the cursor's mark as drawn
    this.revealCursor = false;  // the cursor brought into view after the next drawing
    this.revealPending = false;  // ... at the next frame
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
    rows.setAttribute("aria-hidden", "true");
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
    // What an input method composes, shown on the cursor until it is
    // committed (the textarea itself is not seen).
    const composition = document.createElement("span");
    composition.className = "terminal-composition";
    composition.setAttribute("aria-hidden", "true");
    composition.hidden = true;
    inputPlace.append(textarea, composition);
    element.append(rows, inputPlace);
    parent.append(element);
    this.element = element;
    this.rowsElement = rows;
    this.inputPlaceElement = inputPlace;
    this.textarea = textarea;
    this.compositionElement = composition;
    this.applySize();
    this.keyboard = new KeyboardInput(textarea, (text) => this.send(text), {
      copy: () => this.copySelection(),
      scroll: (pages) => this.scrollPages(pages),
      composing: (text) => this.showComposition(text),
    });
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
    document.addEventListener("copy", (event) => this.copied(event));
    document.addEventListener("keydown", (event) => this.keyAfterSelection(event));
    this.draw();
  }

  // The selection, when it is text of the terminal's rows (null: none).
  rowsSelection() {
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
    const first = selection.getRangeAt(0);
    const last = selection.getRangeAt(selection.rangeCount - 1);
    const rows = this.rowsElement;
    if (!rows.contains(first.startContainer) || !rows.contains(last.endContainer)) return null;
    const range = document.createRange();
    range.setStart(first.startContainer, first.startOffset);
    range.setEnd(last.endContainer, last.endOffset);
    return range;
  }

  // The selected text as terminals copy it: each line without its trailing
  // blanks, the rows of a wrapped line joined into one.
  selectedText(range) {
    const lines = [];
    let open = null;  // the line being joined, its rows so far
    this.drawn.forEach((drawn, index) => {
      if (!range.intersectsNode(drawn.element)) return;
      const part = document.createRange();
      part.selectNodeContents(drawn.element);
      if (range.compareBoundaryPoints(Range.START_TO_START, part) > 0) part.setStart(range.startContainer, range.startOffset);
      if (range.compareBoundaryPoints(Range.END_TO_END, part) < 0) part.setEnd(range.endContainer, range.endOffset);
      let text = part.toString();
      const { line } = drawn;
      const next = this.drawn[index + 1]?.line;
      // A wide character that did not fit at the end of the row left its
      // last column blank.
      if (line.wrapped && next && line.cells[line.cells.length - 1] === " " && next.cells[1] === "") {
        text = text.replace(/ $/, "");
      }
      open = (open ?? "") + text;
      if (!line.wrapped) {
        lines.push(open.trimEnd());
        open = null;
      }
    });
    if (open !== null) lines.push(open.trimEnd());
    return lines.join("\n");
  }

  copied(event) {
    const range = this.rowsSelection();
    if (!range || !event.clipboardData) return;
    event.clipboardData.setData("text/plain", this.selectedText(range));
    event.preventDefault();
  }

  // Ctrl+Insert or Ctrl+Shift+C: the selection in the rows is copied (the
  // browser's copy, which the handler above writes); with none, nothing.
  copySelection() {
    if (this.rowsSelection()) document.execCommand("copy");
  }

  // Shift+PageUp, Shift+PageDown: a screen's height of lines, less one.
  // The view stays where it is put, whatever is drawn before the scroll
  // event comes, until a key is typed.
  scrollPages(pages) {
    const element = this.element;
    const row = element.clientHeight / this.rows;
    element.scrollTop += pages * (element.clientHeight - row);
    this.followOutput = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
    this.revealCursor = false;
    this.revealPending = false;
  }

  // A key typed after a selection with the mouse, while the focus is on
  // no control (the mouse took it from the textarea): the terminal's
  // shortcuts act on the selection; any other key of the terminal's gives
  // the terminal the focus, which ends the selection, and is typed.
  keyAfterSelection(event) {
    const active = document.activeElement;
    if (event.defaultPrevented || (active && active !== document.body)) return;
    if (!this.rowsSelection()) return;
    if (isBrowserKey(event) || MODIFIER_KEYS.has(event.key) || event.key === "Tab") return;
    const action = shortcut(event);
    if (action === "copy" || action === "page up" || action === "page down") {
      this.keyboard.shortcutTyped(event, action);
      return;
    }
    this.focus();
    this.keyboard.keyDown(event);
  }

  showComposition(text) {
    this.compositionElement.textContent = text ?? "";
    this.compositionElement.hidden = text === null;
  }

  // data(text): told each piece of text the keyboards give, as the bytes
  // a terminal sends for the keys.
  onData(listener) {
    this.listeners.push(listener);
  }

  // Typing brings the view back to the cursor: the screen's bottom, and
  // the cursor's row within the window (a zoomed page, a phone's).
  send(text) {
    this.followOutput = true;
    for (const listener of this.listeners) listener(text);
    this.revealCursor = true;
    this.drawSoon();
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
    if (this.revealCursor) this.revealSoon();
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

  // The cursor into view as the next frame is drawn, once for all the keys
  // of that frame: the layout it needs is the frame's own.
  revealSoon() {
    this.revealCursor = false;
    if (this.revealPending) return;
    this.revealPending = true;
    requestAnimationFrame(() => {
      if (!this.revealPending) return;  // the user scrolled back meanwhile
      this.revealPending = false;
      this.cursorElement?.scrollIntoView({ block: "nearest", inline: "nearest" });
    });
  }

  // A row: its cells up to the last that is not blank (a wrapped row's
  // all), or to the cursor; each wide character a box of two columns, the
  // cursor a mark on its cell (on a wide character's second column, the
  // character's mark).
  drawLine(drawn, line, cursor) {
    drawn.version = line.version;
    drawn.cursor = cursor;
    const cells = line.cells;
    let end = cells.length;
    if (!line.wrapped) while (end > 0 && cells[end - 1] === " ") --end;
    if (cursor === null && !cells.includes("")) {
      drawn.element.textContent = cells.slice(0, end).join("");
      return;
    }
    let marked = cursor;
    if (marked !== null) {
      if (cells[marked] === "" && marked > 0) --marked;
      end = Math.max(end, marked + 1);
    }
    const nodes = [];
    let text = "";
    for (let column = 0; column < end; ++column) {
      const wide = cells[column + 1] === "";
      if (!wide && column !== marked) {
        text += cells[column];
        continue;
      }
      if (text) nodes.push(text);
      text = "";
      const box = document.createElement("span");
      box.className = [wide ? "wide" : "", column === marked ? "terminal-cursor" : ""].join(" ").trim();
      box.textContent = cells[column] || " ";
      nodes.push(box);
      if (column === marked) this.cursorElement = box;
      if (wide) ++column;
    }
    if (text) nodes.push(text);
    drawn.element.replaceChildren(...nodes);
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
