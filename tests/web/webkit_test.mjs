// The main cases in WebKit (WebKitGTK's MiniBrowser, started by Debian's
// WebKitWebDriver), driven by selenium-webdriver over WebDriver
// (page_run.mjs).  WebKitGTK has no headless mode: the test runs on an X
// display of its own (xvfb-run).
//
//   xvfb-run -a node webkit_test.mjs --page PAGE.html --linux PROGRAM --python PYTHON
//        --coefficients KVR_coeff_00.inp --modules NODE_MODULES --browser MINIBROWSER
//        --webdriver WEBKITWEBDRIVER [--case NAME]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:net";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { main } from "./page_run.mjs";

// A port free on the loopback for the driver to listen on.
async function freePort() {
  const server = createServer().listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

async function start(args) {
  const load = (path) => import(pathToFileURL(join(args.modules, "selenium-webdriver", path)).href);
  const { By, Capabilities, Key, WebDriver } = await load("index.js");
  const http = await load("http/index.js");
  const { Command, Name } = await load("lib/command.js");
  const port = await freePort();
  const service = spawn(args.webdriver, ["--host=127.0.0.1", `--port=${port}`], { stdio: ["ignore", "ignore", "inherit"] });
  const ended = once(service, "exit");
  let driver = null;
  try {
    const executor = new http.Executor(new http.HttpClient(`http://127.0.0.1:${port}`));
    // The driver listens a moment after it starts.
    for (let tries = 0; ; ++tries) {
      try {
        await executor.execute(new Command(Name.GET_SERVER_STATUS));
        break;
      } catch (error) {
        if (tries > 100) throw error;
        await new Promise((done) => setTimeout(done, 50));
      }
    }
    driver = await WebDriver.createSession(executor, new Capabilities({
      "webkitgtk:browserOptions": { binary: args.browser, args: ["--automation"] },
    }));
  } catch (error) {
    service.kill();
    throw error;
  }
  const CHORDS = { Enter: [Key.ENTER], Backspace: [Key.BACK_SPACE], "Control+c": [Key.CONTROL, "c"],
                   "Control+d": [Key.CONTROL, "d"], "Control+z": [Key.CONTROL, "z"], "Control+u": [Key.CONTROL, "u"],
                   Escape: [Key.ESCAPE], ArrowUp: [Key.ARROW_UP], ArrowDown: [Key.ARROW_DOWN],
                   ArrowRight: [Key.ARROW_RIGHT], ArrowLeft: [Key.ARROW_LEFT] };
  return {
    open: (url) => driver.get(url),
    // The function's text, called with the arguments the driver passes;
    // a promise it returns is awaited by the driver.
    evaluate: (fn, ...values) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...values),
    type: (text) => driver.actions().sendKeys(text).perform(),
    async press(key) {
      const chord = CHORDS[key];
      let actions = driver.actions();
      for (const name of chord.slice(0, -1)) actions = actions.keyDown(name);
      actions = actions.sendKeys(chord[chord.length - 1]);
      for (const name of chord.slice(0, -1).reverse()) actions = actions.keyUp(name);
      await actions.perform();
    },
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    chooseFile: async (selector, path) => (await driver.findElement(By.css(selector))).sendKeys(path),
    async close() {
      try {
        await driver.quit();
      } finally {
        service.kill();
        await ended;
      }
    },
  };
}

await main("webkit", start, { webdriver: { type: "string", default: "WebKitWebDriver" } });
