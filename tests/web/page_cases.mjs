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
import { createSocket } from "node:dgram";
import { createServer } from "node:http";
import { networkInterfaces } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const DEADLINE = 60_000;  // milliseconds for one step
export const PROMPT = "Give Time (0 to 1900 AD):";
export const REPORT = "coeff_talvorin-7.dat";

// The keys a user presses, and the bytes a terminal sends for them.
export const KEY_BYTES = {
  Enter: "\r", Backspace: "\x7f", "Control+c": "\x03", "Control+d": "\x04", "Control+z": "\x1a", "Control+u": "\x15",
  Escape: "\x1b", ArrowUp: "\x1b[A", ArrowDown: "\x1b[B", ArrowRight: "\x1b[C", ArrowLeft: "\x1b[D",
};

// One step: the keys typed (text, or the names of keys in KEY_BYTES), then
// the text awaited on the screen, `times` times (none: the step waits for
// nothing).
export const step = (keys, text = null, times = 1) => ({ keys, text, times });
export const line = (text) => step([text, "Enter"]);
// A step that runs `inPage(argument)` in the page and checks what it
// gives with `expect` (in Node.js).
export const inPage = (inPage, argument, expect) => ({ keys: [], text: null, times: 0, inPage, argument, expect });
// Keys of text beyond latin-1, as the Linux terminal is typed them (UTF-8).
const utf8Keys = (text) => ({ keys: [text], linuxKeys: [Buffer.from(text, "utf8").toString("latin1")] });

// (WebDriver types no character beyond the BMP: emoji are an on-screen
// keyboard's, in page_test.mjs.)
const WIDE_TEXT = "\u4e2d\u6587\uff21\u5b57";
// 1500 after 96 zeros: a line that wraps, read as 1500.
const WRAPPED_EPOCH = `${"0".repeat(96)}1500`;

// A coefficient file of the user's own: the demo data's lines in reverse
// order, a table as valid as the demo's, with other values at each epoch.
export function ownCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  const last = lines.pop();
  return Buffer.from(lines.reverse().join("\n") + "\n" + last, "latin1");
}

// The demo data as a spreadsheet set to a decimal comma exports it.
export function decimalCommaCoefficients(demo) {
  return Buffer.from(demo.toString("latin1").replace(/\./g, ","), "latin1");
}

// A coefficient file with a value that is no number, deep in its table.
export function badCoefficients(demo) {
  const lines = demo.toString("latin1").split("\n");
  lines[200] = lines[200].replace(/^(\S+ \S+ )(\S+)/, "$10.01x5y");
  return Buffer.from(lines.join("\n"), "latin1");
}

// A file chosen, or dropped on the terminal, and the epoch typed at once,
// as fast as the keys go: the run on that file reads all that was typed
// after the choice, and nothing of it reaches the run the page ends.  The
// keys of every step are typed at once after the choice (the Linux program
// is typed them at its reads, step by step).
const typedAtOnce = (choose, coefficients) => ({
  coefficients,
  choose,
  typeAhead: true,
  steps: [line("1500")],
  expect: (run, demoReport) => {
    assert.equal(run.status, 0);
    assert.ok(run.report.toString("latin1").split("\r\n").includes("Time:  1500.0AD"), run.report.toString("latin1"));
    if (demoReport) assert.notDeepEqual(run.report, demoReport, "the report is the demo data's, not the chosen file's");
  },
});
export const TYPED_AT_ONCE = {
  epoch_typed_at_once_after_a_drop: typedAtOnce("drop", decimalCommaCoefficients),
  epoch_typed_at_once_after_choosing_a_file: typedAtOnce(true, ownCoefficients),
};

// Run in the page: the terminal's selection made from the start of the
// first row that begins with `first` to the end of the last that begins
// with `last`, then copied (a copy event, as the browser fires it); gives
// the text copied and the rows selected.
export function copiedRows([first, last]) {
  const rows = [...document.querySelectorAll(".terminal-rows > div")];
  const from = rows.findIndex((row) => row.textContent.startsWith(first));
  const to = rows.findLastIndex((row) => row.textContent.startsWith(last));
  const range = document.createRange();
  range.setStart(rows[from], 0);
  range.setEnd(rows[to], rows[to].childNodes.length);
  const selection = document.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  const event = new ClipboardEvent("copy", { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
  document.dispatchEvent(event);
  selection.removeAllRanges();
  return { text: event.clipboardData.getData("text/plain"), rows: to - from + 1 };
}

// Run in the page: the boxes of the wide characters, the cursor and the
// textarea, from the rows' left and top, with a column's width and the
// cursor's column.
export function shownGrid() {
  const { terminal } = window.talvorinPage;
  const rows = terminal.rowsElement.getBoundingClientRect();
  const box = (element) => {
    const { left, top, width } = element.getBoundingClientRect();
    return { left: left - rows.left, top: top - rows.top, width };
  };
  return {
    column: rows.width / terminal.columns,
    cursorColumn: terminal.cursor.column,
    wide: [...document.querySelectorAll(".terminal-rows .wide")].map(box),
    cursor: box(document.querySelector(".terminal-cursor")),
    input: box(terminal.textarea),
  };
}

// Every wide character exactly two columns, the cursor on its column of
// the grid and the textarea on the cursor.
export function checkGrid(boxes, wideCount) {
  const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.5, `${what}: ${a} and ${b}`);
  assert.equal(boxes.wide.length, wideCount, "the wide characters drawn");
  for (const wide of boxes.wide) near(wide.width, 2 * boxes.column, "a wide character's width");
  near(boxes.cursor.left, boxes.cursorColumn * boxes.column, "the cursor's place on the grid");
  near(boxes.input.left, boxes.cursor.left, "the textarea's left and the cursor's");
  near(boxes.input.top, boxes.cursor.top, "the textarea's top and the cursor's");
}

// The cases every browser runs.
export const MAIN_CASES = {
  ...TYPED_AT_ONCE,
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
      // The demo data, checked once the program waited for its epoch.
      assert.equal(run.checked.state, "clean", run.checked.verdict);
      assert.match(run.checked.verdict, /^The demonstration data: /);
      assert.equal(run.plotted.marks, 9);
    },
  },
  // The keys a Linux terminal sends the program: Ctrl-U, the arrows and
  // Esc, as at Linux; a line typed to the right margin is drawn within the
  // screen's width, its cursor on the last column.
  terminal_keys_as_at_linux: {
    steps: [
      step(["1".repeat(80)], "1".repeat(80)),
      inPage(() => ({
        columns: window.talvorinPage.terminal.columns,
        widths: [...document.querySelectorAll(".terminal-rows > div")].map((row) => [...row.textContent].length),
      }), null, ({ columns, widths }) => {
        assert.ok(widths.every((width) => width <= columns), `rows wider than ${columns}: ${widths}`);
      }),
      step(["Control+u", "15", "ArrowLeft", "ArrowUp", "Escape", "ArrowRight", "ArrowDown", "00", "Enter"]),
    ],
    expect: (run) => assert.equal(run.status, 1),
  },
  // A copy is of the lines as the program and the echo wrote them: each
  // without the blanks after it, the rows of a wrapped line joined.
  copy_is_of_lines_without_padding: {
    steps: [
      line("2501"), step([], PROMPT, 2),
      step([WRAPPED_EPOCH], `${"0".repeat(80)}\n${"0".repeat(16)}1500`),
      inPage(copiedRows, [PROMPT, `${"0".repeat(16)}1500`], ({ text, rows }) => {
        assert.deepEqual(text.split("\n"), [PROMPT, "2501", "", "Time is between 0 and 1900 AD", PROMPT, WRAPPED_EPOCH]);
        assert.equal(rows, 7);
      }),
      step(["Enter"]),
    ],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A wide character takes exactly two columns of the grid, whatever its
  // glyph's width, and the textarea (where an input method anchors its
  // window) is on the drawn cursor.
  wide_characters_on_the_grid: {
    steps: [
      { ...utf8Keys(WIDE_TEXT), text: WIDE_TEXT, times: 1 },
      inPage(shownGrid, null, (boxes) => checkGrid(boxes, 4)),
      step(["Enter"]),
    ],
    expect: (run) => assert.equal(run.status, 1),
  },
  // Ctrl-C ends the run at once; the report is what the interrupt left.
  // (At Linux, Ctrl-C drops the echo not yet shown: the typed digits are
  // waited for, as a user sees them before the interrupt.)
  control_c_interrupts_the_run: {
    steps: [step(["123"], "\n123"), step(["Control+c"])],
    expect: (run) => {
      assert.equal(run.status, "interrupted");
      // The title records never left their buffer: the report is empty,
      // and the page says so.
      assert.equal(run.reportText, "");
      assert.deepEqual(run.ending, { failure: "The run was interrupted (Ctrl-C).", empty: true });
    },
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
      // The input shows the file chosen; the summary names it.
      assert.equal(run.checked.inputFile, "my_coefficients.inp");
      assert.match(run.checked.summary, /^Your file "my_coefficients\.inp": 6858 values read/);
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
      // The plot saved (where the browser's test saves it): one SVG file of
      // the nine panels, the run marked.
      if (run.plotFile !== undefined) {
        const head = run.plotFile.slice(0, 400);
        assert.ok(head.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""), head);
        assert.ok(head.includes("<title>Your file &quot;my_coefficients.inp&quot;, as the program reads it</title>"), head);
        assert.equal(run.plotFile.match(/data-part="series"/g).length, 9);
        assert.equal(run.plotFile.match(/data-part="epoch"/g).length, 9);
      }
    },
  },
  // An epoch typed with a decimal comma after one out of range: the
  // program's dialogue as ever, and the page's notice of the epoch the
  // report says it used, for the line it accepted.
  decimal_comma_in_the_epoch_gets_its_notice: {
    steps: [line("2500"), step([], PROMPT, 2), line("1500,5")],
    notice: true,
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.match(run.notice, /"1500,5"/);
      assert.match(run.notice, /the epoch 1500\.0 AD/);
      assert.match(run.notice, /"Time:  1500\.0AD"/);
      assert.match(run.notice, /decimal separator is a point/);
    },
  },
  // The page's policy: nothing a script in the page tries to send reaches
  // a server (but a peer connection's STUN request, where the engine does
  // not honour the policy's `webrtc 'block'`).
  nothing_leaves_the_page: {
    probe: true,
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A file exported with decimal commas, mended in one click: the checker's
  // clean copy (the demo data's own bytes again), offered for download as
  // KVR_coeff_00.inp, and the program's run on it as the Linux program's on
  // that file.
  clean_copy_of_a_decimal_comma_export: {
    coefficients: decimalCommaCoefficients,
    linuxCoefficients: (demo) => demo,
    choose: true,
    runClean: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.match(run.clean.says, /^The checker can make a clean copy of it, 84582 bytes/);
      assert.deepEqual(run.clean.mends, ["each decimal comma made a point"]);
      assert.match(run.clean.check, /^The clean copy is clean/);
      assert.equal(run.clean.downloadName, "KVR_coeff_00.inp");
      assert.deepEqual(run.clean.bytes, run.linuxCoefficients, "the clean copy offered for download");
      // The findings, the plot and the run are now the clean copy's.
      assert.equal(run.checked.state, "clean", run.checked.verdict);
      assert.match(run.checked.verdict, /^The clean copy of your file "my_coefficients\.inp": /);
      assert.equal(run.plotted.marks, 9);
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
      // The checker names the place before the run: the value's line and
      // column, as an error; no table, so no plot.
      assert.equal(run.checked.state, "errors", run.checked.verdict);
      const [first] = run.checked.findings;
      assert.deepEqual([first.kind, first.line, first.column], ["error", "201", "26"], JSON.stringify(first));
      assert.match(first.text, /F6103/);
      assert.equal(run.checked.panels, 0);
      assert.equal(run.ending.failure, "The run failed: run-time error F6103: READ(KVR_coeff_00.inp) - not a valid number. "
        + "The report holds only what was written before it.");
      // No clean copy for it: the page says what to do in the spreadsheet.
      assert.match(run.checked.cleanSays, /^The checker cannot make a clean copy of this file: a cell that is no number .* Mend it in the spreadsheet/);
    },
  },
};

// Run in the page: drops a file of `base64`'s bytes, named `name`, on the
// element `target` (a selector) as a file manager's drag does.
export function dropInPage({ base64, name, target }) {
  const transfer = new DataTransfer();
  const content = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  transfer.items.add(new File([content], name));
  const element = document.querySelector(target);
  const drop = (type) => element.dispatchEvent(
    new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
  drop("dragover");
  drop("drop");
}

// Run in the page: the screen's lines as the page shows them, without
// their trailing blanks (the terminal's last rows: those above them have
// scrolled off its top).
export function shownScreen() {
  return [...document.querySelectorAll(".terminal-rows > div")]
    .slice(-window.talvorinPage.terminal.rows).map((row) => row.textContent.trimEnd());
}

// Run in the page: the terminal's cursor, [row, column].
export function shownCursor() {
  const { row, column } = window.talvorinPage.terminal.cursor;
  return [row, column];
}

// Run in the page: whether the checker's findings on the file the program
// runs on are shown (its check has ended).
export function checkShown() {
  return !["checking", undefined].includes(document.getElementById("findings").dataset.state);
}

// Run in the page: the checker's findings as the page shows them, and the
// plot's panels with their words for a screen reader.
export function shownFindings() {
  const panels = [...document.querySelectorAll("#plot-panels svg[data-series]")];
  // Each text of the panels as drawn: past its panel's edges (by more than
  // half a pixel), and its size in pixels.
  const drawn = panels.flatMap((svg) => {
    const box = svg.getBoundingClientRect();
    const scale = svg.getScreenCTM().a;
    return [...svg.querySelectorAll("text")].map((text) => {
      const at = text.getBoundingClientRect();
      return {
        text: `${svg.dataset.series}: ${text.textContent}`,
        part: text.dataset.part,
        outside: at.left < box.left - 0.5 || at.right > box.right + 0.5 || at.top < box.top - 0.5 || at.bottom > box.bottom + 0.5,
        pixels: parseFloat(getComputedStyle(text).fontSize) * scale,
      };
    });
  });
  const input = document.getElementById("coefficient-file");
  const first = document.querySelector("#findings-list > li");
  return {
    clipped: drawn.filter((text) => text.outside).map((text) => text.text),
    smallestTick: Math.min(...drawn.filter((text) => text.part === "tick").map((text) => text.pixels)),
    axisTitles: [...new Set(drawn.filter((text) => text.part === "axis-title").map((text) => text.text.split(": ")[1]))],
    legend: [...document.querySelectorAll("#plot-legend > li")].map((item) => item.dataset.part),
    inputFile: input.files.length === 0 ? null : input.files[0].name,
    width: window.innerWidth,
    // The first finding's own words (its label, the line it begins with).
    firstFinding: first === null ? null
      : { bottom: first.querySelector("strong").getBoundingClientRect().bottom, viewport: window.innerHeight },
    summary: document.getElementById("findings-summary").textContent,
    cleanSays: document.getElementById("clean-copy").hidden ? null : document.getElementById("clean-copy-says").textContent,
    state: document.getElementById("findings").dataset.state,
    verdict: document.getElementById("findings-verdict").textContent,
    findings: [...document.querySelectorAll("#findings-list > li")].map((item) => ({
      kind: item.dataset.kind, line: item.dataset.line, column: item.dataset.column, text: item.textContent,
    })),
    panels: panels.length,
    labels: panels.map((svg) => svg.getAttribute("aria-label")),
    summaryRows: document.querySelectorAll("#plot-summary tbody tr").length,
  };
}

// Run in the page once the run has ended: the report's text as the page
// shows it (null: none shown), the notice of a decimal comma in the epoch
// (null: none), and the plot's marks of the run's epoch.
export function shownRun() {
  const element = (id) => document.getElementById(id);
  return {
    reportText: element("report-view").hidden ? null : element("report-text").textContent,
    ending: {
      failure: element("report-failure").hidden ? null : element("report-failure").textContent,
      empty: !element("report-empty").hidden,
    },
    notice: element("epoch-notice").hidden ? null : element("epoch-notice").textContent,
    plotted: {
      marks: document.querySelectorAll("#plot-panels [data-part=epoch]").length,
      legend: [...document.querySelectorAll("#plot-legend > li")].map((item) => item.dataset.part),
    },
  };
}

// Run in the page: every way a script in it (injected, or typed into the
// browser's console) could send something out, each tried against
// `address` (a local HTTP server's) and, for a peer connection, a STUN
// server at `stun` (a local UDP port, HOST:PORT).  Resolves to each way's outcome:
// "refused" where the browser said so, "absent" where the browser has no
// such thing, else what the attempt gave; the server itself counts what
// reached it.
export async function tryToSend({ address, stun }) {
  const settle = (promise, milliseconds = 1500) =>
    Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("no answer"), milliseconds))]);
  const attempt = async (how) => {
    try {
      return await settle(how());
    } catch (error) {
      return `refused (${error.name})`;
    }
  };
  const outcome = {};
  outcome.fetch = await attempt(() => fetch(`${address}/fetch`).then(() => "sent"));
  outcome.xhr = await attempt(() => new Promise((resolve) => {
    const request = new XMLHttpRequest();
    request.onload = () => resolve("sent");
    request.onerror = () => resolve("refused");
    request.open("GET", `${address}/xhr`);
    request.send();
  }));
  outcome.webSocket = await attempt(() => new Promise((resolve) => {
    const socket = new WebSocket(`${address.replace(/^http/, "ws")}/socket`);
    socket.onopen = () => resolve("sent");
    socket.onerror = () => resolve("refused");
  }));
  outcome.image = await attempt(() => new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve("sent");
    image.onerror = () => resolve("refused");
    image.src = `${address}/image.png`;
  }));
  outcome.beacon = await attempt(async () => (navigator.sendBeacon(`${address}/beacon`, "x") ? "queued" : "refused"));
  outcome.worker = await attempt(() => new Promise((resolve) => {
    const worker = new Worker(`${address}/worker.js`);
    worker.onerror = () => resolve("refused");
    setTimeout(() => resolve("queued"), 1000);
  }));
  outcome.frame = await attempt(() => new Promise((resolve) => {
    const frame = document.createElement("iframe");
    frame.hidden = true;
    frame.src = `${address}/frame`;
    frame.onload = () => resolve("loaded");
    document.body.append(frame);
  }));
  outcome.font = await attempt(() => new FontFace("Probe", `url(${address}/font.woff)`).load().then(() => "sent"));
  outcome.form = await attempt(() => new Promise((resolve) => {
    const form = document.createElement("form");
    form.method = "post";
    form.action = `${address}/form`;
    form.target = "_blank";
    document.body.append(form);
    form.submit();
    setTimeout(() => resolve("queued"), 1000);
  }));
  outcome.peerConnection = typeof RTCPeerConnection === "undefined" ? "absent" : await attempt(async () => {
    const connection = new RTCPeerConnection({ iceServers: [{ urls: `stun:${stun}` }] });
    connection.createDataChannel("probe");
    await connection.setLocalDescription(await connection.createOffer());
    await new Promise((resolve) => setTimeout(resolve, 1000));
    connection.close();
    return "tried";
  });
  return outcome;
}

// What each engine lets a peer connection do under the page's policy,
// whose `webrtc 'block'` Chromium and Firefox do not yet honour (README.md
// says so): a STUN request still leaves; Debian's WebKitGTK has no WebRTC.
export const PEER_CONNECTION = { chromium: "sends", firefox: "sends", webkit: "absent" };

// Tries every way out of the page (tryToSend) through `evaluate(function,
// argument)`, the driver's, and checks that nothing reached the local
// servers but what the engine's entry in PEER_CONNECTION says.
export async function checkNothingSent(evaluate, engine) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.end("");
  });
  server.on("upgrade", (request, socket) => {
    requests.push(request.url);
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // A STUN server on an address of the machine's network (Firefox sends
  // nothing to one on the loopback).
  const address = Object.values(networkInterfaces()).flat()
    .find((entry) => entry.family === "IPv4" && !entry.internal)?.address ?? "127.0.0.1";
  const stun = createSocket("udp4");
  let stunRequests = 0;
  stun.on("message", () => ++stunRequests);
  await new Promise((resolve) => stun.bind(0, address, resolve));
  try {
    const outcome = await evaluate(tryToSend, {
      address: `http://127.0.0.1:${server.address().port}`, stun: `${address}:${stun.address().port}`,
    });
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(requests, [], `requests that reached the local server: ${JSON.stringify(outcome)}`);
    for (const way of ["fetch", "xhr", "webSocket", "image", "font"]) {
      assert.match(outcome[way], /^refused/, `${way}: ${JSON.stringify(outcome)}`);
    }
    const peer = outcome.peerConnection === "absent" ? "absent" : stunRequests > 0 ? "sends" : "refused";
    assert.equal(peer, PEER_CONNECTION[engine], `a peer connection's STUN request: ${JSON.stringify(outcome)}`);
  } finally {
    server.close();
    stun.close();
  }
}

// Run in the page: the clean copy as offered (null: none), the
// address of its download.
export function shownCleanCopy() {
  const element = (id) => document.getElementById(id);
  if (element("clean-copy").hidden || element("run-clean").hidden) return null;
  return {
    says: element("clean-copy-says").textContent,
    mends: [...element("clean-copy-mends").children].map((item) => item.textContent),
    check: element("clean-copy-check").textContent,
    downloadName: element("clean-download").download,
    href: element("clean-download").href,
  };
}

// Run in the page: whether the program now runs on the clean copy (its
// check has ended and its run has begun).
export function runsOnCleanCopy() {
  return document.getElementById("findings-verdict").textContent.startsWith("The clean copy of ")
    && document.getElementById("coefficient-source").textContent.startsWith("the clean copy of your file ");
}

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
  // The report is on the page as text, as the run left it; the notice of a
  // decimal comma in the epoch only where one was typed.
  const reportText = web.report === null ? null : web.report.toString("latin1").replace(/\r\n/g, "\n");
  assert.equal(web.reportText, reportText, "the report's text on the page");
  assert.equal(web.notice !== null, testCase.notice === true, `the epoch's notice: ${web.notice}`);
  // Above the report, how the run ended: a failure or an interrupt says
  // so; an empty report is said to be empty.
  if (reportText !== null) {
    assert.equal(web.ending.empty, reportText === "", `the report said to be empty: ${JSON.stringify(web.ending)}`);
    const said = { 0: null, 1: /^The run failed: /, interrupted: /^The run was interrupted \(Ctrl-C\)/ }[web.status];
    if (said === null) assert.equal(web.ending.failure, null);
    else assert.match(web.ending.failure ?? "", said);
  }
  // The plot, where there is one: no label past its panel's edge, its
  // axes titled, its parts in the legend.
  if (web.checked.panels > 0) {
    assert.deepEqual(web.checked.clipped, [], "the plot's labels past their panel's edge");
    assert.deepEqual(web.checked.axisTitles, ["year AD", "value, normalized to g00"]);
    assert.deepEqual(web.checked.legend.slice(0, 2), ["series", "band"]);
    assert.equal(web.plotted.legend.includes("epoch"), web.plotted.marks > 0, `the legend: ${web.plotted.legend}`);
    // On a desktop's window the ticks' labels are 12 pixels at least.
    if (web.checked.width >= 640) assert.ok(web.checked.smallestTick >= 12, `ticks of ${web.checked.smallestTick} px`);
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
