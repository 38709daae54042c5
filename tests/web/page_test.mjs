// The page in a real browser, as its users meet it.
//
// The page alone is copied into an empty folder and opened from disk in
// headless Chromium.  Each case types its keys into the page's terminal as a
// user would, and compares what the page ends with (the screen's lines
// without their trailing blanks, the cursor, the report offered for
// download, byte for byte, and the exit status) with the Linux program's at
// a terminal of the same size for the same keys and the same coefficient
// file (linux_terminal.py, rendered by pyte).  Nothing waits a fixed time:
// each step waits for text on the screen, within a deadline.
//
//   node page_test.mjs --page PAGE.html --linux PROGRAM --python PYTHON
//        --coefficients KVR_coeff_00.inp --modules NODE_MODULES [--case NAME]
//   node page_test.mjs --list
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const DEADLINE = 60_000;  // milliseconds for one step
const PROMPT = "Give Time (0 to 1900 AD):";
const REPORT = "coeff_talvorin-7.dat";

// The keys a user presses, and the bytes a terminal sends for them.
const KEY_BYTES = { Enter: "\r", Backspace: "\x7f", "Control+c": "\x03", "Control+d": "\x04", "Control+z": "\x1a" };

// One step: the keys typed (text, or the names of keys in KEY_BYTES), then
// the text awaited on the screen, `times` times (none: the step waits for
// nothing).
const step = (keys, text = null, times = 1) => ({ keys, text, times });
// A step that waits until the page has drawn `frames` frames while the
// program is still running.
const repaints = (frames) => ({ keys: [], text: null, times: 0, frames });
const line = (text) => step([text, "Enter"]);

// A coefficient file of the user's own: the demo data's lines in reverse
// order, a table as valid as the demo's, with other values at each epoch.
function ownCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  const last = lines.pop();
  return Buffer.from(lines.reverse().join("\n") + "\n" + last, "latin1");
}

// The demo data as a spreadsheet set to a decimal comma exports it.
function decimalCommaCoefficients(demo) {
  return Buffer.from(demo.toString("latin1").replace(/\./g, ","), "latin1");
}

// A coefficient file with a value that is no number, deep in its table.
function badCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  lines[200] = lines[200].replace(/^(\S+ \S+ )(\S+)/, "$10.01x5y");
  return Buffer.from(lines.join("\n"), "latin1");
}

// A coefficient file whose g10 goes from the largest doubles of one sign
// to the other's between 1500 and 1505 AD: the interpolation's difference
// overflows.
function overflowingCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  for (const [index, value] of [[300, "1.7e308"], [301, "-1.7e308"]]) {
    const fields = lines[index].split(" ");
    fields[1] = value;
    lines[index] = fields.join(" ");
  }
  return Buffer.from(lines.join("\n"), "latin1");
}

const CASES = {
  // An epoch out of range is asked again; 1500 gives the report.
  dialogue_out_of_range_then_1500: {
    steps: [line("2500"), step([], PROMPT, 2), line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.ok(run.lines.includes("Time is between 0 and 1900 AD"));
      // The demo data, checked once the program waited for its epoch.
      assert.equal(run.checked.state, "clean", run.checked.verdict);
      assert.match(run.checked.verdict, /^The demonstration data: /);
      assert.equal(run.plotted.marks, 9);
    },
  },
  // The line is edited as at a terminal before the program gets it.
  backspace_edits_the_typed_line: {
    steps: [step(["15000x", "Backspace", "Backspace", "Backspace", "0", "Enter"])],
    expect: (run) => assert.equal(run.status, 0),
  },
  // Ctrl-D on an empty line ends the data: the program's end-of-data error.
  control_d_ends_the_data: {
    steps: [step(["Control+d"])],
    expect: (run) => assert.equal(run.status, 1),
  },
  // Ctrl-Z is byte 26, the end of the data as at a Windows console; at
  // Linux that is so only with the terminal's signals off.
  control_z_gives_byte_26: {
    steps: [step(["Control+z", "Enter"])],
    signals: false,
    expect: (run) => assert.equal(run.status, 1),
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
      // A clean file: no finding, said to be clean, and its curves drawn.
      assert.equal(run.checked.state, "clean", run.checked.verdict);
      assert.deepEqual(run.checked.findings, []);
      assert.equal(run.checked.panels, 9);
      assert.equal(run.plotted.marks, 9);
      // In words for a screen reader: each series, and a row of the table.
      assert.deepEqual(run.checked.labels.map((label) => label.split(":")[0]),
        ["g00", "g10", "g11", "h11", "g20", "g21", "h21", "g22", "h22"]);
      assert.match(run.checked.labels[0], /^g00: 1 at 0 AD, 1 at 1900 AD, /);
      assert.equal(run.checked.summaryRows, 9);
    },
  },
  // A file exported with decimal commas: before any epoch is typed, its
  // warning on line 1 and its misread curves; then the run as at Linux, and
  // the last run's epoch marked on every curve.
  decimal_comma_file_is_shown_before_it_runs: {
    coefficients: decimalCommaCoefficients,
    choose: true,
    savePlot: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.equal(run.checked.state, "warnings", run.checked.verdict);
      const [first] = run.checked.findings;
      assert.deepEqual([first.kind, first.line], ["warning", "1"], JSON.stringify(first));
      assert.match(first.text, /decimal comma/i);
      assert.equal(run.checked.panels, 9);
      assert.equal(run.plotted.marks, 9);
      // The plot saved: one SVG file of the nine panels, the run marked.
      const head = run.plotFile.slice(0, 400);
      assert.ok(head.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""), head);
      assert.ok(head.includes("<title>Your file &quot;my_coefficients.inp&quot;, as the program reads it</title>"), head);
      assert.equal(run.plotFile.match(/data-part="series"/g).length, 9);
      assert.equal(run.plotFile.match(/data-part="epoch"/g).length, 9);
    },
  },
  // An epoch typed with a decimal comma: the program's dialogue as ever,
  // and the page's notice of the epoch the report says it used.
  decimal_comma_in_the_epoch_gets_its_notice: {
    steps: [line("1500,5")],
    notice: true,
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.match(run.notice, /"1500,5"/);
      assert.match(run.notice, /the epoch 1500\.0 AD/);
      assert.match(run.notice, /"Time:  1500\.0AD"/);
      assert.match(run.notice, /decimal separator is a point/);
    },
  },
  // An overflow in the arithmetic: the M6104 report where the Linux
  // program gives it, after the same records.
  overflow_in_the_interpolation: {
    coefficients: overflowingCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 1);
      assert.ok(run.lines.includes("run-time error M6104: MATH"), run.lines.join("\n"));
    },
  },
  // 100 MB of blanks before the table: while the program reads them, the
  // page draws its frames and takes Ctrl-C, which ends the run.  (The Linux
  // program's run is not compared: how far a read has come when Ctrl-C
  // comes is a matter of time.)
  a_very_large_file_keeps_the_page_responsive: {
    coefficients: (demo) => Buffer.concat([Buffer.alloc(100_000_000, " "), demo]),
    choose: true,
    linux: false,
    finalLine: (lines) => lines[lines.length - 1].endsWith("^C"),
    steps: [line("1500"), repaints(3), step(["Control+c"])],
    expect: (run) => {
      assert.equal(run.status, "interrupted");
      assert.ok(run.lines[run.lines.length - 1].endsWith("^C"), run.lines.join("\n"));
      assert.deepEqual(run.report, Buffer.alloc(0), "the report as the interrupt left it");
    },
  },
  // The user's own file, dropped on the page.
  dropped_coefficient_file: {
    coefficients: ownCoefficients,
    choose: "drop",
    steps: [line("1500")],
    expect: (run, demoReport) => {
      assert.equal(run.status, 0);
      assert.notDeepEqual(run.report, demoReport, "the report is the demo data's, not the dropped file's");
    },
  },
  // "Run the program again": a fresh run on a cleared screen, with the
  // file chosen before, ends as one run does.
  run_again_takes_the_same_file: {
    coefficients: ownCoefficients,
    choose: true,
    before: [line("1500"), step([], "Stop - Program terminated."), { click: "#run-again" }],
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A value that is no number: the program's run-time error on the screen.
  bad_value_in_the_coefficient_file: {
    coefficients: badCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 1);
      assert.ok(run.lines.some((text) => text.includes("READ(KVR_coeff_00.inp)")), run.lines.join("\n"));
      // The checker names the place before the run: the value's line and
      // column, as an error; no table, so no plot.
      assert.equal(run.checked.state, "errors", run.checked.verdict);
      const [first] = run.checked.findings;
      assert.deepEqual([first.kind, first.line, first.column], ["error", "201", "26"], JSON.stringify(first));
      assert.match(first.text, /F6103/);
      assert.equal(run.checked.panels, 0);
    },
  },
};

function keyBytes(keys) {
  return keys.map((key) => KEY_BYTES[key] ?? key).join("");
}

function runLinux(args, coefficientsPath, testCase) {
  const steps = testCase.steps.map((s) => [keyBytes(s.keys), s.text, s.times]);
  const output = execFileSync(args.python, [
    join(here, "linux_terminal.py"), "--program", args.linux, "--coefficients", coefficientsPath,
    "--steps", JSON.stringify(steps), ...(testCase.signals === false ? ["--no-signals"] : []),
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

// The page's screen as the DOM renderer shows it, row by row.
function screenLines(page) {
  return page.evaluate(() => [...document.querySelectorAll(".xterm-rows > div")]
    .map((row) => row.textContent.replace(/\u00a0/g, " ").trimEnd()));
}

async function waitForText(page, text, times) {
  const deadline = Date.now() + DEADLINE;
  for (;;) {
    const shown = (await screenLines(page)).join("\n");
    if (shown.split(text).length - 1 >= times) return;
    if (Date.now() > deadline) throw new Error(`no ${JSON.stringify(text)} on the screen:\n${shown}`);
    await page.waitForTimeout(20);
  }
}

// The checker's findings on the file the program runs on, and the plot's
// panels, once its check has ended.
async function checkedFile(page) {
  await page.waitForFunction(() => !["checking", undefined].includes(document.getElementById("findings").dataset.state),
    null, { timeout: DEADLINE });
  return page.evaluate(() => ({
    state: document.getElementById("findings").dataset.state,
    verdict: document.getElementById("findings-verdict").textContent,
    findings: [...document.querySelectorAll("#findings-list > li")].map((item) => ({
      kind: item.dataset.kind, line: item.dataset.line, column: item.dataset.column, text: item.textContent,
    })),
    panels: document.querySelectorAll("#plot-panels svg[data-series]").length,
    // The plot's text alternative: each panel's words, the table's rows.
    labels: [...document.querySelectorAll("#plot-panels svg[data-series]")].map((svg) => svg.getAttribute("aria-label")),
    summaryRows: document.querySelectorAll("#plot-summary tbody tr").length,
  }));
}

// Drops the file on the page as a file manager's drag does.
async function dropFile(page, path) {
  const bytes = readFileSync(path).toString("base64");
  await page.evaluate((base64) => {
    const transfer = new DataTransfer();
    const content = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    transfer.items.add(new File([content], "dropped.inp"));
    const drop = (type) => document.body.dispatchEvent(
      new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    drop("dragover");
    drop("drop");
  }, bytes);
}

// Counts the frames the page draws from now on.
function countFrames(page) {
  return page.evaluate(() => {
    window.framesDrawn = 0;
    const count = () => {
      ++window.framesDrawn;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
}

async function waitForFramesWhileRunning(page, frames) {
  const first = await page.evaluate(() => window.framesDrawn);
  const deadline = Date.now() + DEADLINE;
  for (;;) {
    const { drawn, state } = await page.evaluate(() => ({
      drawn: window.framesDrawn, state: document.getElementById("status").dataset.state,
    }));
    assert.equal(state, "running", "the run ended before the page drew its frames");
    if (drawn - first >= frames) return;
    if (Date.now() > deadline) throw new Error(`the page drew ${drawn - first} frames while the program ran`);
    await page.waitForTimeout(10);
  }
}

async function press(page, keys) {
  for (const key of keys) {
    if (KEY_BYTES[key] !== undefined) await page.keyboard.press(key);
    else await page.keyboard.type(key);
  }
}

async function runPage(browser, args, coefficientsPath, testCase) {
  const folder = mkdtempSync(join(tmpdir(), "talvorin7-web-page-"));
  try {
    const pagePath = join(folder, "coeff_talvorin-7.html");
    copyFileSync(args.page, pagePath);
    const context = await browser.newContext({ acceptDownloads: true });
    try {
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(pathToFileURL(pagePath).href);
      await waitForText(page, PROMPT, 1);
      if (testCase.choose === "drop") {
        await dropFile(page, coefficientsPath);
      } else if (testCase.choose) {
        await page.setInputFiles("#coefficient-file", coefficientsPath);
      }
      if (testCase.choose) {
        await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("your file"));
        await waitForText(page, PROMPT, 1);
      }
      const checked = await checkedFile(page);
      await page.locator(".xterm").click();
      for (const s of testCase.before ?? []) {
        if (s.click) {
          await page.click(s.click);
          await page.waitForFunction(() => document.getElementById("status").dataset.state === "running");
          await waitForText(page, PROMPT, 1);
          continue;
        }
        await press(page, s.keys);
        if (s.text) await waitForText(page, s.text, s.times);
      }
      await countFrames(page);
      for (const s of testCase.steps) {
        await press(page, s.keys);
        if (s.text) await waitForText(page, s.text, s.times);
        if (s.frames) await waitForFramesWhileRunning(page, s.frames);
      }
      await page.waitForFunction(() => !["loading", "running"].includes(document.getElementById("status").dataset.state),
        null, { timeout: DEADLINE });
      const state = await page.evaluate(() => document.getElementById("status").dataset);
      assert.deepEqual(errors, []);
      assert.notEqual(state.state, "failed", "the run ended abnormally");
      const status = state.state === "interrupted" ? "interrupted" : Number(state.exitStatus);
      let report = null;
      if (await page.locator("#report").isVisible()) {
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#report")]);
        assert.equal(download.suggestedFilename(), REPORT);
        report = readFileSync(await download.path());
      }
      const shown = await page.evaluate(() => {
        const element = (id) => document.getElementById(id);
        return {
          reportText: element("report-view").hidden ? null : element("report-text").textContent,
          notice: element("epoch-notice").hidden ? null : element("epoch-notice").textContent,
          plotted: { marks: document.querySelectorAll("#plot-panels [data-part=epoch]").length },
        };
      });
      let plotFile = null;
      if (testCase.savePlot) {
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#plot-save")]);
        assert.equal(download.suggestedFilename(), "coeff_talvorin-7-plot.svg");
        plotFile = readFileSync(await download.path(), "utf8");
      }
      return { page, status, report, context, checked, plotFile, ...shown };
    } catch (error) {
      await context.close();
      throw error;
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The screen is drawn a frame after the program's last write: it is read
// until `done(lines, cursor)` holds for it (it is the Linux program's
// screen, say), or the deadline has come.
async function finalScreen(page, done) {
  const deadline = Date.now() + DEADLINE / 6;
  for (;;) {
    const lines = await screenLines(page);
    while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
    const cursor = await page.evaluate(() => {
      const active = window.talvorinPage.terminal.buffer.active;
      return [active.cursorY, active.cursorX];
    });
    if (done(lines, cursor) || Date.now() > deadline) return { lines, cursor };
    await page.waitForTimeout(20);
  }
}

async function runCase(args, name) {
  const testCase = CASES[name];
  const { chromium } = await import(pathToFileURL(join(args.modules, "playwright-core/index.mjs")).href);
  const demo = readFileSync(args.coefficients);
  const work = mkdtempSync(join(tmpdir(), "talvorin7-web-case-"));
  const browser = await chromium.launch({
    executablePath: args.chromium,
    // Chromium's sandbox cannot start as root.
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  try {
    const coefficientsPath = join(work, "my_coefficients.inp");
    writeFileSync(coefficientsPath, testCase.coefficients ? testCase.coefficients(demo) : demo);
    const linux = testCase.linux === false ? null : runLinux(args, coefficientsPath, testCase);
    const demoReport = testCase.choose ? runLinux(args, args.coefficients, { steps: [line("1500")] }).report : null;
    const web = await runPage(browser, args, coefficientsPath, testCase);
    try {
      const screen = await finalScreen(web.page, linux
        ? (lines, cursor) => JSON.stringify([lines, cursor]) === JSON.stringify([linux.lines, linux.cursor])
        : testCase.finalLine);
      if (linux) {
        assert.deepEqual(screen.lines, linux.lines, "the screen");
        assert.deepEqual(screen.cursor, linux.cursor, "the cursor");
        assert.deepEqual(web.report, linux.report, "the report");
        assert.equal(web.status, linux.status, "the exit status");
      }
      // The report is on the page as text, as the run left it; the notice
      // of a decimal comma in the epoch only where one was typed.
      const reportText = web.report === null ? null : web.report.toString("latin1").replace(/\r\n/g, "\n");
      assert.equal(web.reportText, reportText, "the report's text on the page");
      assert.equal(web.notice !== null, testCase.notice === true, `the epoch's notice: ${web.notice}`);
      testCase.expect({ ...web, lines: screen.lines }, demoReport);
    } finally {
      await web.context.close();
    }
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
}

async function main() {
  const { values } = parseArgs({
    options: {
      list: { type: "boolean" },
      page: { type: "string" },
      linux: { type: "string" },
      python: { type: "string", default: "python3" },
      coefficients: { type: "string" },
      modules: { type: "string" },
      chromium: { type: "string", default: "/usr/bin/chromium" },
      case: { type: "string" },
    },
  });
  if (values.list) {
    console.log(Object.keys(CASES).join("\n"));
    return;
  }
  for (const name of ["page", "linux", "coefficients", "modules"]) {
    if (!values[name]) throw new Error(`page_test.mjs: --${name} is missing`);
    values[name] = resolve(values[name]);
  }
  const names = values.case ? [values.case] : Object.keys(CASES);
  let failed = 0;
  for (const name of names) {
    if (!CASES[name]) throw new Error(`page_test.mjs: no case ${name}`);
    try {
      await runCase(values, name);
      console.log(`ok ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED ${name}\n${error.stack ?? error}`);
    }
  }
  console.log(`${names.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

await main();
