// What the keyboards give the terminal: the keys xterm.js turns into the
// bytes a terminal sends, and the text that on-screen keyboards, input
// methods and autocorrection put into xterm's hidden textarea without a key
// that xterm handles.  Each piece of text reaches the program's line once.
//
// With the screen reader's mode on, xterm leaves the keys it handles to
// their default as well, so the textarea holds what was typed since the
// last Enter: a screen reader reads it out.  Text that comes as an `input`
// event alone (an `insertText` with no key, or after a keyCode-229 key) is
// the page's to send; xterm sends none of it in that mode.  The page keeps
// the textarea's text after its last line break a tail of the line being
// typed, so an edit of it (an autocorrection that replaces a word, a
// deletion) is made on the line as a terminal user would make it: the
// changed characters erased, the new ones typed.
//
// Tab and Shift+Tab are the page's: they move the focus, as on every web
// page, and type nothing; no TAB can be typed.

const ERASE = "\x7f";  // what the Backspace key sends

// Characters of a string, as the line discipline erases them (code points).
const characters = (text) => [...text].length;

function commonPrefixLength(a, b) {
  let length = 0;
  while (length < a.length && length < b.length && a[length] === b[length]) ++length;
  // An edit that starts inside a surrogate pair erases the whole character.
  if (length > 0 && length < a.length && /[\udc00-\udfff]/.test(a[length])) --length;
  return length;
}

// xterm sends composed text itself, once the composition ends.
const isComposition = (event) => event.isComposing || /Composition/.test(event.inputType);

export class KeyboardInput {
  // terminal: the xterm.js Terminal, opened; send(text): the text to the
  // program's line, as the bytes a terminal sends.
  constructor(terminal, send) {
    this.terminal = terminal;
    this.send = send;
    this.textarea = terminal.textarea;
    this.handlingKey = false;  // xterm is handling a key event now
    this.keySent = false;  // xterm has sent the data of the key now down
    this.before = null;  // the textarea's text as an edit found it
    terminal.attachCustomKeyEventHandler((event) => this.passToTerminal(event));
    terminal.onData((data) => this.terminalSent(data));
    this.textarea.addEventListener("beforeinput", (event) => this.beforeEdit(event));
    this.textarea.addEventListener("input", (event) => this.edited(event));
  }

  // Whether xterm is to handle a key event (false: the page's, or the
  // browser's default).
  passToTerminal(event) {
    if (event.type === "keydown") this.keySent = false;
    // What xterm sends before its handler returns is the key's data; what
    // it sends later (a composition's text, at its next turn) is not.
    this.handlingKey = true;
    queueMicrotask(() => {
      this.handlingKey = false;
    });
    if (event.type === "keyup") {
      this.keySent = false;
      return event.key !== "Tab";
    }
    // Tab moves the focus; Ctrl-I, the same byte, types nothing either.
    if (event.key === "Tab" || (event.ctrlKey && event.key.toLowerCase() === "i")) return false;
    // A key whose text an input method gives afterwards in an `input`
    // event (Android's keyboards, an input method between compositions):
    // that event is the text, sent once, whenever it comes.  xterm would
    // look for it in the textarea at its next turn, and miss what comes
    // later.
    if (event.type === "keydown" && event.keyCode === 229 && !event.isComposing) return false;
    return true;
  }

  // xterm sent the data of a key, or of a composition.  A control
  // character edits the line in a way the textarea does not show (Ctrl-U,
  // an arrow's escape sequence): the textarea is emptied, an empty tail.
  terminalSent(data) {
    if (this.handlingKey) this.keySent = true;
    if (/[\x00-\x1f]/.test(data)) this.textarea.value = "";
  }

  beforeEdit(event) {
    if (isComposition(event)) return;
    this.before = this.textarea.value;
    // Backspace on an on-screen keyboard with nothing left in the textarea
    // still erases the line's last character.
    const fromKeyboard = !this.keySent;
    const nothingToDelete = this.textarea.selectionStart === 0 && this.textarea.selectionEnd === 0;
    if (fromKeyboard && event.inputType === "deleteContentBackward" && nothingToDelete) this.send(ERASE);
  }

  edited(event) {
    const before = this.before;
    this.before = null;
    if (isComposition(event) || before === null) return;
    const after = this.textarea.value;
    if (!this.keySent) this.sendEdit(before, after);
    this.keySent = false;
    // A finished line is the program's: the textarea keeps the line now
    // typed.
    const lineBreak = after.lastIndexOf("\n");
    if (lineBreak >= 0) this.textarea.value = after.slice(lineBreak + 1);
  }

  // The line's tail `before` becomes `after`: the characters after their
  // common start erased, the rest of `after` typed (a line break as Enter).
  sendEdit(before, after) {
    const start = Math.max(commonPrefixLength(before, after), before.lastIndexOf("\n") + 1);
    const erased = characters(before.slice(start));
    const typed = after.slice(start).replace(/\r?\n/g, "\r");
    const keys = ERASE.repeat(erased) + typed;
    if (keys !== "") this.send(keys);
  }
}
