// The page: the program at a terminal, its coefficient file (the demo data
// built in, or the user's own), and the report of the last run to take away.
import { element } from "./dom.js";
import { embeddedBytes, unpackedBytes } from "./embedded_bytes.js";
import { FileInput } from "./file_input.js";
import { FileView } from "./file_view.js";
import { COEFFICIENT_FILE, ProgramRun, REPORT_FILE } from "./program_run.js";
import { Terminal } from "./terminal.js";
import { Transcript } from "./transcript.js";

// The terminal is 80 columns wide where they fit; on a narrower screen (a
// phone's) it has as many as fit, at least 40, in a smaller font if need be.
const COLUMNS = 80;
const FEWEST_COLUMNS = 40;
const ROWS = 25;
const FONT_SIZE = 15;
const SMALLEST_FONT_SIZE = 8;
const FONT_FAMILY = "monospace";

// What the terminal is fitted to, in one measure (one layout of the
// page): the pixels the terminal's box has for it (its parent's width less
// the box's padding), the width of one column of its font at `size` pixels
// (a run of W's), and the room its scrollbar takes.
function measureTerminal(box, size) {
  const probe = document.createElement("div");
  probe.className = "terminal";
  probe.style.cssText = `position:absolute;visibility:hidden;height:2em;font-family:${FONT_FAMILY};font-size:${size}px`;
  const run = document.createElement("span");
  run.style.whiteSpace = "pre";
  run.textContent = "W".repeat(32);
  probe.append(run);
  document.body.append(probe);
  const style = getComputedStyle(box);
  const measured = {
    available: box.parentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
    column: run.getBoundingClientRect().width / 32,
    scrollbar: probe.offsetWidth - probe.clientWidth,
  };
  probe.remove();
  return measured;
}

// The columns and the font size for the terminal in `box`.
function fitTerminal(box) {
  const { available, column, scrollbar } = measureTerminal(box, FONT_SIZE);
  const room = available - scrollbar;
  const columns = Math.floor(room / column);
  if (columns >= FEWEST_COLUMNS) return { columns: Math.min(columns, COLUMNS), fontSize: FONT_SIZE };
  let fontSize = FONT_SIZE - 1;
  while (fontSize > SMALLEST_FONT_SIZE && FEWEST_COLUMNS * measureTerminal(box, fontSize).column > room) --fontSize;
  return { columns: FEWEST_COLUMNS, fontSize };
}

class Page {
  constructor() {
    const { columns, fontSize } = this.terminalSize();
    this.terminal = new Terminal({
      columns,
      rows: ROWS,
      scrollback: 1000,
      fontFamily: FONT_FAMILY,
      fontSize,
    });
    this.terminal.open(element("terminal"));
    // Told on coming into the terminal: Tab leaves it, and the way back.
    this.terminal.textarea.setAttribute("aria-describedby", "keyboard-help");
    this.transcript = new Transcript(element("transcript"));
    this.terminal.onData((text) => this.keyTyped(text));
    window.addEventListener("resize", () => this.fitToWidth());
    // The demo data, unpacked once; a run is given it, or the user's own
    // file, as bytes or their promise.
    this.demoCoefficients = unpackedBytes("demo-coefficients");
    this.coefficients = { bytes: this.demoCoefficients, name: null };
    this.fileView = new FileView({ runOn: (bytes, name) => this.choose(this.beginChoice(), bytes, name) });
    this.fileView.checkLater(this.demoCoefficients, null);
    this.module = null;
    this.run = null;
    this.reportUrl = null;
    this.runNumber = 0;
    // Keys typed go to the run under way once its program has read the
    // terminal.  Until then (the run is starting), and from a choice of
    // file or a press of a button that ends the run under way until the
    // run that replaces it first reads, they are held here, in the order
    // typed, and that run is given them at its first read: its line
    // discipline echoes them after its prompt, as a terminal's type-ahead,
    // and a Ctrl-C among them ends it.  No key typed after such a choice
    // reaches the run being ended.
    this.keysFor = null;  // the run that takes the keys as they come; null: they are held
    this.heldKeys = "";
    this.choice = null;  // the choice of file whose run is yet to start (see beginChoice), or null

    element("run-again").addEventListener("click", () => {
      this.endRunUnderWay();
      this.start();
    });
    this.fileInput = new FileInput(element("coefficient-file"));
    element("use-demo").addEventListener("click", () => {
      const choice = this.beginChoice();
      this.fileInput.clear();
      this.demoCoefficients.then((bytes) => this.choose(choice, bytes, null));
    });
    // On a touch screen, with no Ctrl key: the button types Ctrl-C.
    element("interrupt").addEventListener("click", () => this.terminal.send("\x03"));
    element("coefficient-file").addEventListener("change", (event) => {
      const [file] = event.target.files;
      if (file) this.chooseFile(file);
    });
    this.acceptDroppedFiles();
  }

  terminalSize() {
    return fitTerminal(element("terminal"));
  }

  // A change of the window's width (a phone turned) refits the terminal,
  // which wraps what is on it again.
  fitToWidth() {
    const { columns, fontSize } = this.terminalSize();
    if (columns !== this.terminal.columns || fontSize !== this.terminal.fontSize) {
      this.terminal.resize(columns, ROWS, fontSize);
    }
  }

  acceptDroppedFiles() {
    const body = document.body;
    body.addEventListener("dragover", (event) => {
      event.preventDefault();
      body.classList.add("dropping");
    });
    body.addEventListener("dragleave", () => body.classList.remove("dropping"));
    body.addEventListener("drop", (event) => {
      event.preventDefault();
      body.classList.remove("dropping");
      const [file] = event.dataTransfer.files;
      if (file) this.chooseFile(file);
    });
  }

  keyTyped(text) {
    this.fileView.keyTyped();
    if (this.keysFor) this.keysFor.type(text);
    else this.heldKeys += text;
  }

  // The run under way is to end: keys typed from now on are held for the
  // run that replaces it, which the user types them for.  The focus is
  // the terminal's at once, so that they are typed there (not into the
  // file input, say, or on the button pressed).
  endRunUnderWay() {
    this.keysFor = null;
    this.terminal.focus();
  }

  // The run's program reads the terminal: at its first read the run is
  // given the keys held, unless a file chosen is to replace it.
  programReads(run) {
    this.fileView.programWaits();
    if (run === this.run && this.choice === null && this.keysFor !== run) this.takeKeys(run);
  }

  // The keys held, then every key as it comes, are the run's.
  takeKeys(run) {
    this.keysFor = run;
    const held = this.heldKeys;
    this.heldKeys = "";
    if (held !== "") this.keyTyped(held);
  }

  // A file chosen or dropped, or the demo data asked for: a choice that
  // a later one replaces.
  beginChoice() {
    const choice = {};
    this.choice = choice;
    element("file-unread").hidden = true;
    this.endRunUnderWay();
    return choice;
  }

  async chooseFile(file) {
    const choice = this.beginChoice();
    let bytes = null;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      // The file cannot be read (a folder dropped, say): the page says so,
      // the input shows the file the program runs on, and the run under
      // way goes on, given the keys typed meanwhile.
      if (choice !== this.choice) return;
      this.giveUpChoice();
      this.fileInput.restore();
      const unread = element("file-unread");
      unread.textContent = `"${file.name}" could not be read: a folder, or a file moved or not readable. `
        + "The program runs on the file it had.";
      unread.hidden = false;
      return;
    }
    if (choice !== this.choice) return;
    this.fileInput.show(file);
    this.choose(choice, bytes, file.name);
  }

  giveUpChoice() {
    this.choice = null;
    if (this.run) this.takeKeys(this.run);
  }

  // A chosen coefficient file is the program's from the run that starts now
  // on, once the checker has looked at it (the demo data is checked later,
  // when the program has waited a while for its epoch).
  async choose(choice, bytes, name) {
    if (choice !== this.choice) return;
    if (name === null) {
      this.fileView.checkLater(bytes, name);
    } else {
      await this.fileView.checkNow(bytes, name);
      if (choice !== this.choice) return;
    }
    this.choice = null;
    this.coefficients = { bytes, name };
    element("coefficient-source").textContent = name === null
      ? `the demonstration data built into this page (${bytes.length} bytes)`
      : `${this.fileView.describe(bytes, name)} (${bytes.length} bytes), given to the program as ${COEFFICIENT_FILE}`;
    element("use-demo").hidden = name === null;
    this.start();
  }

  show(bytes) {
    this.terminal.write(bytes);
  }

  setStatus(text, state) {
    const status = element("status");
    status.textContent = text;
    status.dataset.state = state;
  }

  // Starts a fresh run of the program on a cleared screen; a run under way
  // is ended first, and nothing of it runs on.
  async start() {
    const number = ++this.runNumber;
    this.keysFor = null;
    if (this.run) this.run.stop();
    this.offerReport(null);
    element("no-report").hidden = true;
    this.fileView.runStarts();
    this.terminal.reset();
    this.transcript.clear();
    // The focus is given as the next frame is drawn: giving it lays the
    // page out, which that frame does anyway.
    requestAnimationFrame(() => this.terminal.focus());
    this.setStatus("The program is running. Type at the terminal; Ctrl-C ends the run.", "running");
    element("interrupt").disabled = false;
    // The program is compiled once, for every run; keys typed meanwhile
    // are held for the run's first read.
    if (!this.module) this.module = WebAssembly.compile(embeddedBytes("program-wasm"));
    const run = new ProgramRun({
      module: this.module,
      coefficients: this.coefficients.bytes,
      show: (bytes) => this.show(bytes),
      written: (bytes, stream) => {
        this.transcript.write(bytes);
        this.fileView.programWrote(bytes, stream);
      },
      onRead: () => this.programReads(run),
    });
    this.run = run;
    const outcome = await run.run();
    if (number !== this.runNumber) return;
    // The screen shows all the run wrote before its end is told.
    this.terminal.write("", () => this.finish(outcome, run.coefficients, run.tty.linesRead));
  }

  finish(outcome, coefficients, linesRead) {
    this.transcript.flush();
    // No run is under way to end until the next starts.
    element("interrupt").disabled = true;
    this.offerReport(outcome.report);
    this.fileView.runEnded(coefficients, outcome, linesRead);
    element("no-report").hidden = outcome.report !== null;
    if (outcome.failure) {
      // A trap of the WebAssembly (an abort, say) or a fault of the page.
      this.setStatus(`The run ended abnormally: ${outcome.failure}`, "failed");
    } else if (outcome.interrupted) {
      this.setStatus("The run was interrupted (Ctrl-C).", "interrupted");
    } else {
      this.setStatus(`The run has ended, exit status ${outcome.status}.`, "ended");
    }
    element("status").dataset.exitStatus = outcome.status === null ? "" : String(outcome.status);
  }

  offerReport(report) {
    const link = element("report");
    if (this.reportUrl) URL.revokeObjectURL(this.reportUrl);
    this.reportUrl = null;
    if (report === null) {
      link.hidden = true;
      link.removeAttribute("href");
      return;
    }
    this.reportUrl = URL.createObjectURL(new Blob([report], { type: "application/octet-stream" }));
    link.href = this.reportUrl;
    link.textContent = `Download the report ${REPORT_FILE} (${report.length} bytes)`;
    link.hidden = false;
    element("no-report").hidden = true;
  }
}

window.addEventListener("DOMContentLoaded", () => {
  const page = new Page();
  window.talvorinPage = page;
  page.start();
});
