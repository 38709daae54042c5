// What the page's tests in every browser share: the keys of a step, the
// coefficient files the cases choose, the main cases that each browser
// runs, the Linux program's run of a case at a terminal (linux_terminal.py,
// rendered by pyte), and the comparison of the page's run with it.
//
// A case: its steps (the keys typed, then the text awaited on the screen),
// the coefficient file it chooses (none: the demo data), and what its run
// must show beside being the Linux program's run byte for byte.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const DEADLINE = 60_000;  // milliseconds for one step
export const PROMPT = "Give Time (0 to 1900 AD):";
export const REPORT = "coeff_talvorin-7.dat";

// The keys a user presses, and the bytes a terminal sends for them.
export const KEY_BYTES = { Enter: "\r", Backspace: "\x7f", "Control+c": "\x03", "Control+d": "\x04", "Control+z": "\x1a" };

// One step: the keys typed (text, or the names of keys in KEY_BYTES), then
// the text awaited on the screen, `times` times (none: the step waits for
// nothing).
export const step = (keys, text = null, times = 1) => ({ keys, text, times });
export const line = (text) => step([text, "Enter"]);

// A coefficient file of the user's own: the demo data's lines in reverse
// order, a table as valid as the demo's, with other values at each epoch.
export function ownCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  const last = lines.pop();
  return Buffer.from(lines.reverse().join("\n") + "\n" + last, "latin1");
}

// A coefficient file with a value that is no number, deep in its table.
export function badCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  lines[200] = lines[200].replace(/^(\S+ \S+ )(\S+)/, "$10.01x5y");
  return Buffer.from(lines.join("\n"), "latin1");
}

// The cases every browser runs.
export const MAIN_CASES = {
  // The demo data at 1500: the report as the Linux program writes it.
  demo_run_1500: {
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      const records = run.report.toString("latin1").split("\r\n");
      assert.equal(records.pop(), "", "the report ends with CR LF");
      assert.equal(records.length, 22);
      assert.ok(records.includes("Time:  1500.0AD"), records.join("\n"));
      assert.ok(records.includes("   0.   0. 1.000000000             -.001123127"), records.join("\n"));
    },
  },
  // An epoch out of range is asked again; 1500 gives the report.
  dialogue_out_of_range_then_1500: {
    steps: [line("2500"), step([], PROMPT, 2), line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.ok(run.lines.includes("Time is between 0 and 1900 AD"));
    },
  },
  // Ctrl-C ends the run at once; the report is what the interrupt left.
  // (At Linux, Ctrl-C drops the echo not yet shown: the typed digits are
  // waited for, as a user sees them before the interrupt.)
  control_c_interrupts_the_run: {
    steps: [step(["123"], "\n123"), step(["Control+c"])],
    expect: (run) => assert.equal(run.status, "interrupted"),
  },
  // The user's own file, chosen through the file input.
  own_coefficient_file: {
    coefficients: ownCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run, demoReport) => {
      assert.equal(run.status, 0);
      assert.notDeepEqual(run.report, demoReport, "the report is the demo data's, not the chosen file's");
    },
  },
  // A value that is no number: the program's run-time error on the screen.
  bad_value_in_the_coefficient_file: {
    coefficients: badCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 1);
      assert.ok(run.lines.some((text) => text.includes("READ(KVR_coeff_00.inp)")), run.lines.join("\n"));
    },
  },
};

export function keyBytes(keys) {
  return keys.map((key) => KEY_BYTES[key] ?? key).join("");
}

// The Linux program's run of a case at a terminal of the page's size: its
// screen's lines, the cursor, the report (null: none) and the exit status.
// A step's `linuxKeys`, where it has them, are what a Linux terminal is
// typed for what the page is given another way (an on-screen keyboard's
// edit, say).
export function runLinux(args, coefficientsPath, testCase, size = { columns: 80, rows: 25 }) {
  const steps = testCase.steps.map((s) => [keyBytes(s.linuxKeys ?? s.keys), s.text, s.times]);
  const output = execFileSync(args.python, [
    join(here, "linux_terminal.py"), "--program", args.linux, "--coefficients", coefficientsPath,
    "--steps", JSON.stringify(steps), ...(testCase.signals === false ? ["--no-signals"] : []),
    "--columns", String(size.columns), "--rows", String(size.rows),
  ], { encoding: "utf8", timeout: 10 * DEADLINE });
  const run = JSON.parse(output);
  return {
    lines: run.lines,
    cursor: run.cursor,
    report: run.report === null ? null : Buffer.from(run.report, "base64"),
    // A run ended by SIGINT is what the page calls interrupted.
    status: run.status === -2 ? "interrupted" : run.status,
  };
}

// The Linux program's report of the demo data at 1500, which a case that
// chooses a file of its own must not give.
export function demoReport(args, testCase) {
  return testCase.choose ? runLinux(args, args.coefficients, { steps: [line("1500")] }).report : null;
}

// Whether the page's screen is the Linux program's: the final screen is
// read until it is, or its deadline has come.
export const sameScreen = (linux) => (lines, cursor) =>
  JSON.stringify([lines, cursor]) === JSON.stringify([linux.lines, linux.cursor]);

// The page's run against the Linux program's (none: a case whose Linux run
// is not compared), then the case's own expectations.
export function compareRuns(web, linux, testCase, demo) {
  if (linux) {
    assert.deepEqual(web.lines, linux.lines, "the screen");
    assert.deepEqual(web.cursor, linux.cursor, "the cursor");
    assert.deepEqual(web.report, linux.report, "the report");
    assert.equal(web.status, linux.status, "the exit status");
  }
  testCase.expect(web, demo);
}

// Runs the named cases one after the other, each by `runCase(name)`, and
// prints each one's outcome and the count of those that passed and failed.
export async function runCases(names, runCase) {
  let failed = 0;
  for (const name of names) {
    try {
      await runCase(name);
      console.log(`ok ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}\n${error.stack ?? error}`);
    }
  }
  console.log(`${names.length - failed} passed, ${failed} failed`);
  return failed === 0;
}
