// The time from opening the page to the program's prompt on its screen, in
// headless Chromium: the page alone copied into an empty folder and opened
// from disk, each time in a fresh browser context, as often as asked; the
// median and the range are printed, with the page's size.  Given a second
// page (--against, another build of it), the two are opened alternately,
// the first of each pair taking turns, and the median of the pair-by-pair
// ratio page / other is printed too.
//
//   node time_to_prompt.mjs --page PAGE.html --modules NODE_MODULES [--runs N] [--chromium PATH]
//                           [--against OTHER.html]
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const PROMPT = "Give Time (0 to 1900 AD):";
const { values } = parseArgs({
  options: {
    page: { type: "string" },
    against: { type: "string" },
    modules: { type: "string" },
    runs: { type: "string", default: "11" },
    chromium: { type: "string", default: "/usr/bin/chromium" },
  },
});
const { chromium } = await import(pathToFileURL(join(resolve(values.modules), "playwright-core/index.mjs")).href);
const folder = mkdtempSync(join(tmpdir(), "talvorin7-web-start-"));
const pages = [values.page, ...(values.against ? [values.against] : [])].map((source, index) => {
  // Each page in a folder of its own, under the page's own name.
  const path = join(folder, `${index}`, "coeff_talvorin-7.html");
  return { source, path, times: [] };
});
const browser = await chromium.launch({
  executablePath: values.chromium,
  args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
});

async function timeToPrompt(pagePath) {
  const context = await browser.newContext();
  const page = await context.newPage();
  // The moment the prompt is first on the screen, in the page's own
  // clock, whose origin is the start of the navigation.
  await page.addInitScript((prompt) => {
    new MutationObserver((_, observer) => {
      const rows = document.querySelector(".xterm-rows");
      if (rows && rows.textContent.includes(prompt)) {
        window.promptShownAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, PROMPT);
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => window.promptShownAt !== undefined);
  const time = await page.evaluate(() => window.promptShownAt);
  await context.close();
  return time;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ratios = [];
try {
  for (const page of pages) {
    mkdirSync(join(page.path, ".."), { recursive: true });
    copyFileSync(page.source, page.path);
  }
  for (let run = 0; run < Number(values.runs); ++run) {
    const order = run % 2 === 0 ? pages : [...pages].reverse();
    for (const page of order) page.times.push(await timeToPrompt(page.path));
    if (pages.length === 2) ratios.push(pages[0].times[run] / pages[1].times[run]);
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
for (const page of pages) {
  const times = [...page.times].sort((a, b) => a - b);
  console.log(`${page.source}: ${statSync(page.source).size} bytes`);
  console.log(`opening to prompt: median ${median(times).toFixed(0)} ms over ${times.length} runs ` +
              `(${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms)`);
}
if (ratios.length > 0) {
  console.log(`median of the pair-by-pair ratio page / other: ${median(ratios).toFixed(3)} over ${ratios.length} pairs`);
}
