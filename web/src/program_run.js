// One run of the program: a fresh instance of its WebAssembly, its standard
// streams on the terminal, and a current directory of its own in memory
// that holds the coefficient file the run was given.
import { Fd, File, PreopenDirectory, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";

import { Interrupted, LineDiscipline, mapNewlines } from "./line_discipline.js";
import { Suspender } from "./suspender.js";

export const COEFFICIENT_FILE = "KVR_coeff_00.inp";
export const REPORT_FILE = "coeff_talvorin-7.dat";
const PROGRAM_NAME = "coeff_talvorin-7";

// File reads give the page its turn after each so many bytes: a very large
// file keeps the tab responsive and can be interrupted.
const BYTES_BETWEEN_TURNS = 1 << 20;

const ERRNO_SUCCESS = 0;

function characterDevice(rights) {
  const fdstat = new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0);
  // No seek or tell right: a terminal, for wasi-libc's isatty.
  fdstat.fs_rights_base = BigInt(rights | wasi.RIGHTS_POLL_FD_READWRITE | wasi.RIGHTS_FD_FDSTAT_SET_FLAGS);
  return fdstat;
}

// The terminal as the program's standard input; its reads are served by
// the run itself, which may pause the program for them.
class TerminalInput extends Fd {
  fd_fdstat_get() {
    return { ret: ERRNO_SUCCESS, fdstat: characterDevice(wasi.RIGHTS_FD_READ) };
  }
  fd_filestat_get() {
    return { ret: ERRNO_SUCCESS, filestat: new wasi.Filestat(0n, wasi.FILETYPE_CHARACTER_DEVICE, 0n) };
  }
  fd_fdstat_set_flags() {
    return ERRNO_SUCCESS;
  }
}

// The terminal as standard output or error stream: both go to the screen.
class TerminalOutput extends Fd {
  constructor(show) {
    super();
    this.show = show;
  }
  fd_fdstat_get() {
    return { ret: ERRNO_SUCCESS, fdstat: characterDevice(wasi.RIGHTS_FD_WRITE) };
  }
  fd_filestat_get() {
    return { ret: ERRNO_SUCCESS, filestat: new wasi.Filestat(0n, wasi.FILETYPE_CHARACTER_DEVICE, 0n) };
  }
  fd_fdstat_set_flags() {
    return ERRNO_SUCCESS;
  }
  fd_write(data) {
    this.show(data);
    return { ret: ERRNO_SUCCESS, nwritten: data.byteLength };
  }
}

function nextTurn() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// The outcome of a run: how it ended and the report it left (null when it
// left none).
export class Outcome {
  constructor({ status, interrupted, failure, report }) {
    this.status = status;  // the exit status, or null
    this.interrupted = interrupted;
    this.failure = failure;  // a fault of the page's own side, or null
    this.report = report;
  }
}

export class ProgramRun {
  // module: the compiled program, or its promise; coefficients: the bytes of its
  // coefficient file, or their promise; show(bytes): puts bytes on the terminal's screen;
  // written(bytes, stream): told the bytes the program writes on its output
  // (stream 1) or error stream (2), not the echo; onRead(): told of each
  // read of the terminal.  A program of the project that runs with no
  // terminal (the checker) is given its command line and its three standard
  // streams instead, and has no line discipline.
  constructor({
    module, coefficients, show, written = () => {}, onRead = () => {}, commandLine = [PROGRAM_NAME], streams = null,
  }) {
    this.module = module;
    this.show = show;
    this.onRead = onRead;
    this.commandLine = commandLine;
    this.streams = streams;
    this.atTerminal = streams === null;
    this.interrupted = false;
    // The terminal's line discipline, which knows the lines the program read.
    this.tty = this.atTerminal ? new LineDiscipline({ echo: show, interrupt: () => this.interrupt() }) : null;
    this.output = (stream) => (bytes) => {
      show(mapNewlines(bytes));
      written(bytes, stream);
    };
    this.coefficients = coefficients;
    this.directory = null;  // the run's current directory, once it starts
    this.wasi = null;
    this.suspender = new Suspender();
    this.bytesSinceTurn = 0;
    this.interruptedTurn = null;  // rejects a turn under way at Ctrl-C
  }

  // Keys typed at the terminal.
  type(text) {
    if (this.tty) this.tty.receive(text);
  }

  // Ends the run at once, without a word on the screen: a new run replaces it.
  stop() {
    if (this.tty) this.tty.abandon();
    this.interrupt();
  }

  interrupt() {
    this.interrupted = true;
    if (this.interruptedTurn) this.interruptedTurn(new Interrupted());
  }

  imports() {
    const system = { ...this.wasi.wasiImport };
    const readFile = system.fd_read;
    const preadFile = system.fd_pread;
    system.fd_read = this.suspender.wrap((fd, iovs, count, nread) =>
      fd === 0 && this.atTerminal
        ? this.readTerminal(iovs, count, nread) : this.readFile(readFile, [fd, iovs, count, nread]));
    system.fd_pread = this.suspender.wrap((fd, iovs, count, offset, nread) =>
      this.readFile(preadFile, [fd, iovs, count, offset, nread]));
    return { wasi_snapshot_preview1: system };
  }

  memory() {
    return this.instance.exports.memory.buffer;
  }

  // One read of the terminal: at most one line, into the first buffer.
  readTerminal(iovs, count, nread) {
    const view = new DataView(this.memory());
    let buffer = 0;
    let size = 0;
    for (let i = 0; i < count && size === 0; ++i) {
      buffer = view.getUint32(iovs + 8 * i, true);
      size = view.getUint32(iovs + 8 * i + 4, true);
    }
    const deliver = (bytes) => {
      new Uint8Array(this.memory()).set(bytes, buffer);
      new DataView(this.memory()).setUint32(nread, bytes.length, true);
      return ERRNO_SUCCESS;
    };
    this.onRead();
    const line = this.tty.read(size);
    if (!(line instanceof Promise)) return deliver(line);
    return line.then((bytes) => () => deliver(bytes));
  }

  // A file's read, done at once; after each so many bytes the page has its
  // turn before the program goes on.
  readFile(read, args) {
    const errno = read(...args);
    const nread = args[args.length - 1];
    this.bytesSinceTurn += new DataView(this.memory()).getUint32(nread, true);
    if (this.bytesSinceTurn < BYTES_BETWEEN_TURNS) return errno;
    this.bytesSinceTurn = 0;
    return new Promise((resolve, reject) => {
      this.interruptedTurn = reject;
      nextTurn().then(() => {
        this.interruptedTurn = null;
        if (this.interrupted) reject(new Interrupted());
        else resolve(() => errno);
      });
    });
  }

  // Runs the program to its end: its exit, its interrupt, or a fault.
  async run() {
    let status = null;
    let failure = null;
    try {
      const [module, coefficients] = await Promise.all([this.module, this.coefficients]);
      this.directory = new PreopenDirectory(".", new Map([[COEFFICIENT_FILE, new File(coefficients)]]));
      this.wasi = new WASI(this.commandLine, [], [
        ...(this.streams ?? [new TerminalInput(), new TerminalOutput(this.output(1)), new TerminalOutput(this.output(2))]),
        this.directory,
      ], { debug: false });
      this.instance = await WebAssembly.instantiate(module, this.imports());
      this.wasi.inst = this.instance;
      await this.suspender.call(this.instance.exports, "_start");
      status = 0;
    } catch (error) {
      if (error instanceof WASIProcExit) status = error.code;
      else if (!(error instanceof Interrupted)) failure = error;
    }
    if (this.tty) this.tty.close();
    return new Outcome({
      status,
      interrupted: this.interrupted,
      failure,
      report: this.report(),
    });
  }

  // The report as the run left it, or null.
  report() {
    const entry = this.directory && this.directory.dir.contents.get(REPORT_FILE);
    return entry ? entry.data.slice() : null;
  }
}
