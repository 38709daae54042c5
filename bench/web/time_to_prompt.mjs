// The time from opening the page to the program's prompt on its screen, in
// headless Chromium: the page alone copied into an empty folder and opened
// from disk, each time in a fresh browser context, as often as asked; the
// median and the range are printed, with the page's size.
//
//   node time_to_prompt.mjs --page PAGE.html --modules NODE_MODULES [--runs N] [--chromium PATH]
import { copyFileSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const PROMPT = "Give Time (0 to 1900 AD):";
const { values } = parseArgs({
  options: {
    page: { type: "string" },
    modules: { type: "string" },
    runs: { type: "string", default: "11" },
    chromium: { type: "string", default: "/usr/bin/chromium" },
  },
});
const { chromium } = await import(pathToFileURL(join(resolve(values.modules), "playwright-core/index.mjs")).href);
const folder = mkdtempSync(join(tmpdir(), "talvorin7-web-start-"));
const pagePath = join(folder, "coeff_talvorin-7.html");
copyFileSync(values.page, pagePath);
const browser = await chromium.launch({
  executablePath: values.chromium,
  args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});
const times = [];
try {
  for (let run = 0; run < Number(values.runs); ++run) {
    const context = await browser.newContext();
    const page = await context.newPage();
    // The moment the prompt is first on the screen, in the page's own
    // clock, whose origin is the start of the navigation.
    await page.addInitScript((prompt) => {
      new MutationObserver((_, observer) => {
        const rows = document.querySelector(".terminal-rows");
        if (rows && rows.textContent.includes(prompt)) {
          window.promptShownAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    }, PROMPT);
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForFunction(() => window.promptShownAt !== undefined);
    times.push(await page.evaluate(() => window.promptShownAt));
    await context.close();
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`page: ${statSync(values.page).size} bytes`);
console.log(`opening to prompt: median ${median.toFixed(0)} ms over ${times.length} runs ` +
            `(${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms)`);
