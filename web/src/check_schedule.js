// When the checker runs on the coefficient file: a file the user chose is
// checked at once; the demo data, which the program starts on, only once
// the program has waited a while for its epoch with no key typed, or once
// the run has ended, so that its check never slows the prompt, nor the
// report of an epoch typed at once.  What a check found is shown by its
// caller (file_view.js), told through `checked(check)`.
import { unpackedBytes } from "./embedded_bytes.js";

// How long the program waits for its epoch with no key typed before a check
// put off runs, in milliseconds.
const IDLE_BEFORE_CHECK = 1000;

// Calls `then` after the page's next frame and the one after it.
function afterNextFrames(then) {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then, 0)));
}

// The checker comes in the page gzip-compressed, unpacked and compiled at
// its first check: the program's start does not wait for it.
async function compileChecker() {
  return WebAssembly.compile(await unpackedBytes("checker-wasm"));
}

export class CheckSchedule {
  // checked(check): shows what `check` found once it has ended; resolves
  // when shown.
  constructor(checked) {
    this.checked = checked;
    this.checker = null;  // the compiled checker, or its promise
    this.deferred = null;  // a check put off (see later)
    this.idleTimer = null;
  }

  // Runs `check` at once; resolves when it has ended and is shown.
  async now(check) {
    this.deferred = null;
    this.stopIdleTimer();
    this.start(check);
    await this.checked(check);
  }

  // Puts `check` off until the program has waited a while, or its run has
  // ended; a check put off before it is dropped.
  later(check) {
    this.deferred = check;
  }

  // The program waits for a typed line.
  programWaits() {
    if (this.deferred && this.idleTimer === null) {
      this.idleTimer = setTimeout(() => this.runDeferred(), IDLE_BEFORE_CHECK);
    }
  }

  // A key typed at the terminal: a check put off waits for the run's end.
  keyTyped() {
    this.stopIdleTimer();
  }

  // The run has ended.
  runEnded() {
    this.runDeferred();
  }

  stopIdleTimer() {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }

  start(check) {
    if (!this.checker) this.checker = compileChecker();
    check.start(this.checker);
  }

  // Runs a check put off, once the page has drawn what it has (the prompt,
  // the report's link): the terminal draws what it was given at the next
  // frame, and the check begins after the frame that follows.  A check
  // dropped meanwhile (another file chosen) never starts.
  runDeferred() {
    this.stopIdleTimer();
    const check = this.deferred;
    if (!check) return;
    this.deferred = null;
    afterNextFrames(() => {
      if (check.stopped.yes) return;
      this.start(check);
      this.checked(check);
    });
  }
}
