// The page in a real browser, as its users meet it.
//
// The page alone is copied into an empty folder and opened from disk in
// headless Chromium.  Each case types its keys into the page's terminal as a
// user would, and compares what the page ends with (the screen's lines
// without their trailing blanks, the cursor, the report offered for
// download, byte for byte, and the exit status) with the Linux program's at
// a terminal of the same size for the same keys and the same coefficient
// file (linux_terminal.py, rendered by pyte).  Nothing waits a fixed time:
// each step waits for text on the screen, within a deadline.  The main
// cases and that comparison are every browser's (page_cases.mjs).
//
//   node page_test.mjs --page PAGE.html --linux PROGRAM --python PYTHON
//        --coefficients KVR_coeff_00.inp --modules NODE_MODULES [--case NAME]
//   node page_test.mjs --list
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import {
  DEADLINE, KEY_BYTES, MAIN_CASES, PROMPT, REPORT, checkShown, compareRuns, demoReport, line, ownCoefficients,
  runCases, runLinux, sameScreen, shownFindings, shownRun, step,
} from "./page_cases.mjs";

// A step that waits until the page has drawn `frames` frames while the
// program is still running.
const repaints = (frames) => ({ keys: [], text: null, times: 0, frames });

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

// The cases every browser runs (page_cases.mjs), and Chromium's own.
const CASES = {
  ...MAIN_CASES,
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
};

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
      await page.waitForFunction(checkShown, null, { timeout: DEADLINE });
      const checked = await page.evaluate(shownFindings);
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
      const result = { page, status, report, context, checked, ...(await page.evaluate(shownRun)) };
      if (testCase.savePlot) {
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#plot-save")]);
        assert.equal(download.suggestedFilename(), "coeff_talvorin-7-plot.svg");
        result.plotFile = readFileSync(await download.path(), "utf8");
      }
      return result;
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
    const web = await runPage(browser, args, coefficientsPath, testCase);
    try {
      const screen = await finalScreen(web.page, linux ? sameScreen(linux) : testCase.finalLine);
      compareRuns({ ...web, ...screen }, linux, testCase, demoReport(args, testCase));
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
  for (const name of names) if (!CASES[name]) throw new Error(`page_test.mjs: no case ${name}`);
  process.exitCode = (await runCases(names, (name) => runCase(values, name))) ? 0 : 1;
}

await main();
