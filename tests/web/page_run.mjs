// The main cases in a browser reached through a driver of a few steps of
// its own (firefox_test.mjs, webkit_test.mjs): the browser is started once
// for all of them, and each case opens a fresh copy of the page alone from
// disk, types its keys into the page's terminal, and compares what the page
// ends with (the screen's lines without their trailing blanks, the cursor,
// the report the page offers for download, byte for byte, and the exit
// status) with the Linux program's at a terminal of the same size
// (page_cases.mjs).  Nothing waits a fixed time: each step waits for text
// on the screen, within a deadline.
//
// A driver: open(url), evaluate(function, ...args) (the function runs in
// the page; its value, awaited, comes back), type(text), press(key) (a
// name of KEY_BYTES), click(selector), chooseFile(selector, path), close().
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import {
  DEADLINE, KEY_BYTES, MAIN_CASES, PROMPT, REPORT, checkNothingSent, checkShown, compareRuns, demoReport, dropInPage,
  runCases, runLinux, runsOnCleanCopy, sameScreen, shownCleanCopy, shownCursor, shownFindings, shownRun, shownScreen,
} from "./page_cases.mjs";

const pause = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));

const screenLines = (driver) => driver.evaluate(shownScreen);

async function waitFor(driver, what, test) {
  const deadline = Date.now() + DEADLINE;
  for (;;) {
    if (await driver.evaluate(test)) return;
    if (Date.now() > deadline) throw new Error(`the page never showed ${what}`);
    await pause(20);
  }
}

async function waitForText(driver, text, times) {
  const deadline = Date.now() + DEADLINE;
  for (;;) {
    const shown = (await screenLines(driver)).join("\n");
    if (shown.split(text).length - 1 >= times) return;
    if (Date.now() > deadline) throw new Error(`no ${JSON.stringify(text)} on the screen:\n${shown}`);
    await pause(20);
  }
}

async function press(driver, keys) {
  for (const key of keys) {
    if (KEY_BYTES[key] !== undefined) await driver.press(key);
    else await driver.type(key);
  }
}

// Keeps each Blob the page makes an address for: the report's link offers
// the last one for download.
function keepOfferedBlobs(driver) {
  return driver.evaluate(() => {
    const make = URL.createObjectURL;
    window.offeredBlobs = new Map();
    URL.createObjectURL = (blob) => {
      const url = make.call(URL, blob);
      window.offeredBlobs.set(url, blob);
      return url;
    };
  });
}

// The bytes the report's link downloads (null: the page offers none), as
// base64, with the file name it downloads them as.
async function offeredReport(driver, id = "report") {
  const offered = await driver.evaluate(async (id) => {
    const link = document.getElementById(id);
    if (link.hidden) return null;
    const bytes = new Uint8Array(await window.offeredBlobs.get(link.href).arrayBuffer());
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return { name: link.download, base64: btoa(text) };
  }, id);
  if (offered === null) return null;
  if (id === "report") assert.equal(offered.name, REPORT);
  return Buffer.from(offered.base64, "base64");
}

// The screen is drawn a frame after the program's last write: it is read
// until `done(lines, cursor)` holds for it, or the deadline has come.
async function finalScreen(driver, done) {
  const deadline = Date.now() + DEADLINE / 6;
  for (;;) {
    const lines = await screenLines(driver);
    while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
    const cursor = await driver.evaluate(shownCursor);
    if (done(lines, cursor) || Date.now() > deadline) return { lines, cursor };
    await pause(20);
  }
}

async function runPage(driver, engine, pageUrl, coefficientsPath, testCase, linux) {
  await driver.open(pageUrl);
  await waitForText(driver, PROMPT, 1);
  await driver.evaluate(() => {
    window.pageErrors = [];
    window.addEventListener("error", (event) => window.pageErrors.push(String(event.message)));
    window.addEventListener("unhandledrejection", (event) => window.pageErrors.push(String(event.reason)));
  });
  await keepOfferedBlobs(driver);
  if (testCase.probe) await checkNothingSent((fn, value) => driver.evaluate(fn, value), engine);
  if (testCase.choose) {
    // Keys typed at once after the choice go where the focus is then: on
    // the terminal, where the file is dropped; on the file input, as its
    // dialog leaves it.
    if (testCase.typeAhead) {
      if (testCase.choose === "drop") await driver.click(".terminal");
      else await driver.evaluate(() => document.getElementById("coefficient-file").focus());
    }
    if (testCase.choose === "drop") {
      const base64 = readFileSync(coefficientsPath).toString("base64");
      await driver.evaluate(dropInPage, { base64, name: "dropped.inp", target: ".terminal" });
    } else {
      await driver.chooseFile("#coefficient-file", coefficientsPath);
    }
    if (testCase.typeAhead) for (const s of testCase.steps) await press(driver, s.keys);
    await waitFor(driver, "the chosen file", () =>
      document.getElementById("coefficient-source").textContent.includes("your file"));
    if (!testCase.typeAhead) await waitForText(driver, PROMPT, 1);
  }
  await waitFor(driver, "the checker's findings", checkShown);
  // The clean copy offered, downloaded, and run on.
  let clean = null;
  if (testCase.runClean) {
    await waitFor(driver, "the clean copy", () => !document.getElementById("clean-copy").hidden);
    clean = await driver.evaluate(shownCleanCopy);
    assert.notEqual(clean, null, "no clean copy offered");
    clean.bytes = await offeredReport(driver, "clean-download");
    await driver.click("#run-clean");
    await waitFor(driver, "the run on the clean copy", runsOnCleanCopy);
    await waitFor(driver, "the clean copy's findings", checkShown);
    await waitForText(driver, PROMPT, 1);
  }
  const checked = await driver.evaluate(shownFindings);
  if (!testCase.typeAhead) {
    await driver.click(".terminal");
    for (const s of testCase.steps) {
      await press(driver, s.keys);
      if (s.text) await waitForText(driver, s.text, s.times);
      if (s.inPage) s.expect(await driver.evaluate(s.inPage, s.argument));
    }
  }
  await waitFor(driver, "the end of the run", () =>
    !["loading", "running"].includes(document.getElementById("status").dataset.state));
  const state = await driver.evaluate(() => ({ ...document.getElementById("status").dataset }));
  assert.deepEqual(await driver.evaluate(() => window.pageErrors), []);
  assert.notEqual(state.state, "failed", "the run ended abnormally");
  const screen = await finalScreen(driver, sameScreen(linux));
  return {
    ...screen,
    status: state.state === "interrupted" ? "interrupted" : Number(state.exitStatus),
    report: await offeredReport(driver),
    checked,
    clean,
    ...(await driver.evaluate(shownRun)),
  };
}

// The main of a browser's test: node <engine>_test.mjs --page PAGE.html
// --linux PROGRAM --python PYTHON --coefficients KVR_coeff_00.inp
// --modules NODE_MODULES --browser PATH [--case NAME]; `start(args)` starts
// the browser and gives its driver.
export async function main(engine, start, options = {}) {
  const { values: args } = parseArgs({
    options: {
      page: { type: "string" },
      linux: { type: "string" },
      python: { type: "string", default: "python3" },
      coefficients: { type: "string" },
      modules: { type: "string" },
      browser: { type: "string" },
      case: { type: "string", multiple: true },
      ...options,
    },
  });
  for (const name of ["page", "linux", "coefficients", "modules", "browser"]) {
    if (!args[name]) throw new Error(`${engine}: --${name} is missing`);
    args[name] = resolve(args[name]);
  }
  const names = args.case ?? Object.keys(MAIN_CASES);
  for (const name of names) if (!MAIN_CASES[name]) throw new Error(`${engine}: no case ${name}`);
  const work = mkdtempSync(join(tmpdir(), `talvorin7-web-${engine}-`));
  const pagePath = join(work, "coeff_talvorin-7.html");
  copyFileSync(args.page, pagePath);
  const demo = readFileSync(args.coefficients);
  let driver = null;
  try {
    driver = await start(args, work);
    const passed = await runCases(names, async (name) => {
      const testCase = MAIN_CASES[name];
      const coefficientsPath = join(work, "my_coefficients.inp");
      writeFileSync(coefficientsPath, testCase.coefficients ? testCase.coefficients(demo) : demo);
      // The Linux program runs on the file the page's run is given (the
      // clean copy, for a case that runs on it).
      const linuxPath = join(work, "linux_coefficients.inp");
      const linuxCoefficients = testCase.linuxCoefficients ? testCase.linuxCoefficients(demo) : readFileSync(coefficientsPath);
      writeFileSync(linuxPath, linuxCoefficients);
      const linux = runLinux(args, linuxPath, testCase);
      const web = await runPage(driver, engine, pathToFileURL(pagePath).href, coefficientsPath, testCase, linux);
      web.linuxCoefficients = linuxCoefficients;
      compareRuns(web, linux, testCase, demoReport(args, testCase));
    });
    process.exitCode = passed ? 0 : 1;
  } finally {
    if (driver) await driver.close();
    rmSync(work, { recursive: true, force: true });
  }
}
