// Pauses the WebAssembly program inside an import and resumes it later,
// through the program's Asyncify instrumentation (binaryen's wasm-opt
// --asyncify, with the imports that may pause named).
//
// A paused import unwinds the program's call stack into a data area and
// returns to the page; once its promise settles, the program is rewound
// into the same import, which then returns the promised value.  The data
// area is the top of the program's memory, whose bytes are kept aside
// while the program is paused and put back before it runs on: nothing of
// the program's own is ever overwritten.

const DATA_SIZE = 64 * 1024;
const HEADER_SIZE = 8;

const NORMAL = 0;
const UNWINDING = 1;
const REWINDING = 2;

export class Suspender {
  constructor() {
    this.exports = null;
    this.state = NORMAL;
    this.pending = null;  // the promise the paused import waits on
    this.finish = null;  // returns the import's value once the program runs again
    this.dataStart = 0;
    this.kept = null;  // the program's own bytes under the data area
  }

  // Wraps an import.  `implementation` returns its value, or a promise of
  // a function that completes the import and returns its value.
  wrap(implementation) {
    return (...args) => {
      if (this.state === REWINDING) {
        this.exports.asyncify_stop_rewind();
        this.state = NORMAL;
        this.restoreData();
        const finish = this.finish;
        this.finish = null;
        return finish();
      }
      const result = implementation(...args);
      if (!(result instanceof Promise)) return result;
      this.pending = result;
      this.keepData();
      this.exports.asyncify_start_unwind(this.dataStart);
      this.state = UNWINDING;
      return 0;
    };
  }

  keepData() {
    const memory = new Uint8Array(this.exports.memory.buffer);
    const end = memory.length;
    this.dataStart = end - DATA_SIZE;
    this.kept = memory.slice(this.dataStart, end);
    const header = new DataView(this.exports.memory.buffer, this.dataStart, HEADER_SIZE);
    header.setUint32(0, this.dataStart + HEADER_SIZE, true);
    header.setUint32(4, end, true);
  }

  restoreData() {
    new Uint8Array(this.exports.memory.buffer).set(this.kept, this.dataStart);
    this.kept = null;
  }

  // Calls an export of the program and runs it to its end, pausing and
  // resuming it as often as its imports ask.  A promise that fails ends
  // the call with its error: the program is then never resumed.
  async call(exports, name) {
    this.exports = exports;
    let value = exports[name]();
    while (this.state === UNWINDING) {
      exports.asyncify_stop_unwind();
      this.state = NORMAL;
      const pending = this.pending;
      this.pending = null;
      this.finish = await pending;
      this.state = REWINDING;
      exports.asyncify_start_rewind(this.dataStart);
      value = exports[name]();
    }
    return value;
  }
}
