// The page on a phone's CPU: headless Chromium with its CPU slowed
// (Emulation.setCPUThrottlingRate, 4 by default, about a mid-range phone).
// Each run opens the page alone, copied into an empty folder, from disk in
// a fresh browser context, and times in the page's own clock (its origin
// the start of the navigation):
//   - the end of the page's script (DOMContentLoaded), the WebAssembly's
//     compile (from its start to its end) and the prompt first on the
//     screen;
//   - then, at the terminal, from the first key of "1500" Enter to the
//     report offered for download.
// Given several pages (--page A --page B ...: builds of the page made in
// different ways), it opens them in turn within each run, the order turned
// round from one run to the next, and prints each one's medians and, for
// each page after the first, the median of the run-by-run ratios to the
// first.
//
//   node phone_speed.mjs --page PAGE.html [--page OTHER.html ...] --modules NODE_MODULES
//        [--runs N] [--rate R] [--chromium PATH]
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const PROMPT = "Give Time (0 to 1900 AD):";
const { values } = parseArgs({
  options: {
    page: { type: "string", multiple: true },
    modules: { type: "string" },
    runs: { type: "string", default: "11" },
    rate: { type: "string", default: "4" },
    chromium: { type: "string", default: "/usr/bin/chromium" },
  },
});
if (!values.page || !values.modules) throw new Error("phone_speed.mjs: --page and --modules are needed");
const { chromium } = await import(pathToFileURL(join(resolve(values.modules), "playwright-core/index.mjs")).href);

// What the page's clock reads at each moment timed; set up before the
// page's own script runs.  The prompt and the report are told on the
// console: waiting for them through the driver's own script in the page
// would compile that script in the page, on the slowed CPU, while it is
// being timed.
function watch(prompt) {
  const at = (window.benchTimes = {});
  const mark = (name) => {
    if (at[name] !== undefined) return;
    at[name] = performance.now();
    console.log(`bench:${name}`);
  };
  // A page compiles its program by one of these (whole or streamed).
  for (const name of ["compile", "compileStreaming"]) {
    const compile = WebAssembly[name];
    WebAssembly[name] = (...args) => {
      mark("compileStart");
      return compile.apply(WebAssembly, args).then((module) => { mark("compileEnd"); return module; });
    };
  }
  document.addEventListener("DOMContentLoaded", () => mark("script"), { capture: true });
  window.addEventListener("keydown", () => mark("firstKey"), { capture: true });
  new MutationObserver(() => {
    // The terminal's rows (".xterm-rows": those of pages built before the
    // page had a terminal of its own, for comparisons with them).
    const rows = document.querySelector(".terminal-rows, .xterm-rows");
    if (rows && rows.textContent.includes(prompt)) mark("prompt");
    const report = document.getElementById("report");
    if (at.firstKey !== undefined && report && !report.hidden) mark("report");
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

const told = (page, name) => page.waitForEvent("console", { predicate: (message) => message.text() === `bench:${name}` });

async function measure(browser, pageUrl) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: Number(values.rate) });
    await page.addInitScript(watch, PROMPT);
    const prompt = told(page, "prompt");
    await page.goto(pageUrl, { waitUntil: "commit" });
    await prompt;
    // The page gives the terminal the focus as the run starts.
    const report = told(page, "report");
    await page.keyboard.type("1500");
    await page.keyboard.press("Enter");
    await report;
    const at = await page.evaluate(() => window.benchTimes);
    return {
      script: at.script,
      compile: at.compileEnd - at.compileStart,
      prompt: at.prompt,
      report: at.report - at.firstKey,
    };
  } finally {
    await context.close();
  }
}

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const folder = mkdtempSync(join(tmpdir(), "talvorin7-web-phone-"));
const pages = values.page.map((path, index) => {
  mkdirSync(join(folder, String(index)));
  const pagePath = join(folder, String(index), "coeff_talvorin-7.html");
  copyFileSync(path, pagePath);
  return { name: path, url: pathToFileURL(pagePath).href, runs: [] };
});
const browser = await chromium.launch({
  executablePath: values.chromium,
  args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});
try {
  // One run unmeasured first: the browser's own first start-up.
  await measure(browser, pages[0].url);
  for (let run = 0; run < Number(values.runs); ++run) {
    const order = run % 2 === 0 ? pages : [...pages].reverse();
    for (const page of order) page.runs.push(await measure(browser, page.url));
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

const FIGURES = ["script", "compile", "prompt", "report"];
console.log(`CPU slowed ${values.rate} times, ${values.runs} runs; medians in ms ` +
            "(script: its end; compile: the WebAssembly's; prompt: on the screen; report: first key to report)");
for (const page of pages) {
  const figures = FIGURES.map((name) => `${name} ${median(page.runs.map((r) => r[name])).toFixed(0)}`);
  console.log(`${page.name}: ${figures.join(", ")}`);
}
for (const page of pages.slice(1)) {
  const ratios = FIGURES.map((name) => {
    const ratio = median(page.runs.map((r, i) => r[name] / pages[0].runs[i][name]));
    return `${name} ${ratio.toFixed(2)}`;
  });
  console.log(`${page.name} / ${pages[0].name}, median of the runs' ratios: ${ratios.join(", ")}`);
}
