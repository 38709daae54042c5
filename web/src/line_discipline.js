// The terminal's line discipline, as a Linux terminal in its usual mode
// (canonical input with echo, ECHOE, ECHOCTL, ECHOKE, ICRNL, ISIG for
// Ctrl-C only, IUTF8; output with ONLCR) gives it to a program at its
// standard streams.
//
// Keys come in as the terminal sends them; they are edited into a line,
// echoed, and a finished line (ended by Enter, or by Ctrl-D) is queued for
// the program's reads.  A read takes at most one line, the whole line or as
// much of it as fits; Ctrl-D at the start of a line makes one read give no
// bytes: the end of the data.  Keys typed while the program runs are
// queued as at a terminal.  Ctrl-C echoes ^C, drops what was queued and
// interrupts the run.  Ctrl-Z is an ordinary control character here: the
// program gets byte 26, as at a Windows console.

const INTERRUPT = 0x03;  // Ctrl-C
const END_OF_FILE = 0x04;  // Ctrl-D
const BACKSPACE = 0x08;  // Ctrl-H: moves the cursor back; typed, an ordinary character
const TAB = 0x09;
const NEWLINE = 0x0a;
const RETURN = 0x0d;
const KILL_LINE = 0x15;  // Ctrl-U
const ERASE_WORD = 0x17;  // Ctrl-W
const ERASE = 0x7f;  // what the Backspace key sends, the terminal's erase character

// A canonical line holds 4095 characters; the newline always fits after
// them.  Characters typed past that are echoed and dropped, as Linux does.
export const LINE_LIMIT = 4095;

const encoder = new TextEncoder();
const lineDecoder = new TextDecoder();

export class Interrupted extends Error {
  constructor() {
    super("interrupted by Ctrl-C");
  }
}

// Output processing: each LF goes to the screen as CR LF (ONLCR).
export function mapNewlines(bytes) {
  let count = 0;
  for (const byte of bytes) if (byte === NEWLINE) ++count;
  if (count === 0) return bytes;
  const mapped = new Uint8Array(bytes.length + count);
  let at = 0;
  for (const byte of bytes) {
    if (byte === NEWLINE) mapped[at++] = RETURN;
    mapped[at++] = byte;
  }
  return mapped;
}

function isContinuation(byte) {
  return (byte & 0xc0) === 0x80;
}

function isControl(byte) {
  return byte < 0x20 || byte === ERASE;
}

export class LineDiscipline {
  // echo(bytes): shows bytes on the screen (already mapped for the screen).
  // interrupt(): ends the run at Ctrl-C.
  constructor({ echo, interrupt }) {
    this.echo = echo;
    this.interrupt = interrupt;
    this.line = [];  // the line being typed, as bytes
    this.lines = [];  // finished lines, each a Uint8Array; an empty one is the end of the data
    this.waiting = null;  // the program's read waiting for a line: {resolve, reject}
    this.closed = false;
    this.linesRead = [];  // the lines the program has read whole, as text without their line ends
    this.partRead = [];  // the parts of the line being read, as the reads took them
  }

  // Keys from the terminal, as the text it sends for them.
  receive(text) {
    if (this.closed) return;
    for (const byte of encoder.encode(text)) this.receiveByte(byte);
  }

  receiveByte(byte) {
    switch (byte) {
    case INTERRUPT: return this.interruptRun();
    case RETURN:
    case NEWLINE: return this.endLine(true);
    case END_OF_FILE: return this.endLine(false);
    case ERASE: return this.eraseCharacter();
    case KILL_LINE: return this.killLine();
    case ERASE_WORD: return this.eraseWord();
    default: return this.addByte(byte);
    }
  }

  addByte(byte) {
    if (this.line.length < LINE_LIMIT) this.line.push(byte);
    if (isControl(byte) && byte !== TAB) {
      this.echo(Uint8Array.of(0x5e, byte ^ 0x40));  // ^X
    } else {
      this.echo(Uint8Array.of(byte));
    }
  }

  // Enter ends the line with LF; Ctrl-D ends it as it stands, and on an
  // empty line that is the end of the data.
  endLine(withNewline) {
    if (withNewline) {
      this.line.push(NEWLINE);
      this.echo(Uint8Array.of(RETURN, NEWLINE));
    }
    this.lines.push(Uint8Array.from(this.line));
    this.line = [];
    this.wake();
  }

  // The columns on the screen of the character that starts at `start`.
  erasedWidth(start) {
    const byte = this.line[start];
    if (byte === TAB) return this.tabWidth(start);
    return isControl(byte) ? 2 : 1;
  }

  tabWidth(start) {
    let column = 0;
    for (let i = 0; i < start; ++i) {
      const byte = this.line[i];
      if (byte === TAB) column += 8 - (column % 8);
      else if (!isContinuation(byte)) column += isControl(byte) ? 2 : 1;
    }
    return 8 - (column % 8);
  }

  // Backspace erases the last character, all of its UTF-8 bytes: on the
  // screen its columns are blanked (a tab's are only stepped back over).
  eraseCharacter() {
    if (this.line.length === 0) return;
    let start = this.line.length - 1;
    while (start > 0 && isContinuation(this.line[start])) --start;
    const tab = this.line[start] === TAB;
    const width = this.erasedWidth(start);
    this.line.length = start;
    const erase = [];
    for (let i = 0; i < width; ++i) erase.push(...(tab ? [BACKSPACE] : [BACKSPACE, 0x20, BACKSPACE]));
    this.echo(Uint8Array.from(erase));
  }

  killLine() {
    while (this.line.length > 0) this.eraseCharacter();
  }

  eraseWord() {
    const blank = (byte) => byte === 0x20 || byte === TAB;
    while (this.line.length > 0 && blank(this.line[this.line.length - 1])) this.eraseCharacter();
    while (this.line.length > 0 && !blank(this.line[this.line.length - 1])) this.eraseCharacter();
  }

  interruptRun() {
    this.echo(Uint8Array.of(0x5e, 0x43));  // ^C
    this.line = [];
    this.lines = [];
    this.closed = true;
    const waiting = this.waiting;
    this.waiting = null;
    if (waiting) waiting.reject(new Interrupted());
    this.interrupt();
  }

  // The run is given up: its waiting read fails, keys are no longer taken.
  abandon() {
    this.closed = true;
    const waiting = this.waiting;
    this.waiting = null;
    if (waiting) waiting.reject(new Interrupted());
  }

  // The run has ended: keys are no longer taken.
  close() {
    this.closed = true;
  }

  wake() {
    const waiting = this.waiting;
    if (!waiting || this.lines.length === 0) return;
    this.waiting = null;
    waiting.resolve();
  }

  // One read of at most `size` bytes: the bytes now, or a promise of them
  // once a line is there.  Once keys are no longer taken (a Ctrl-C typed
  // before the read, say), a read with no line left fails at once.
  read(size) {
    if (this.lines.length > 0) return this.take(size);
    if (this.closed) return Promise.reject(new Interrupted());
    return new Promise((resolve, reject) => {
      this.waiting = { resolve: () => resolve(this.take(size)), reject };
    });
  }

  take(size) {
    const line = this.lines[0];
    if (line.length <= size) {
      this.lines.shift();
      this.lineTaken(line);
      return line;
    }
    this.lines[0] = line.subarray(size);
    this.partRead.push(line.subarray(0, size));
    return line.subarray(0, size);
  }

  // A line's last part has been read: the line is kept as the program read
  // it (a read that gives no bytes, the end of the data, is no line).
  lineTaken(last) {
    const parts = [...this.partRead, last];
    this.partRead = [];
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    if (bytes.length > 0) this.linesRead.push(lineDecoder.decode(bytes).replace(/\r?\n$/, ""));
  }
}
