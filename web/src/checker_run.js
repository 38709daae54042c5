// The checker's run on a coefficient file, in the page beside the program:
// the same WASI host as the program's run (program_run.js), with no
// terminal: the file in the run's own directory, the checker's output and
// error streams kept as files of that run.
import { File, OpenFile } from "@bjorn3/browser_wasi_shim";

import { COEFFICIENT_FILE, ProgramRun } from "./program_run.js";

const CHECKER_NAME = "coeff_talvorin-7-check";
const decoder = new TextDecoder();

// The checker's run with --table: its findings come on its error stream,
// the table on its output stream (none where the program would fail).
// Resolves to {status, findings, table, interrupted, failure}.
async function runChecker(module, coefficients, stopped) {
  const output = new File([]);
  const errors = new File([]);
  const run = new ProgramRun({
    module,
    coefficients,
    show: () => {},
    commandLine: [CHECKER_NAME, "--table", COEFFICIENT_FILE],
    streams: [new OpenFile(new File([])), new OpenFile(output), new OpenFile(errors)],
  });
  stopped.run = run;
  if (stopped.yes) run.stop();
  const outcome = await run.run();
  return {
    status: outcome.status,
    findings: decoder.decode(errors.data),
    table: decoder.decode(output.data),
    interrupted: outcome.interrupted,
    failure: outcome.failure,
  };
}

// A check of one coefficient file: its findings and the table of its nodes
// as the program holds them after its read.  `start(module)` runs it on the
// compiled checker (or its promise); `stop()` ends it, and its result is
// then null.
export class Check {
  constructor(coefficients) {
    this.stopped = { yes: false, run: null };
    this.result = new Promise((resolve, reject) => {
      this.begin = (module) => this.check(module, coefficients).then(resolve, reject);
    });
  }

  start(module) {
    this.begin(module);
  }

  async check(module, coefficients) {
    const run = await runChecker(module, coefficients, this.stopped);
    if (this.stopped.yes) return null;
    if (run.failure) throw run.failure;
    return { status: run.status, output: run.findings, table: run.status === 2 ? null : run.table };
  }

  stop() {
    this.stopped.yes = true;
    if (this.stopped.run) this.stopped.run.stop();
  }
}
