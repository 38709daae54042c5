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
import { createServer } from "node:http";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import {
  DEADLINE, KEY_BYTES, MAIN_CASES, PROMPT, REPORT, TYPED_AT_ONCE, badCoefficients, checkGrid, checkNothingSent, checkShown,
  compareRuns, decimalCommaCoefficients, demoReport, dropInPage, inPage, line, ownCoefficients, runCases, runLinux,
  runsOnCleanCopy, sameScreen, shownCleanCopy, shownCursor, shownFindings, shownGrid, shownRun, shownScreen, step,
} from "./page_cases.mjs";

// A step that waits until the page has drawn `frames` frames while the
// program is still running.
const repaints = (frames) => ({ keys: [], text: null, times: 0, frames });
// A step of the page alone: `tabs` is a list of [key, the id of the
// element (or "terminal") that has the focus after it].
const tabs = (...moves) => ({ keys: [], text: null, times: 0, tabs: moves });
// An autocorrection: the textarea's text from `start` to `end` replaced by
// `text`.
const replacement = (start, end, text) => ({
  keys: [], text: null, times: 0, edit: { inputType: "insertReplacementText", start, end, text },
});
// A step that checks the page as it stands: check(page, cdp), awaited;
// linuxKeys are the keys the Linux terminal gets for what it typed.
const checkPage = (check, linuxKeys = []) => ({ keys: [], linuxKeys, text: null, times: 0, check });
// `count` epochs out of range, 2501 on, each typed once the program has
// asked again (each step's text is its own, and on the screen while it is
// the last).
const outOfRange = (count) => Array.from({ length: count }, (_, index) => {
  const epoch = String(2501 + index);
  return [line(epoch), step([], `${epoch}\n\nTime is between 0 and 1900 AD\n${PROMPT}`)];
}).flat();
// An on-screen keyboard's Backspace (linuxKeys: the Backspace key).
const backspace = () => ({
  keys: [], linuxKeys: ["Backspace"], text: null, times: 0,
  edit: { inputType: "deleteContentBackward", start: -1, end: null, text: "" },
});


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
  // An epoch typed as soon as the prompt shows: the demo data is checked
  // once the run has ended, and its plot marks the run.
  demo_data_checked_after_an_epoch_typed_at_once: {
    typeAtOnce: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.equal(run.checked.state, "clean", run.checked.verdict);
      assert.equal(run.checked.panels, 9);
      assert.equal(run.plotted.marks, 9);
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
      assert.equal(run.checked.inputFile, "dropped.inp", "the file the input shows");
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
  // Text from each kind of keyboard reaches the program's line once (the
  // cases above type a hardware keyboard's keys).
  ...Object.fromEntries([
    ["on_screen_keyboard_commits_whole_words", "insertText"],
    ["on_screen_keyboard_commits_each_character", "insertTextEachCharacter"],
    ["android_keyboard_keys_with_key_code_229", "keyCode229"],
    ["input_method_composition", "composition"],
  ].map(([name, input]) => [name, {
    input,
    steps: [line("2500"), step([], PROMPT, 2), line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  }])),
  // A pasted line is typed as its keys would be; its line break ends it.
  paste_from_the_clipboard: {
    input: "paste",
    permissions: ["clipboard-read", "clipboard-write"],
    steps: [{ ...step(["2500\n"], PROMPT, 2), linuxKeys: ["2500", "Enter"] }, line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // An autocorrection replaces text in the line being typed: "2400" made
  // "1400", then "1500", before Enter.
  autocorrection_replaces_typed_text: {
    input: "insertTextEachCharacter",
    steps: [{ ...step(["2400"]), linuxKeys: ["1500"] }, replacement(0, 1, "1"), replacement(1, 2, "5"), step(["Enter"])],
    expect: (run) => assert.equal(run.status, 0),
  },
  // An on-screen keyboard's Backspace erases the line's last character,
  // also when the textarea holds nothing more of the line (the focus was
  // away and back).
  on_screen_keyboard_backspace: {
    input: "insertTextEachCharacter",
    steps: [step(["150000"]), backspace(), tabs(["Tab", "run-again"], ["Shift+Tab", "terminal"]), backspace(),
            step(["Enter"])],
    expect: (run) => assert.equal(run.status, 0),
  },
  // Shortcuts as elsewhere: the browser's own keys reach the browser
  // (not cancelled) and type nothing; Ctrl+Insert and Ctrl+Shift+C with
  // nothing selected copy nothing and type nothing; Shift+Insert pastes.
  shortcuts_leave_the_browser_its_keys_and_paste: {
    permissions: ["clipboard-read", "clipboard-write"],
    steps: [
      step(["15"], `${PROMPT}\n15`),
      checkPage(async (page) => {
        await page.evaluate(() => {
          window.keysSeen = [];
          window.addEventListener("keydown", (event) => window.keysSeen.push([event.key, event.defaultPrevented]));
          return navigator.clipboard.writeText("as it was");
        });
        const browserKeys = ["Control+f", "F3", "F5", "Control+r", "Control+p", "Control+s", "F6", "F11", "F12"];
        for (const key of [...browserKeys, "Control+Insert", "Control+Shift+C"]) await page.keyboard.press(key);
        const seen = await page.evaluate(() => window.keysSeen.filter(([key]) => !["Control", "Shift"].includes(key)));
        assert.deepEqual(seen, [["f", false], ["F3", false], ["F5", false], ["r", false], ["p", false], ["s", false],
          ["F6", false], ["F11", false], ["F12", false], ["Insert", true], ["C", true]]);
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "as it was", "a copy of nothing");
        assert.equal((await screenLines(page)).filter((text) => text !== "").pop(), "15", "the line typed into");
        await page.evaluate(() => navigator.clipboard.writeText("00"));
        await page.keyboard.press("Shift+Insert");
        await waitForText(page, `${PROMPT}\n1500`, 1);
      }, ["00"]),
      step(["Enter"]),
    ],
    expect: (run) => assert.equal(run.status, 0),
  },
  // Shift+PageUp and Shift+PageDown scroll the lines above the screen and
  // type nothing; the next key typed brings the view back to the cursor.
  shift_page_up_scrolls_back: {
    steps: [
      ...outOfRange(14),
      checkPage(async (page) => {
        const scrolled = () => page.evaluate(() => {
          const { element } = window.talvorinPage.terminal;
          return { top: element.scrollTop, bottom: element.scrollHeight - element.clientHeight, page: element.clientHeight };
        });
        const before = await scrolled();
        assert.ok(before.bottom > 0 && before.top >= before.bottom - 2, JSON.stringify(before));
        await page.keyboard.press("Shift+PageUp");
        const up = await scrolled();
        assert.ok(up.top < before.top - before.page / 2, `Shift+PageUp: ${JSON.stringify([before, up])}`);
        await page.keyboard.press("Shift+PageDown");
        assert.equal((await scrolled()).top, before.top, "Shift+PageDown");
        await page.keyboard.press("Shift+PageUp");
        await page.keyboard.press("Shift+PageUp");
        const last = (await screenLines(page)).filter((text) => text.length > 0).pop();
        assert.equal(last, PROMPT, "the line typed into");
        await page.keyboard.type("1");
        await waitForText(page, `${PROMPT}\n1`, 1);
        const back = await scrolled();
        assert.ok(back.top >= back.bottom - 2, `after a key: ${JSON.stringify(back)}`);
      }, ["1"]),
      line("500"),
    ],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A copy is of the lines as the program and the echo wrote them: each
  // without trailing blanks, a wrapped line whole; through the clipboard,
  // by Ctrl+Shift+C and by Ctrl+Insert.  After the mouse's selection the
  // next key typed reaches the terminal.
  copy_trims_blanks_and_joins_wrapped_lines: {
    permissions: ["clipboard-read", "clipboard-write"],
    steps: [
      line("2500"), step([], PROMPT, 2),
      step(["1".repeat(100)], `${"1".repeat(80)}\n${"1".repeat(20)}`),
      checkPage(async (page) => {
        const rows = await page.evaluate(() => [...document.querySelectorAll(".terminal-rows > div")].map((row) => {
          const box = row.getBoundingClientRect();
          return { text: row.textContent, left: box.left, right: box.right, top: box.top, bottom: box.bottom };
        }));
        const first = rows.findIndex((row) => row.text.startsWith(PROMPT));
        const last = rows.findLastIndex((row) => row.text.startsWith("1".repeat(20)));
        await page.mouse.move(rows[first].left + 1, (rows[first].top + rows[first].bottom) / 2);
        await page.mouse.down();
        await page.mouse.move(rows[last].right - 1, (rows[last].top + rows[last].bottom) / 2, { steps: 5 });
        await page.mouse.up();
        const copies = [];
        for (const shortcut of ["Control+Shift+C", "Control+Insert"]) {
          await page.evaluate(() => navigator.clipboard.writeText(""));
          await page.keyboard.press(shortcut);
          copies.push(await page.evaluate(() => navigator.clipboard.readText()));
        }
        assert.equal(copies[1], copies[0], "Ctrl+Insert's copy and Ctrl+Shift+C's");
        const lines = copies[0].split("\n");
        assert.equal(lines[0], PROMPT);
        assert.equal(lines[lines.length - 1], "1".repeat(100));
        assert.equal(lines.length, last - first, "one line for the two rows of the wrapped line");
        assert.deepEqual(lines.filter((text) => text !== text.trimEnd()), [], "lines with trailing blanks");
        assert.notEqual(await focused(page), "terminal", "the focus during the selection");
        await page.keyboard.press("Control+u");
        assert.equal(await focused(page), "terminal", "the focus after the next key");
      }, ["Control+u"]),
      line("1500"),
    ],
    expect: (run) => assert.equal(run.status, 0),
  },
  // Wide characters from an on-screen keyboard, also on a phone: on the
  // grid, the textarea on the cursor.
  ...Object.fromEntries([["", null], ["_on_a_phone", { width: 390, height: 844 }]].map(([where, viewport]) => [
    `wide_characters_on_the_grid_from_an_on_screen_keyboard${where}`, {
      ...(viewport ? { viewport } : {}),
      input: "insertText",
      steps: [
        { ...step(["\u{1f600}\u4e2d\u6587"], "\u{1f600}\u4e2d\u6587"),
          linuxKeys: [Buffer.from("\u{1f600}\u4e2d\u6587", "utf8").toString("latin1")] },
        inPage(shownGrid, null, (boxes) => checkGrid(boxes, 3)),
        step(["Enter"]),
      ],
      expect: (run) => assert.equal(run.status, 1),
    }])),
  // On a touch screen, the button that ends the run as Ctrl-C does.
  touch_screen_button_ends_the_run_as_ctrl_c: {
    viewport: { width: 390, height: 844 },
    steps: [step(["123"], "\n123"), { ...checkPage((page) => page.click("#interrupt")), linuxKeys: ["Control+c"] }],
    expect: (run) => assert.equal(run.status, "interrupted"),
    // With no run under way the button is not offered as if it could end
    // one, and the empty report is said so, not shown as an empty box to
    // tab to; Run again offers the button again.
    afterRun: async (page) => {
      const shown = () => page.evaluate(() => ({
        button: document.getElementById("interrupt").disabled ? "disabled" : "enabled",
        reportBox: document.getElementById("report-text").hidden ? "hidden" : "shown",
      }));
      assert.deepEqual(await shown(), { button: "disabled", reportBox: "hidden" });
      await page.click("#run-again");
      await waitForText(page, PROMPT, 1);
      assert.equal((await shown()).button, "enabled");
    },
  },
  // Tab and Shift+Tab move the focus in the page's order and type nothing
  // into the line, nor does Ctrl-I: "15", a walk through the page, then "00".
  tab_moves_the_focus_and_types_nothing: {
    coefficients: ownCoefficients,
    choose: true,
    steps: [
      step(["15"]),
      tabs(["Shift+Tab", "use-demo"], ["Shift+Tab", "coefficient-file"], ["Tab", "use-demo"], ["Tab", "terminal"],
           ["Tab", "run-again"], ["Shift+Tab", "terminal"], ["Control+i", "terminal"]),
      step(["00", "Enter"]),
    ],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page) => {
      await page.locator(".terminal").click();
      await moveFocus(page, [["Tab", "report"], ["Tab", "run-again"], ["Shift+Tab", "report"], ["Shift+Tab", "terminal"]]);
      const help = await page.locator("#keyboard-help").textContent();
      assert.match(help, /a TAB cannot be typed/);
      assert.match(help, /back into the terminal/);
    },
  },
  // More lines than the screen holds and than are kept above it: 600
  // epochs out of range typed ahead, 50 at a time (each its own drawing),
  // then 1500.  Each row drawn is its line of the screen, the oldest
  // dropped past the 1000 kept.  (The
  // Linux program's screen is not compared: at a Linux terminal, how the
  // echo of keys typed ahead falls between the program's records is a
  // matter of time.)
  lines_scrolled_off_the_top_are_kept_to_a_limit: {
    input: "insertText",
    linux: false,
    finalLine: (lines) => lines.includes("Stop - Program terminated."),
    steps: [...Array.from({ length: 12 }, () => step(["2500\n".repeat(50)])), step(["1500\n"])],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.equal(run.lines[run.lines.length - 1], "Stop - Program terminated.");
    },
    afterRun: async (page) => {
      const drawn = await page.evaluate(() => ({
        rows: [...document.querySelectorAll(".terminal-rows > div")].map((row) => row.textContent),
        lines: window.talvorinPage.terminal.screen.lines.map((line) => line.text.trimEnd()),
      }));
      assert.equal(drawn.rows.length, 1000 + 25, "the rows kept");
      assert.deepEqual(drawn.rows.map((row) => row.trimEnd()), drawn.lines);
    },
  },
  // A window made narrower (a phone turned): the terminal takes as many
  // columns as now fit and wraps its lines again; nothing scrolls
  // sideways, and no text is lost or moved.
  a_narrower_window_wraps_the_lines_again: {
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page, { run }) => {
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForFunction(() => window.talvorinPage.terminal.columns < 80);
      await checkNoSidewaysScroll(page);
      const { columns, rows } = await page.evaluate(() => ({
        columns: window.talvorinPage.terminal.columns,
        rows: [...document.querySelectorAll(".terminal-rows > div")].map((row, index) =>
          [row.textContent, window.talvorinPage.terminal.screen.lines[index].wrapped]),
      }));
      assert.ok(columns >= 40, `${columns} columns`);
      const lines = [];
      let open = "";
      for (const [text, wrapped] of rows) {
        assert.ok([...text].length <= columns, `a row wider than the screen: ${text}`);
        open += text;
        if (wrapped) continue;
        lines.push(open.trimEnd());
        open = "";
      }
      const shown = (list) => list.filter((text) => text !== "");
      assert.deepEqual(shown(lines), shown(run.lines));
    },
  },
  // A phone's width: the terminal as wide as fits, records wrapped at its
  // width as at a terminal of that size, nothing scrolled sideways.
  phone_360_wide_bad_value: {
    viewport: { width: 360, height: 740 },
    coefficients: badCoefficients,
    choose: true,
    atLoad: checkNoSidewaysScroll,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 1);
      assert.ok(run.size.columns >= 40 && run.size.columns < 80, `${run.size.columns} columns`);
    },
    afterRun: checkNoSidewaysScroll,
  },
  phone_390_wide_out_of_range_then_1500: {
    viewport: { width: 390, height: 844 },
    atLoad: checkNoSidewaysScroll,
    steps: [line("2500"), step([], PROMPT, 2), line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.ok(run.size.columns >= 40 && run.size.columns < 80, `${run.size.columns} columns`);
    },
    afterRun: checkNoSidewaysScroll,
  },
  // axe-core at load and after a run; what the accessibility tree holds:
  // the terminal's region, each record in the page's log as it comes, the
  // status line's end of the run.
  accessibility: {
    beforeLoad: recordTimes,
    atLoad: (page, { args }) => checkAccessibility(page, args, "at load"),
    steps: [line("2500"), step([], PROMPT, 2), line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page, { args, linux }) => {
      await checkAccessibility(page, args, "after a run");
      await checkRecordsTold(page);
      await checkAccessibilityTree(page, linux.lines, expectedRecords(linux, ["2500", "1500"]));
      await checkPlotContrast(page);
    },
  },
  // A file whose values were rounded on their way to it (a sheet saved
  // "as shown", 4 decimals): the checker's --fix mends nothing, so the page
  // offers no clean copy and says what to do in the spreadsheet.
  rounded_file_is_offered_no_clean_copy: {
    coefficients: (demo) => Buffer.from(demo.toString("latin1").replace(/-?\d*\.\d+/g, (value) => Number(value).toFixed(4)), "latin1"),
    choose: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.equal(run.checked.state, "warnings", run.checked.verdict);
      assert.match(run.checked.cleanSays, /^The checker cannot make a clean copy of this file: no value carries more than 4 decimals, .*rounded.*write the values with all 9 decimals\. Mend it in the spreadsheet/);
    },
    afterRun: async (page) => {
      const offered = await page.evaluate(() => ({
        run: !document.getElementById("run-clean").hidden,
        download: !document.getElementById("clean-download").hidden,
        mends: document.getElementById("clean-copy-mends").children.length,
      }));
      assert.deepEqual(offered, { run: false, download: false, mends: 0 });
    },
  },
  // axe-core with all the page shows of a file and a run beside the
  // terminal: a file's warnings, its plot, the report's text, the notice of
  // a decimal comma in the epoch.
  accessibility_of_findings_plot_report_and_notice: {
    coefficients: decimalCommaCoefficients,
    choose: true,
    steps: [line("1500,5")],
    notice: true,
    expect: (run) => {
      assert.equal(run.status, 0);
      assert.equal(run.checked.state, "warnings");
      assert.equal(run.plotted.marks, 9);
    },
    afterRun: async (page, { args }) => {
      await page.click("#plot-table summary");
      await checkAccessibility(page, args, "with the findings, the plot, the report and the notice");
      await checkPlotContrast(page);
    },
  },
  // The cursor stays in view as the user types, on a page zoomed to 200%
  // (640 x 400 CSS pixels) and on phones 320 and 390 pixels wide, with a
  // hardware and an on-screen keyboard: six epochs out of range, the page
  // scrolled to its top, then a key.
  ...Object.fromEntries([
    ["zoomed_200_percent", { width: 640, height: 400 }],
    ["phone_320_wide", { width: 320, height: 568 }],
    ["phone_390_wide_short", { width: 390, height: 450 }],
  ].flatMap(([name, viewport]) => ["keys", "insertText"].map((input) => [`cursor_in_view_${name}_${input}`, {
    viewport,
    input,
    steps: [
      ...outOfRange(6),
      checkPage(async (page, cdp) => {
        await page.evaluate(() => window.scrollTo(0, 0));
        await press(page, ["1"], input, cdp);
        await waitForText(page, `${PROMPT}\n1`, 1);
        // (By the next frame.)
        const inView = () => {
          const { top, bottom } = document.querySelector(".terminal-cursor").getBoundingClientRect();
          return top >= 0 && bottom <= window.innerHeight;
        };
        await page.waitForFunction(inView, null, { polling: "raf", timeout: 1000 }).catch(async () => {
          const { top, bottom } = await page.evaluate(() => document.querySelector(".terminal-cursor").getBoundingClientRect());
          assert.fail(`the cursor at ${top}..${bottom}, out of the view`);
        });
      }, ["1"]),
      line("500"),
    ],
    expect: (run) => assert.equal(run.status, 0),
  }]))),
  // The dark theme, for a system set to a dark scheme: axe-core's contrast
  // with all the page shows of a file and a run.
  accessibility_in_the_dark_theme: {
    colorScheme: "dark",
    coefficients: decimalCommaCoefficients,
    choose: true,
    steps: [line("1500,5")],
    notice: true,
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page, { args }) => {
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      assert.equal(background, "rgb(18, 18, 18)", "the page's background");
      await page.click("#plot-table summary");
      await checkAccessibility(page, args, "in the dark theme");
        await checkPlotContrast(page);
      },
    },
  // A desktop's window of 1280 x 900: the findings on a file with decimal
  // commas beside the terminal, the first in view without scrolling, the
  // verdict naming the file.
  findings_in_view_at_1280_by_900: {
    window: { width: 1280, height: 900 },
    coefficients: decimalCommaCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => {
      assert.equal(run.status, 0);
      const { firstFinding, verdict } = run.checked;
      assert.ok(firstFinding.bottom <= firstFinding.viewport, JSON.stringify(firstFinding));
      assert.match(verdict, /^Your file "my_coefficients\.inp": /);
    },
    afterRun: async (page) => {
      const place = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        return {
          terminal: box("terminal"), findings: box("findings"), main: document.querySelector("main").getBoundingClientRect(),
          outcome: box("outcome"), report: box("report"), viewport: window.innerHeight,
        };
      });
      assert.ok(place.findings.left >= place.terminal.right, `the findings beside the terminal: ${JSON.stringify(place)}`);
      // The findings beside take no room from under the terminal: the run's
      // status follows it, and the report's link is in view.
      assert.ok(place.outcome.top - place.main.bottom < 1, `a gap above the run's status: ${JSON.stringify(place)}`);
      assert.ok(place.report.bottom <= place.viewport, `the report's link out of view: ${JSON.stringify(place)}`);
    },
  },
  // The whole curve as the checker computes it every 25 years, downloaded:
  // at the run's epoch, the set of the program's report.
  curve_every_25_years: {
    coefficients: ownCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page, { run }) => {
      await page.selectOption("#curve-step", "25");
      await page.waitForFunction(() => {
        const link = document.getElementById("curve-download");
        return !link.hidden && link.download.includes("every-25-");
      });
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#curve-download")]);
      assert.equal(download.suggestedFilename(), "coeff_talvorin-7-curve-every-25-years.csv");
      const rows = readFileSync(await download.path(), "utf8").split("\n").filter((row) => row !== "");
      const header = rows[0].split(",");
      assert.deepEqual(rows.slice(1).map((row) => Number(row.split(",")[0])), Array.from({ length: 77 }, (_, i) => 25 * i));
      // The report's rows, k and m then the values, the errors reversed.
      const records = run.report.toString("latin1").split("\r\n");
      const at1500 = rows.find((row) => row.startsWith("1500,")).split(",").map(Number);
      const value = (name) => at1500[header.indexOf(name)];
      const [g00Row] = records.filter((record) => record.startsWith("   0.   0."));
      const [g00, eg00] = g00Row.trim().split(/\s+/).slice(2).map(Number);
      assert.ok(Math.abs(value("g00") - g00) < 5e-10 && Math.abs(value("eg00") + eg00) < 5e-10, `${at1500} against ${g00Row}`);
    },
  },
  // The page's dark theme: the plot drawn light on dark, its text as
  // legible as in the light one.
  dark_theme_plot: {
    colorScheme: "dark",
    coefficients: ownCoefficients,
    choose: true,
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: async (page) => {
      const background = await page.evaluate(() => getComputedStyle(document.querySelector("#plot-panels svg")).backgroundColor);
      assert.ok(luminance(background) < 0.05, `the panels' background in the dark theme: ${background}`);
      await checkPlotContrast(page);
    },
  },
  // The page's policy refuses what would leave the computer; the program,
  // the file input and the report's download work under it.
  the_policy_refuses_a_fetch_and_an_image: {
    coefficients: ownCoefficients,
    choose: true,
    atLoad: checkNothingLeaves,
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A file dragged over the page is the page's: every dragover is
  // cancelled, or the browser would open the file instead.
  dragover_is_cancelled: {
    atLoad: async (page) => {
      const cancelled = await page.evaluate(() => ["body", "h1", "#terminal", ".terminal-input", "#run-again"]
        .map((selector) => [selector, !document.querySelector(selector).dispatchEvent(
          new DragEvent("dragover", { dataTransfer: new DataTransfer(), bubbles: true, cancelable: true }))]));
      assert.deepEqual(cancelled.filter(([, done]) => !done), [], "dragovers not cancelled");
    },
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // A phone 320 pixels wide and a file named as exports are, long and
  // without a blank: its name, in the file's line, the verdict, the clean
  // copy's words and the summary, is wrapped; nothing scrolls sideways.
  phone_320_wide_long_file_name: {
    viewport: { width: 320, height: 640 },
    atLoad: async (page, { coefficientsPath }) => {
      const exported = join(coefficientsPath, "..", "KVR_coefficients_export_from_calc_decimal_comma_final.csv");
      writeFileSync(exported, decimalCommaCoefficients(readFileSync(coefficientsPath)));
      await page.setInputFiles("#coefficient-file", exported);
      await page.waitForFunction(() => !document.getElementById("clean-copy").hidden);
      await checkNoSidewaysScroll(page);
      await page.click("#run-clean");
      await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("clean copy"));
      await waitForText(page, PROMPT, 1);
    },
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    afterRun: checkNoSidewaysScroll,
  },
  // A folder dropped on the page (its File cannot be read, as browsers
  // give one): the page says so, with no error of its own; the input shows
  // no file it could not read, and the run under way, on the demo data,
  // goes on and takes the epoch.
  folder_dropped_is_said_to_be_unreadable: {
    atLoad: async (page) => {
      await page.evaluate(() => {
        const read = File.prototype.arrayBuffer;
        File.prototype.arrayBuffer = function arrayBuffer() {
          return this.name === "exports" ? Promise.reject(new DOMException("A requested file or directory could not be found.", "NotFoundError"))
            : read.call(this);
        };
        const transfer = new DataTransfer();
        transfer.items.add(new File([], "exports"));
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      await page.waitForFunction(() => !document.getElementById("file-unread")?.hidden, null, { timeout: DEADLINE });
      const shown = await page.evaluate(() => ({
        said: document.getElementById("file-unread").textContent,
        input: [...document.getElementById("coefficient-file").files].map((file) => file.name),
        source: document.getElementById("coefficient-source").textContent,
      }));
      assert.match(shown.said, /^"exports" could not be read/);
      assert.deepEqual(shown.input, []);
      assert.match(shown.source, /^the demonstration data/);
    },
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
    // The next choice of a file that can be read clears what was said.
    afterRun: async (page, { args }) => {
      await page.setInputFiles("#coefficient-file", args.coefficients);
      await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("your file"));
      assert.equal(await page.evaluate(() => document.getElementById("file-unread").hidden), true);
    },
  },
  // "Use the demonstration data" is offered while the user's own file is
  // the program's, and not while the demo data is.
  demo_button_follows_the_file_chosen: {
    atLoad: async (page, { coefficientsPath }) => {
      const shown = () => page.locator("#use-demo").isVisible();
      assert.equal(await shown(), false, "the button with the demo data at load");
      const own = `${coefficientsPath}.own.inp`;
      writeFileSync(own, ownCoefficients(readFileSync(coefficientsPath)));
      await page.setInputFiles("#coefficient-file", own);
      await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("your file"));
      assert.equal(await shown(), true, "the button with the user's own file");
      await page.click("#use-demo");
      await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("demonstration"));
      assert.equal(await shown(), false, "the button after the demo data is chosen");
      assert.equal(await page.evaluate(() => document.getElementById("coefficient-file").files.length), 0,
        "a file shown by the input with the demo data in use");
      await waitForText(page, PROMPT, 1);
    },
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
  // An epoch typed at once after a choice (the cases of TYPED_AT_ONCE),
  // with Chromium's CPU slowed four times, where the check of the chosen
  // file takes four times as long.
  ...Object.fromEntries(Object.entries(TYPED_AT_ONCE).map(([name, testCase]) =>
    [`${name}_cpu_slowed_4x`, { ...testCase, cpuSlowdown: 4 }])),
  // The keys typed ahead of the run are edited as at a terminal: "15000",
  // Backspace, Enter gives 1500; a Ctrl-C among them ends the new run.
  // (The CPU slowed, the keys are all typed before the new run reads.)
  type_ahead_edited_by_backspace: {
    ...TYPED_AT_ONCE.epoch_typed_at_once_after_a_drop,
    cpuSlowdown: 4,
    steps: [step(["15000", "Backspace", "Enter"])],
  },
  type_ahead_with_control_c_ends_the_new_run: {
    ...TYPED_AT_ONCE.epoch_typed_at_once_after_a_drop,
    cpuSlowdown: 4,
    // (The Linux program is typed the digits, then Ctrl-C once their echo
    // shows: at Linux, Ctrl-C drops the echo not yet shown.)
    steps: [step(["12"], "\n12"), step(["Control+c"])],
    expect: (run) => assert.equal(run.status, "interrupted"),
  },
  // "Run the program again" and "Use the demonstration data" pressed while
  // a run on the user's own file waits for its epoch, and the epoch typed
  // at once: the new run reads it, on the same file or on the demo data.
  ...Object.fromEntries([["run_again", "#run-again", false], ["use_demo", "#use-demo", true]].map(
    ([name, button, onDemo]) => [`epoch_typed_at_once_after_${name}`, {
      coefficients: ownCoefficients,
      choose: true,
      typeAhead: button,
      linuxOnDemo: onDemo,
      steps: [line("1500")],
      expect: (run, demoReport) => {
        assert.equal(run.status, 0);
        assert.ok(run.report.toString("latin1").includes("Time:  1500.0AD"), run.report.toString("latin1"));
        assert.equal(run.report.equals(demoReport), onDemo, "the report is on the file the button runs");
      },
    }])),
  // The same file chosen again starts a second run (a file input takes a
  // choice of the file it holds for no change).
  same_file_chosen_twice_starts_a_second_run: {
    coefficients: ownCoefficients,
    choose: true,
    before: [line("1500"), step([], "Stop - Program terminated."), { chooseAgain: true }],
    steps: [line("1500")],
    expect: (run) => assert.equal(run.status, 0),
  },
};

// axe-core's items for review in the plot's panels, with the reason: axe
// cannot tell the background of text drawn in an SVG image.  The page's
// own check of that text's contrast (checkPlotContrast) stands for it.
const PLOT_REVIEW = {
  "color-contrast": "text drawn in SVG, whose background axe cannot tell",
};
// Those in the regions that scroll sideways (the tables beside the plot),
// where a cell past the region's edge is partly hidden, or holds one digit
// alone, too short for axe to judge: the colours there are the page's
// body's, #111 on #fafafa.
const SCROLLED_REVIEW = {
  "color-contrast": ["partially obscured", "too short to determine"],
};

// A colour's relative luminance (WCAG's), from its CSS rgb() text.
function luminance(colour) {
  const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
    const v = Number(c) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The contrast of the plot's text with the panel's background, each at
// least 4.5 to 1 (WCAG's AA for text of its size).
async function checkPlotContrast(page) {
  const texts = await page.evaluate(() => [...document.querySelectorAll("#plot-panels svg")].flatMap((svg) => {
    const background = getComputedStyle(svg).backgroundColor;
    return [...svg.querySelectorAll("text")].map((text) => [getComputedStyle(text).fill, background, text.textContent]);
  }));
  assert.ok(texts.length >= 9 * 7, `only ${texts.length} texts in the plot`);
  const low = texts.filter(([fill, background]) => {
    const [a, b] = [luminance(fill), luminance(background)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05) < 4.5;
  });
  assert.deepEqual(low, [], "the plot's text of too little contrast");
}

async function checkAccessibility(page, args, when) {
  const source = readFileSync(join(args.modules, "axe-core/axe.min.js"), "utf8");
  const found = await page.evaluate(async (axeSource) => {
    if (!window.axe) (0, eval)(axeSource);
    const results = await window.axe.run(document, { resultTypes: ["violations", "incomplete"] });
    const describe = (item) => item.nodes.map((node) => ({
      rule: item.id,
      target: node.target.join(" "),
      inPlot: Boolean(document.querySelector(node.target.join(" "))?.closest("#plot-panels svg")),
      scrolled: Boolean(document.querySelector(node.target.join(" "))?.closest(".scrolls")),
      why: node.failureSummary ?? "",
    }));
    return { violations: results.violations.flatMap(describe), review: results.incomplete.flatMap(describe) };
  }, source);
  assert.deepEqual(found.violations, [], `axe-core's violations ${when}`);
  const unexplained = found.review.filter((item) => !(item.inPlot && item.rule in PLOT_REVIEW)
    && !(item.scrolled && item.rule in SCROLLED_REVIEW && SCROLLED_REVIEW[item.rule].some((why) => item.why.includes(why))));
  assert.deepEqual(unexplained, [], `axe-core's items for review ${when}`);
}

// Nothing on the page scrolls sideways.
async function checkNoSidewaysScroll(page) {
  const widths = await page.evaluate(() => [document.documentElement, document.body]
    .map((box) => ({ scrollWidth: box.scrollWidth, clientWidth: box.clientWidth })));
  for (const { scrollWidth, clientWidth } of widths) {
    assert.ok(scrollWidth <= clientWidth, `the page scrolls sideways: ${scrollWidth} > ${clientWidth}`);
  }
}

// The program's records, as its log for a screen reader holds them: the
// screen's lines without those of the typed lines' echo.
function expectedRecords(linux, typed) {
  return linux.lines.filter((line) => !typed.includes(line));
}

// Records, in the page from its start, when each line first shows on
// the screen and when each record reaches the log; a text that comes
// again is timed again, as its second showing, its third...
function recordTimes(page) {
  return page.addInitScript(() => document.addEventListener("DOMContentLoaded", () => {
    const times = { screen: new Map(), log: new Map() };
    window.recordedTimes = times;
    const note = (map, text, count) => {
      for (let n = 1; n <= count; ++n) if (!map.has(`${n} ${text}`)) map.set(`${n} ${text}`, performance.now());
    };
    const terminal = document.getElementById("terminal");
    new MutationObserver(() => {
      const counts = new Map();
      for (const row of terminal.querySelectorAll(".terminal-rows > div")) {
        const text = row.textContent.replace(/\u00a0/g, " ").trim();
        if (text) counts.set(text, (counts.get(text) ?? 0) + 1);
      }
      for (const [text, count] of counts) note(times.screen, text, count);
    }).observe(terminal, { childList: true, subtree: true, characterData: true });
    const told = new Map();
    new MutationObserver((mutations) => {
      for (const mutation of mutations) {
        for (const node of mutation.addedNodes) {
          const text = (node.dataset?.text ?? node.textContent).replace(/\u00a0/g, " ").trim();
          told.set(text, (told.get(text) ?? 0) + 1);
          note(times.log, text, told.get(text));
        }
      }
    }).observe(document.getElementById("transcript"), { childList: true });
  }));
}

// Each record reaches the log within 300 ms of the screen's showing it.
async function checkRecordsTold(page) {
  const { late, timed } = await page.evaluate(() => {
    const { screen, log } = window.recordedTimes;
    const found = [];
    let count = 0;
    for (const [key, time] of log) {
      if (!screen.has(key) || key.endsWith(" ")) continue;
      ++count;
      if (time - screen.get(key) > 300) found.push([key, Math.round(time - screen.get(key))]);
    }
    return { late: found, timed: count };
  });
  assert.deepEqual(late, [], "records told later than 300 ms after the screen showed them");
  assert.ok(timed >= 10, `only ${timed} records timed`);
}

// A fetch and an image from a local address, refused by the page's
// policy: a local server that counts what reaches it gets nothing.
async function checkNothingLeaves(page) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.end("");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    const address = `http://127.0.0.1:${server.address().port}`;
    const refused = await page.evaluate(async (address) => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) =>
        violations.push([event.effectiveDirective, event.blockedURI]));
      let fetched = "fetched";
      try {
        await fetch(`${address}/fetch`);
      } catch (error) {
        fetched = error.name;
      }
      const image = await new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve("loaded");
        img.onerror = () => resolve("refused");
        img.src = `${address}/image.png`;
      });
      await new Promise((resolve) => setTimeout(resolve, 0));
      return { fetched, image, violations };
    }, address);
    assert.equal(refused.fetched, "TypeError", "the fetch");
    assert.equal(refused.image, "refused", "the image");
    assert.deepEqual(refused.violations, [
      ["connect-src", `${address}/fetch`],
      ["img-src", `${address}/image.png`],
    ]);
    assert.deepEqual(requests, [], "requests that reached the local server");
  } finally {
    server.close();
  }
}

const screenLines = (page) => page.evaluate(shownScreen);

async function waitForText(page, text, times) {
  const deadline = Date.now() + DEADLINE;
  for (;;) {
    const shown = (await screenLines(page)).join("\n");
    if (shown.split(text).length - 1 >= times) return;
    if (Date.now() > deadline) throw new Error(`no ${JSON.stringify(text)} on the screen:\n${shown}`);
    await page.waitForTimeout(20);
  }
}

// Drops the file on the page (on `target`, a selector) as a file
// manager's drag does.
async function dropFile(page, path, target) {
  const base64 = readFileSync(path).toString("base64");
  await page.evaluate(dropInPage, { base64, name: "dropped.inp", target });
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

// The ways text reaches the terminal, beside the keys of a hardware
// keyboard: each types `text` into the focused terminal.
const INPUT_METHODS = {
  keys: (page, cdp, text) => page.keyboard.type(text),
  // An on-screen keyboard that commits the word at once, with no key event.
  insertText: (page, cdp, text) => cdp.send("Input.insertText", { text }),
  // One that commits each character as it is touched.
  insertTextEachCharacter: async (page, cdp, text) => {
    for (const character of text) await cdp.send("Input.insertText", { text: character });
  },
  // A paste from the clipboard, by Ctrl-V.
  paste: async (page, cdp, text) => {
    await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
    await page.keyboard.press("Control+v");
  },
  // Android's keyboards: a key with keyCode 229, its text as an input
  // event, then the key's release.  Every other character's text comes
  // only after the page's next turn.
  keyCode229: async (page, cdp, text) => {
    const key = { windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: "Unidentified", code: "" };
    let index = 0;
    for (const character of text) {
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key });
      if (index++ % 2 === 1) await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
      await cdp.send("Input.insertText", { text: character });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
    }
  },
  // An input method's composition, grown a character at a time and then
  // committed, all but the last character; that one is committed alone
  // (after the composition's text has reached the program).
  composition: async (page, cdp, text) => {
    const composed = text.slice(0, -1);
    const shown = (await screenLines(page)).join("\n").split(composed).length - 1;
    for (let length = 1; length <= composed.length; ++length) {
      const part = composed.slice(0, length);
      await cdp.send("Input.imeSetComposition", { text: part, selectionStart: length, selectionEnd: length });
      // Shown on the cursor as it is composed.
      const shownPart = await page.evaluate(() => {
        const composition = document.querySelector(".terminal-composition");
        const box = composition.getBoundingClientRect();
        const cursor = document.querySelector(".terminal-cursor").getBoundingClientRect();
        return { text: composition.textContent, seen: composition.checkVisibility(), left: box.left - cursor.left, top: box.top - cursor.top };
      });
      assert.deepEqual(shownPart, { text: part, seen: true, left: 0, top: 0 }, "the composition on the cursor");
    }
    await cdp.send("Input.insertText", { text: composed });
    await waitForText(page, composed, shown + 1);
    assert.equal(await page.locator(".terminal-composition").isVisible(), false, "the composition once committed");
    await cdp.send("Input.insertText", { text: text.slice(-1) });
  },
};

async function press(page, keys, input = "keys", cdp = null) {
  for (const key of keys) {
    if (KEY_BYTES[key] !== undefined) await page.keyboard.press(key);
    else await INPUT_METHODS[input](page, cdp, key);
  }
}

// What Chromium's accessibility tree holds: the terminal a named region
// with one copy of the dialogue, the page's log of the program's records,
// each record once and in its order (the rows drawn on the screen are
// hidden from it), and the terminal's input, described by the help on the
// keyboard; the status line's end of the run.  Find in page finds each
// record in the terminal as many times as the screen shows it: the log is
// no text of the page's.
async function checkAccessibilityTree(page, screen, records) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const texts = (node) => (node.childIds ?? []).flatMap((id) => {
    const child = byId.get(id);
    if (!child) return [];
    const own = !child.ignored && child.role?.value === "StaticText" ? [child.name?.value ?? ""] : [];
    return [...own, ...texts(child)];
  });
  const named = (role, name) => nodes.find((node) => !node.ignored && node.role?.value === role && node.name?.value === name);
  const region = named("region", "The program's terminal");
  const log = named("log", "The program's output");
  assert.ok(region && log, "the terminal's region and its log");
  // (A screen reader's text is without the blanks around it.)
  const shown = (list) => list.map((text) => text.replace(/\u00a0/g, " ").trim()).filter((text) => text !== "");
  assert.deepEqual(shown(texts(region)), shown(records), "the texts of the terminal's region");
  assert.deepEqual(shown(texts(log)), shown(records), "the texts of the log");
  const everywhere = texts(byId.get(nodes[0].nodeId));
  const count = (list, record) => list.filter((text) => text.trim() === record).length;
  const twice = shown(records).filter((record) => count(everywhere, record) !== count(shown(records), record));
  assert.deepEqual(twice, [], "records in the page's tree other than once each");
  const input = named("textbox", "Terminal input");
  const help = await page.locator("#keyboard-help").textContent();
  assert.equal(input?.description?.value, help, "the terminal input's description");
  // One element a record.
  const elements = await page.locator("#transcript > *").evaluateAll((items) => items.map((item) => item.dataset.text));
  assert.deepEqual(elements.map((record) => record.replace(/\u00a0/g, "").trimEnd()), records);
  const status = await page.getByRole("status").ariaSnapshot();
  assert.equal(status, "- status: The run has ended, exit status 0.");
  // Find in page.
  const long = [...new Set(shown(records).filter((record) => record.length >= 10))];
  const found = await page.evaluate((list) => list.map((text) => {
    const selection = getSelection();
    selection.removeAllRanges();
    const start = document.createRange();
    start.setStart(document.body, 0);
    selection.addRange(start);
    // (Only the finds in the terminal's region count: the page says some
    // of the same words elsewhere.)
    let count = 0;
    for (let finds = 0; finds < 100 && window.find(text, true, false, false); ++finds) {
      if (document.getElementById("terminal").contains(getSelection().anchorNode)) ++count;
    }
    return count;
  }), long);
  const onScreen = long.map((text) => screen.join("\n").split(text).length - 1);
  assert.deepEqual(found, onScreen, `find in page of ${JSON.stringify(long)}`);
}

// The element that has the focus: its id, or "terminal" for the
// terminal's textarea.
function focused(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    if (active && active.closest("#terminal")) return "terminal";
    return active ? active.id || active.tagName : null;
  });
}

async function moveFocus(page, moves) {
  for (const [key, expected] of moves) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), expected, `the focus after ${key}`);
  }
}

// An on-screen keyboard's edit of the textarea's text, as the browser
// makes it: beforeinput; then, where there is something to change, the
// text from `start` to `end` (counted from the end when negative; null:
// the end) replaced by `text`, and input.
function editText(page, { inputType, start, end, text }) {
  return page.evaluate(({ inputType, start, end, text }) => {
    const textarea = window.talvorinPage.terminal.textarea;
    const at = (offset) => offset === null ? textarea.value.length
      : Math.max(0, offset < 0 ? textarea.value.length + offset : offset);
    const [from, to] = [at(start), at(end)];
    const init = { inputType, data: text || null, bubbles: true, cancelable: true };
    if (!textarea.dispatchEvent(new InputEvent("beforeinput", init))) return;
    if (from === to && text === "") return;
    textarea.setSelectionRange(from, to);
    textarea.setRangeText(text, from, to, "end");
    textarea.dispatchEvent(new InputEvent("input", { ...init, cancelable: false }));
  }, { inputType, start, end, text });
}

async function doStep(page, s, input, cdp) {
  await press(page, s.keys, input, cdp);
  if (s.tabs) await moveFocus(page, s.tabs);
  if (s.edit) await editText(page, s.edit);
  if (s.text) await waitForText(page, s.text, s.times);
  if (s.check) await s.check(page, cdp);
  if (s.inPage) s.expect(await page.evaluate(s.inPage, s.argument));
}

async function runPage(browser, args, coefficientsPath, testCase) {
  const folder = mkdtempSync(join(tmpdir(), "talvorin7-web-page-"));
  try {
    const pagePath = join(folder, "coeff_talvorin-7.html");
    copyFileSync(args.page, pagePath);
    const context = await browser.newContext({
      acceptDownloads: true,
      ...(testCase.viewport ? { viewport: testCase.viewport, isMobile: true, hasTouch: true } : {}),
      ...(testCase.window ? { viewport: testCase.window } : {}),
      ...(testCase.colorScheme ? { colorScheme: testCase.colorScheme } : {}),
      ...(testCase.permissions ? { permissions: testCase.permissions } : {}),
    });
    try {
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      if (testCase.beforeLoad) await testCase.beforeLoad(page);
      await page.goto(pathToFileURL(pagePath).href);
      await waitForText(page, PROMPT, 1);
      if (testCase.atLoad) await testCase.atLoad(page, { args, coefficientsPath });
      if (testCase.cpuSlowdown) await cdp.send("Emulation.setCPUThrottlingRate", { rate: testCase.cpuSlowdown });
      // A case that types ahead types the keys of all its steps at once
      // after its choice (of a file, or the press of a button), where the
      // focus is then: on the terminal a file is dropped on, on the file
      // input as its dialog leaves it, on the button pressed.
      const typeAhead = async () => {
        for (const s of testCase.steps) await press(page, s.keys, testCase.input, cdp);
      };
      const typedAfterChoice = testCase.typeAhead === true;
      if (typedAfterChoice) {
        if (testCase.choose === "drop") await page.locator(".terminal").click();
        else await page.focus("#coefficient-file");
      }
      if (testCase.probe) await checkNothingSent((fn, value) => page.evaluate(fn, value), "chromium");
      if (testCase.choose === "drop") {
        await dropFile(page, coefficientsPath, typedAfterChoice ? ".terminal" : "body");
      } else if (testCase.choose) {
        await page.setInputFiles("#coefficient-file", coefficientsPath);
      }
      if (typedAfterChoice) await typeAhead();
      if (testCase.choose) {
        await page.waitForFunction(() => document.getElementById("coefficient-source").textContent.includes("your file"));
        if (!typedAfterChoice) await waitForText(page, PROMPT, 1);
      }
      // The clean copy offered, downloaded, and run on.
      let clean = null;
      if (testCase.runClean) {
        await page.waitForFunction(checkShown, null, { timeout: DEADLINE });
        clean = await page.evaluate(shownCleanCopy);
        assert.notEqual(clean, null, "no clean copy offered");
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#clean-download")]);
        assert.equal(download.suggestedFilename(), "KVR_coeff_00.inp");
        clean.bytes = readFileSync(await download.path());
        await page.click("#run-clean");
        await page.waitForFunction(runsOnCleanCopy, null, { timeout: DEADLINE });
        await waitForText(page, PROMPT, 1);
      }
      // The findings before any key is typed; or, for a case that types at
      // once, none yet: the demo data is checked after its run.
      let checked = null;
      if (testCase.typeAtOnce) {
        assert.equal(await page.evaluate(checkShown), false, "the demo data checked before its epoch could be typed");
      } else {
        await page.waitForFunction(checkShown, null, { timeout: DEADLINE });
        checked = await page.evaluate(shownFindings);
      }
      if (!typedAfterChoice) await page.locator(".terminal").click();
      for (const s of testCase.before ?? []) {
        if (s.click || s.chooseAgain) {
          if (s.click) await page.click(s.click);
          // The same file chosen again through the input's picker, which
          // still shows it: a second run, on a cleared screen.
          else {
            assert.equal(await page.evaluate(() => document.getElementById("coefficient-file").files[0]?.name),
              "my_coefficients.inp", "the file the input shows");
            const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#coefficient-file")]);
            await chooser.setFiles(coefficientsPath);
          }
          await page.waitForFunction(() => document.getElementById("status").dataset.state === "running",
            null, { timeout: DEADLINE / 6 });
          await waitForText(page, PROMPT, 1);
          continue;
        }
        await doStep(page, s, "keys", cdp);
      }
      await countFrames(page);
      if (typeof testCase.typeAhead === "string") {
        await page.click(testCase.typeAhead);
        await typeAhead();
      }
      for (const s of testCase.typeAhead ? [] : testCase.steps) {
        await doStep(page, s, testCase.input, cdp);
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
      const size = await page.evaluate(() => {
        const { columns, rows, fontSize } = window.talvorinPage.terminal;
        return { columns, rows, fontSize };
      });
      if (checked === null) {
        await page.waitForFunction(checkShown, null, { timeout: DEADLINE });
        checked = await page.evaluate(shownFindings);
      }
      const result = { page, status, report, context, size, checked, clean, ...(await page.evaluate(shownRun)) };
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
    const cursor = await page.evaluate(shownCursor);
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
    // The Linux program runs on the file the page's run is given (the clean
    // copy, for a case that runs on it).
    const linuxPath = join(work, "linux_coefficients.inp");
    const linuxCoefficients = testCase.linuxCoefficients ? testCase.linuxCoefficients(demo) : readFileSync(coefficientsPath);
    writeFileSync(linuxPath, linuxCoefficients);
    const web = await runPage(browser, args, coefficientsPath, testCase);
    web.linuxCoefficients = linuxCoefficients;
    try {
      // The desktop's terminal is 80 x 25; a phone's as wide as fits.
      if (!testCase.viewport) {
        assert.deepEqual(web.size, { columns: 80, rows: 25, fontSize: 15 }, "the terminal's size and font");
      }
      // (A run on the demo data, pressed for, is the Linux program's on it.)
      const linux = testCase.linux === false ? null
        : runLinux(args, testCase.linuxOnDemo ? args.coefficients : linuxPath, testCase, web.size);
      const screen = await finalScreen(web.page, linux ? sameScreen(linux) : testCase.finalLine);
      const run = { ...web, ...screen };
      compareRuns(run, linux, testCase, demoReport(args, testCase));
      if (testCase.afterRun) await testCase.afterRun(web.page, { args, linux, run });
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
