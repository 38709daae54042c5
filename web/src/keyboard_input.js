// What the keyboards give the terminal, as the bytes a terminal sends for
// the keys.  Each piece of text reaches the program's line once.
//
// Keys that are no text (Enter, Backspace, the arrows, Ctrl and a letter)
// are taken at their keydown, and so is a hardware key's character.  Text
// of every other kind (an on-screen keyboard's word, an input method's
// composition, a paste) is let into the hidden textarea and sent from
// there.  The textarea holds what was typed since the last Enter, a tail
// of the line being typed, so a screen reader reads it out, and an edit of
// it (an autocorrection that replaces a word, a deletion) is made on the
// line as a terminal user would make it: the changed characters erased,
// the new ones typed.
//
// Tab and Shift+Tab are the page's: they move the focus, as on every web
// page, and type nothing; no TAB can be typed.
//
// The shortcuts of a terminal's window are kept: Shift+Insert, Ctrl-V and
// Ctrl+Shift+V paste (the browser's paste, which comes as input);
// Ctrl+Insert and Ctrl+Shift+C copy the terminal's selection, and type
// nothing without one; Shift+PageUp and Shift+PageDown scroll the lines
// above the screen.  The browser's own keys (find, reload, print, save,
// the address bar, full screen, the developer tools) are left to the
// browser and type nothing.

const ERASE = "\x7f";  // what the Backspace key sends

// The keys that send a sequence of their own.
const KEY_SEQUENCES = {
  Enter: "\r",
  Backspace: ERASE,
  Escape: "\x1b",
  ArrowUp: "\x1b[A",
  ArrowDown: "\x1b[B",
  ArrowRight: "\x1b[C",
  ArrowLeft: "\x1b[D",
  Home: "\x1b[H",
  End: "\x1b[F",
  Insert: "\x1b[2~",
  Delete: "\x1b[3~",
  PageUp: "\x1b[5~",
  PageDown: "\x1b[6~",
  F1: "\x1bOP",
  F2: "\x1bOQ",
  F3: "\x1bOR",
  F4: "\x1bOS",
  F5: "\x1b[15~",
  F6: "\x1b[17~",
  F7: "\x1b[18~",
  F8: "\x1b[19~",
  F9: "\x1b[20~",
  F10: "\x1b[21~",
  F11: "\x1b[23~",
  F12: "\x1b[24~",
};

// Ctrl and a key: the control character (Ctrl-@ to Ctrl-_, Ctrl-? the
// erase), or null for a key that has none.
function controlCharacter(key) {
  if (key.length !== 1) return null;
  if (key === "?") return ERASE;
  if (key === " " || key === "2") return "\x00";
  const code = key.toUpperCase().charCodeAt(0);
  if (code >= 0x40 && code <= 0x5f) return String.fromCharCode(code & 0x1f);
  return null;
}

// Characters of a string, as the line discipline erases them (code points).
const characters = (text) => [...text].length;

function commonPrefixLength(a, b) {
  let length = 0;
  while (length < a.length && length < b.length && a[length] === b[length]) ++length;
  // An edit that starts inside a surrogate pair erases the whole character.
  if (length > 0 && length < a.length && /[\udc00-\udfff]/.test(a[length])) --length;
  return length;
}

// The browser's own keys: a function key, with any modifiers, or Ctrl
// (and Shift) and a letter.
const BROWSER_FUNCTION_KEYS = new Set(["F3", "F5", "F6", "F11", "F12"]);
const BROWSER_CONTROL_LETTERS = new Set(["f", "r", "p", "s"]);

export function isBrowserKey(event) {
  if (BROWSER_FUNCTION_KEYS.has(event.key)) return true;
  return event.ctrlKey && !event.altKey && !event.metaKey && BROWSER_CONTROL_LETTERS.has(event.key.toLowerCase());
}

const onlyShift = (event) => event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
const onlyControl = (event) => event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey;
const controlShift = (event) => event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey;

// What a shortcut of the terminal's window does: "paste" (the browser
// pastes), "copy", "cut" (the browser's, of the textarea, which shows
// nothing selected), "page up", "page down"; null: no shortcut.
export function shortcut(event) {
  const key = event.key;
  if (key === "Insert" && onlyShift(event)) return "paste";
  if (key === "Delete" && onlyShift(event)) return "cut";
  if (key === "Insert" && onlyControl(event)) return "copy";
  if (controlShift(event) && key.toLowerCase() === "c") return "copy";
  if (event.ctrlKey && !event.altKey && !event.metaKey && key.toLowerCase() === "v") return "paste";
  if (key === "PageUp" && onlyShift(event)) return "page up";
  if (key === "PageDown" && onlyShift(event)) return "page down";
  return null;
}

const isComposition = (event) => event.isComposing || /Composition/.test(event.inputType);

export class KeyboardInput {
  // textarea: the terminal's input; send(text): the keys' bytes to the
  // program's line; actions: { copy(), scroll(pages), composing(text) },
  // the terminal's copy of its selection, its scrolling of the lines above
  // the screen (pages: -1 up, 1 down) and its showing of what an input
  // method composes (null: nothing now).
  constructor(textarea, send, actions = {}) {
    this.textarea = textarea;
    this.send = send;
    this.actions = actions;
    this.before = null;  // the textarea's text as an edit, or a composition, found it
    textarea.addEventListener("keydown", (event) => this.keyDown(event));
    textarea.addEventListener("beforeinput", (event) => this.beforeEdit(event));
    textarea.addEventListener("input", (event) => this.edited(event));
    textarea.addEventListener("compositionstart", () => {
      this.before = this.textarea.value;
    });
    textarea.addEventListener("compositionupdate", (event) => this.actions.composing?.(event.data || null));
    textarea.addEventListener("compositionend", () => {
      this.actions.composing?.(null);
      this.editEnded();
    });
  }

  // Nothing typed: a fresh line.
  clear() {
    this.textarea.value = "";
    this.before = null;
  }

  keyDown(event) {
    // A key whose text an input method gives afterwards in an `input`
    // event (Android's keyboards, an input method composing): that event
    // is the text, sent once, whenever it comes.
    if (event.isComposing || event.keyCode === 229) return;
    // Tab moves the focus; Ctrl-I, the same byte, types nothing.
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "i") {
      event.preventDefault();
      return;
    }
    if (isBrowserKey(event)) return;
    const action = shortcut(event);
    if (action !== null) {
      this.shortcutTyped(event, action);
      return;
    }
    const keys = this.keySequence(event);
    if (keys !== null) {
      event.preventDefault();
      this.keyTyped(event.key, keys);
      return;
    }
    // A character key without a modifier is its character, sent at once and
    // added to the textarea's tail by the page: the browser's own editing
    // of the textarea (a command, and a layout of the page, for each key)
    // is saved.  Other text (with Alt or AltGr, a dead key's, an input
    // method's) comes as input.
    if (!event.ctrlKey && !event.altKey && !event.metaKey && [...event.key].length === 1) {
      event.preventDefault();
      this.textarea.value += event.key;
      this.send(event.key);
    }
  }

  // A paste or a cut is the browser's (a paste comes as input); the others
  // are the terminal's, and type nothing.
  shortcutTyped(event, action) {
    if (action === "paste" || action === "cut") return;
    event.preventDefault();
    if (action === "copy") this.actions.copy?.();
    else this.actions.scroll?.(action === "page up" ? -1 : 1);
  }

  // The bytes of a key that is no text, or null: its text comes as input
  // (or the browser has it: a shortcut of the system's).
  keySequence(event) {
    if (event.metaKey) return null;
    if (event.ctrlKey && !event.altKey) {
      const control = controlCharacter(event.key);
      if (control !== null) return control;
    }
    return KEY_SEQUENCES[event.key] ?? null;
  }

  // The textarea follows the line: Backspace takes its last character,
  // Enter ends the line, and any other control character edits the line
  // in a way the textarea does not show (Ctrl-U, an arrow's sequence): it
  // is left an empty tail.
  keyTyped(key, keys) {
    const value = this.textarea.value;
    if (key === "Backspace") this.textarea.value = [...value].slice(0, -1).join("");
    else this.textarea.value = "";
    this.send(keys);
  }

  beforeEdit(event) {
    if (isComposition(event)) return;
    this.before = this.textarea.value;
    // Backspace on an on-screen keyboard with nothing left in the textarea
    // still erases the line's last character.
    const nothingToDelete = this.textarea.selectionStart === 0 && this.textarea.selectionEnd === 0;
    if (event.inputType === "deleteContentBackward" && nothingToDelete) this.send(ERASE);
  }

  edited(event) {
    if (!isComposition(event)) this.editEnded();
  }

  // An edit, or a composition, has ended: its text, as it now stands in
  // the textarea.
  editEnded() {
    const before = this.before;
    this.before = null;
    if (before !== null) this.sendEdit(before, this.textarea.value);
  }

  // The line's tail `before` becomes `after`: the characters after their
  // common start erased, the rest of `after` typed (a line break as
  // Enter).  A finished line is the program's: the textarea keeps the line
  // now typed.
  sendEdit(before, after) {
    const start = Math.max(commonPrefixLength(before, after), before.lastIndexOf("\n") + 1);
    const erased = characters(before.slice(start));
    const typed = after.slice(start).replace(/\r?\n/g, "\r");
    const keys = ERASE.repeat(erased) + typed;
    const lineBreak = after.lastIndexOf("\n");
    if (lineBreak >= 0) this.textarea.value = after.slice(lineBreak + 1);
    if (keys !== "") this.send(keys);
  }
}
