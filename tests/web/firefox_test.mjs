// The main cases in Firefox (Debian's firefox-esr), headless, driven by
// puppeteer-core over WebDriver BiDi (page_run.mjs).  puppeteer-core is
// given the browser: it never downloads one.
//
//   node firefox_test.mjs --page PAGE.html --linux PROGRAM --python PYTHON
//        --coefficients KVR_coeff_00.inp --modules NODE_MODULES --browser FIREFOX [--case NAME]
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { main } from "./page_run.mjs";

// The keys of KEY_BYTES, as puppeteer names them.
const CHORDS = { Enter: ["Enter"], Backspace: ["Backspace"], "Control+c": ["Control", "c"],
                 "Control+d": ["Control", "d"], "Control+z": ["Control", "z"], "Control+u": ["Control", "u"],
                 Escape: ["Escape"], ArrowUp: ["ArrowUp"], ArrowDown: ["ArrowDown"], ArrowRight: ["ArrowRight"],
                 ArrowLeft: ["ArrowLeft"] };

async function start(args) {
  const { default: puppeteer } = await import(pathToFileURL(join(args.modules, "puppeteer-core/lib/esm/puppeteer/puppeteer-core.js")).href);
  const browser = await puppeteer.launch({
    browser: "firefox",
    protocol: "webDriverBiDi",
    executablePath: args.browser,
    headless: true,
  });
  let context = null;
  let page = null;
  return {
    // Each case in a browser context of its own.
    async open(url) {
      if (context) await context.close();
      context = await browser.createBrowserContext();
      page = await context.newPage();
      await page.goto(url);
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    type: (text) => page.keyboard.type(text),
    async press(key) {
      const chord = CHORDS[key];
      for (const name of chord.slice(0, -1)) await page.keyboard.down(name);
      await page.keyboard.press(chord[chord.length - 1]);
      for (const name of chord.slice(0, -1).reverse()) await page.keyboard.up(name);
    },
    click: (selector) => page.click(selector),
    async chooseFile(selector, path) {
      const input = await page.$(selector);
      await input.uploadFile(path);
    },
    close: () => browser.close(),
  };
}

await main("firefox", start);
