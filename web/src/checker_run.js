// The checker's runs on a coefficient file, in the page beside the program:
// the same WASI host as the program's run (program_run.js), with no
// terminal: the file in the run's own directory, the checker's output and
// error streams kept as files of that run.
import { File, OpenFile } from "@bjorn3/browser_wasi_shim";

import { COEFFICIENT_FILE, ProgramRun } from "./program_run.js";

const CHECKER_NAME = "coeff_talvorin-7-check";
const decoder = new TextDecoder();

// One run of the checker with `options` on the file: its findings come on
// its error stream; what it writes (the table, or the clean copy) on its
// output stream.  Resolves to {status, findings, output (bytes),
// interrupted, failure}.
async function runChecker(module, coefficients, options, stopped) {
  const output = new File([]);
  const errors = new File([]);
  const run = new ProgramRun({
    module,
    coefficients,
    show: () => {},
    commandLine: [CHECKER_NAME, ...options, COEFFICIENT_FILE],
    streams: [new OpenFile(new File([])), new OpenFile(output), new OpenFile(errors)],
  });
  stopped.run = run;
  if (stopped.yes) run.stop();
  const outcome = await run.run();
  return {
    status: outcome.status,
    findings: decoder.decode(errors.data),
    output: outcome.status === null ? null : output.data.slice(),
    interrupted: outcome.interrupted,
    failure: outcome.failure,
  };
}

// A check of one coefficient file: its findings and the table of its nodes
// as the program holds them after its read; where it has findings, the
// clean copy that the checker's --fix makes of it, and that copy's own
// check.  `start(module)` runs it on the compiled checker (or its
// promise); `stop()` ends it, and its result is then null.
export class Check {
  constructor(coefficients) {
    this.coefficients = coefficients;
    this.module = null;
    this.stopped = { yes: false, run: null };
    this.result = new Promise((resolve, reject) => {
      this.begin = (module) => this.check(module).then(resolve, reject);
    });
  }

  start(module) {
    this.module = module;
    this.begin(module);
  }

  async run(options, coefficients = this.coefficients) {
    const run = await runChecker(await this.module, coefficients, options, this.stopped);
    if (this.stopped.yes) return null;
    if (run.failure) throw run.failure;
    return run;
  }

  // Resolves to {status, output (the findings), table (null where the
  // program would fail), fix}: fix is null for a clean file, else {status
  // (--fix's), output (its findings: what it mended, or why it could not),
  // clean (the clean copy's bytes, or null), check (the clean copy's
  // {status, output, table}, or null)}.
  async check() {
    const checked = await this.tableOf(this.coefficients);
    if (checked === null) return null;
    if (checked.status === 0) return { ...checked, fix: null };
    const fixed = await this.run(["--fix", "-o", "-"]);
    if (fixed === null) return null;
    const written = fixed.status === 0 || fixed.status === 1;
    const clean = written ? fixed.output : null;
    const cleanCheck = clean === null ? null : await this.tableOf(clean);
    if (this.stopped.yes) return null;
    return { ...checked, fix: { status: fixed.status, output: fixed.findings, clean, check: cleanCheck } };
  }

  async tableOf(coefficients) {
    const run = await this.run(["--table"], coefficients);
    if (run === null) return null;
    return { status: run.status, output: run.findings, table: run.status === 2 ? null : decoder.decode(run.output) };
  }

  stop() {
    this.stopped.yes = true;
    if (this.stopped.run) this.stopped.run.stop();
  }

  // The curve the program computes every `step` years, as the checker's
  // --table --every writes it (CSV text), or null where it writes none.
  async curve(step) {
    const run = await this.run(["--table", "--every", String(step)]);
    return run === null || run.status === 2 ? null : decoder.decode(run.output);
  }
}
