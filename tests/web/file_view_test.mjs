// The page's reading of what the checker and the program write: the
// checker's findings, its table and the plot drawn from it, the report's
// epoch and coefficient set, how a run ended, the lines the terminal's
// line discipline gave the program, and the notice for a decimal comma in
// the typed epoch.  The findings, the table and a report are the real
// checker's and program's, built for WebAssembly and run here under
// Node.js on files made from the demo data; the page itself, in browsers,
// is page_test.mjs's.
//
//   node file_view_test.mjs --checker coeff_talvorin-7-check.mjs --program coeff_talvorin-7.mjs
//        --coefficients KVR_coeff_00.inp
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, test } from "node:test";
import { parseArgs } from "node:util";

import { acceptedLine, epochNotice, hasDecimalComma } from "../../web/src/epoch_notice.js";
import { mends, parseFindings, verdict } from "../../web/src/findings.js";
import { LineDiscipline } from "../../web/src/line_discipline.js";
import { band, formatValue, ticks, valueScale } from "../../web/src/plot_scale.js";
import { legendEntries, panelSvg, plotFile, PANEL } from "../../web/src/plot_svg.js";
import { parseTable } from "../../web/src/plot_table.js";
import { describeSeries } from "../../web/src/plot_words.js";
import { reportEpoch, reportSet, reportText, runEnding } from "../../web/src/report_view.js";
import { COEFFICIENTS, ERRORS } from "../../web/src/series.js";

const { values: args } = parseArgs({
  options: { checker: { type: "string" }, program: { type: "string" }, coefficients: { type: "string" } },
});
for (const name of ["checker", "program", "coefficients"]) {
  if (!args[name]) throw new Error(`file_view_test.mjs: --${name} is missing`);
}
const demo = readFileSync(args.coefficients);
const work = mkdtempSync(join(tmpdir(), "talvorin7-file-view-"));
after(() => rmSync(work, { recursive: true, force: true }));

// A run of the checker or the program in a directory of its own that holds
// `coefficients` as KVR_coeff_00.inp: {status, output, errors, report (the
// program's, or null)}.
function run(launcher, commandLine, coefficients, input = "") {
  const folder = mkdtempSync(join(work, "run-"));
  writeFileSync(join(folder, "KVR_coeff_00.inp"), coefficients);
  const ran = spawnSync(process.execPath, [resolve(launcher), ...commandLine], { cwd: folder, input, encoding: "latin1" });
  let report = null;
  try {
    report = readFileSync(join(folder, "coeff_talvorin-7.dat"));
  } catch {
    // The checker writes no report.
  }
  return { status: ran.status, output: ran.stdout, errors: ran.stderr, report };
}
const check = (coefficients) => run(args.checker, ["--table", "KVR_coeff_00.inp"], coefficients);

// Files a spreadsheet could have made of the demo data.
const demoLines = () => demo.toString("latin1").split("\n");
const FILES = {
  demo: () => demo,
  decimalComma: () => Buffer.from(demo.toString("latin1").replace(/\./g, ","), "latin1"),
  // A value that is no number on line 201, its third.
  badValue: () => {
    const lines = demoLines();
    lines[200] = lines[200].replace(/^(\S+ \S+ )(\S+)/, "$10.01x5y");
    return Buffer.from(lines.join("\n"), "latin1");
  },
  // Comma-separated, with an empty cell on line 2: a null value.
  emptyCell: () => {
    const lines = demoLines().map((line) => line.trim().split(/\s+/).join(","));
    lines[1] = lines[1].replace(/^([^,]*),[^,]*,/, "$1,,");
    return Buffer.from(lines.join("\n"), "latin1");
  },
};

test("the checker's findings are read with their places, notes kept with their finding", () => {
  for (const [file, status, state, first, summary] of [
    ["demo", 0, "clean", null, /^6858 values read: 6858 numbers, 0 null values; 0 warnings$/],
    ["decimalComma", 1, "warnings", { kind: "warning", line: 1, column: 2, text: /^a decimal comma \('1,000000000'\)/,
      note: /^in the exporting tool: export with a point as the decimal separator/ }, /^6858 values read: .*1 warning$/],
    ["badValue", 2, "errors", { kind: "error", line: 201, column: 26, text: /^F6103 not a valid number: '0\.01x5y'$/,
      note: /the file must hold nothing but the numbers/ }, /^the program stops at value 3603 of 6858, g11 at 1000 AD; 1 error$/],
    ["emptyCell", 1, "warnings", { kind: "warning", line: 2, column: null, text: /^a null value: g10 at 5 AD keeps 0\.0$/,
      note: /an empty cell/ }, /1 null value/],
  ]) {
    const checked = check(FILES[file]());
    assert.equal(checked.status, status, `${file}: ${checked.errors}`);
    const { findings, summary: said } = parseFindings(checked.errors);
    // The summary is the checker's last line, without the file's name.
    assert.match(said, summary, file);
    assert.equal(verdict(checked.status, findings).state, state, file);
    if (first === null) {
      assert.deepEqual(findings, [], file);
      continue;
    }
    const [found] = findings;
    assert.equal(found.kind, first.kind, file);
    assert.equal(found.line, first.line, file);
    if (first.column !== null) assert.equal(found.column, first.column, file);
    assert.match(found.text, first.text, file);
    assert.match(found.notes[0].text, first.note, file);
    assert.deepEqual([found.notes[0].line, found.notes[0].column], [found.line, found.column], file);
    // Every line of the checker's is a finding, a note or the summary.
    const lines = checked.errors.split("\n").filter((line) => line !== "");
    assert.equal(findings.length + findings.reduce((sum, f) => sum + f.notes.length, 0) + 1, lines.length, file);
  }
  // A finding that names no place in the file.
  assert.deepEqual(parseFindings("KVR_coeff_00.inp: warning: the file is empty\n").findings,
    [{ kind: "warning", line: null, column: null, text: "the file is empty", notes: [] }]);
});

// A pandas export with its defaults: a header row and an index column.
function pandasExport() {
  const names = [...COEFFICIENTS, ...ERRORS];
  const rows = demoLines().filter((line) => line.trim() !== "").map((line, i) => `${i},${line.trim().split(/\s+/).join(",")}`);
  return Buffer.from([`,${names.join(",")}`, ...rows].join("\n") + "\n", "latin1");
}

test("the checker's clean copy: what it mends, or why it cannot", () => {
  const fix = (coefficients) => {
    const ran = run(args.checker, ["--fix", "-o", "-", "KVR_coeff_00.inp"], coefficients);
    return { ...ran, output: Buffer.from(ran.output, "latin1") };
  };
  for (const [file, mended] of [
    [FILES.decimalComma(), ["each decimal comma made a point"]],
    [pandasExport(), ["the header row dropped", "the index column dropped, its numbers those of the nodes in order"]],
  ]) {
    const fixed = fix(file);
    assert.equal(fixed.status, 0, fixed.errors);
    assert.deepEqual(mends(fixed.errors), mended);
    // Both are the demo data's table: their clean copy is its text.
    assert.deepEqual(fixed.output, demo);
  }
  const refused = fix(FILES.badValue());
  assert.equal(refused.status, 2);
  assert.deepEqual(mends(refused.errors), []);
  const [why] = parseFindings(refused.errors).findings;
  assert.deepEqual([why.kind, why.line, why.column], ["error", 201, 26]);
});

test("the verdict follows the checker's exit status", () => {
  const warning = { kind: "warning", line: 1, column: 1, text: "", notes: [] };
  const error = { kind: "error", line: 2, column: 1, text: "", notes: [] };
  for (const [status, findings, state, words] of [
    [0, [], "clean", "clean:"],
    [1, [warning], "warnings", "1 warning:"],
    [1, [warning, warning], "warnings", "2 warnings:"],
    [2, [error], "errors", "1 error:"],
    [2, [error, warning, warning], "errors", "1 error, 2 warnings:"],
    [127, [], "unchecked", "not checked: the checker ended with status 127."],
  ]) {
    const got = verdict(status, findings);
    assert.equal(got.state, state, `status ${status}`);
    // (After the file's name and a colon: no capital, and the file not named again.)
    assert.ok(got.text.startsWith(words), got.text);
  }
});

// The report of the worked example of the rows, the epoch 1500.  Its rows'
// errors are shown with their signs reversed; the last row has a field too
// wide for its width.
const EXAMPLE_ROWS = [
  "   0.   0. 1.000000000              .000000000",
  "   1.   0. -.050000000             -.004000000",
  "   1.   1.  .125000000  .500000000  .004000000 -.012500000",
  "   2.   0.  .000000000             -.250000000",
  "   2.   1. -.750000000 2.500000000 -.500000000 1.000000000",
  "   2.   2.  .001000000************ -.030000000 -.000100000",
];
const EXAMPLE_REPORT = [
  "      TALVORIN-7 Regional Archaeomagnetic Model",
  "         for Europe for the last 2000 years",
  " ",
  "Time:  1500.0AD",
  "",
  "                            *Errors at 95% of confidence",
  "",
  "                **All coefficients are normalized to g00",
  "",
  "   k    m          gkm         hkm        egkm        ehkm",
  ...EXAMPLE_ROWS,
  " ",
  "Reference: the reference block",
  "",
].join("\r\n");

test("the report's text, epoch and set are read by its columns", () => {
  const text = reportText(Buffer.from(EXAMPLE_REPORT, "latin1"));
  assert.ok(!text.includes("\r"));
  assert.deepEqual(reportEpoch(text), { line: "Time:  1500.0AD", epoch: 1500 });
  const set = reportSet(text);
  const expected = {
    g00: 1, g10: -0.05, g11: 0.125, h11: 0.5, g20: 0, g21: -0.75, h21: 2.5, g22: 0.001, h22: NaN,
    eg00: -0, eg10: 0.004, eg11: -0.004, eh11: 0.0125, eg20: 0.25, eg21: 0.5, eh21: -1, eg22: 0.03, eh22: 0.0001,
  };
  assert.deepEqual(Object.keys(set).sort(), [...COEFFICIENTS, ...ERRORS].sort());
  for (const [name, value] of Object.entries(expected)) assert.ok(Object.is(set[name], value), `${name}: ${set[name]}`);
});

test("a report cut short has no epoch or no set", () => {
  const lines = EXAMPLE_REPORT.split("\r\n");
  // The end of the data in the coefficient file: the title alone.
  assert.equal(reportEpoch(lines.slice(0, 3).join("\r\n")), null);
  // An overflow in the interpolation: records 1 to 10, no rows.
  const headings = lines.slice(0, 10).join("\n");
  assert.equal(reportEpoch(headings).epoch, 1500);
  assert.equal(reportSet(headings), null);
  assert.equal(reportSet(""), null);
});

// The program's own run on `coefficients`, the epoch typed as `typed`.
const programRun = (coefficients, typed) => run(args.program, [], coefficients, typed);

test("the program's report gives its epoch to the tenth and its set, as the checker's table holds it", () => {
  const ran = programRun(demo, "1250.5\n");
  assert.equal(ran.status, 0, ran.errors);
  const text = reportText(ran.report);
  assert.deepEqual(reportEpoch(text), { line: "Time:  1250.5AD", epoch: 1250.5 });
  // The set lies between the nodes of 1250 and 1255 AD, as the checker reads them.
  const table = parseTable(check(demo).output);
  const set = reportSet(text);
  const [before, next] = [table.epochs.indexOf(1250), table.epochs.indexOf(1255)];
  for (const name of [...COEFFICIENTS, ...ERRORS]) {
    const [a, b] = [table.values[name][before], table.values[name][next]];
    assert.ok(set[name] >= Math.min(a, b) - 5e-10 && set[name] <= Math.max(a, b) + 5e-10, `${name}: ${set[name]} not in ${a}..${b}`);
  }
  // The plot marks the epoch as the report gives it.
  const svg = panelSvg(table, "g10", { epoch: reportEpoch(text).epoch, set });
  assert.match(svg, />1250\.5 AD: /);
  assert.match(legendEntries({ epoch: 1250.5, set }).at(-1).text, /1250\.5 AD/);
});

test("a failed run says how it failed, and what its report then holds", () => {
  const failed = programRun(FILES.badValue(), "1500\n");
  assert.equal(failed.status, 1);
  const title = reportText(failed.report);
  assert.equal(title.split("\n").length, 4, title);
  for (const [outcome, errors, text, state, said, empty] of [
    [{ status: 0, interrupted: false, failure: null }, "", reportText(programRun(demo, "1500\n").report), "ended", null, false],
    [{ status: 1, interrupted: false, failure: null }, failed.errors, title, "failed",
      /^The run failed: run-time error F6103: READ\(KVR_coeff_00\.inp\) - not a valid number\. The report holds only what was written before it\.$/, false],
    [{ status: 1, interrupted: false, failure: null }, "", "", "failed", /^The run failed: it ended with exit status 1\.$/, true],
    // Ctrl-C at the prompt: the title records never left their buffer.
    [{ status: null, interrupted: true, failure: null }, "", "", "interrupted", /^The run was interrupted \(Ctrl-C\)\.$/, true],
    [{ status: null, interrupted: true, failure: null }, "", title, "interrupted", /only what was written before it/, false],
    [{ status: null, interrupted: false, failure: new Error("unreachable") }, "", null, "failed", /abnormally: Error: unreachable\.$/, false],
  ]) {
    const ending = runEnding(outcome, errors, text);
    assert.equal(ending.state, state, JSON.stringify(outcome));
    if (said === null) assert.equal(ending.failure, null);
    else assert.match(ending.failure, said);
    assert.equal(ending.empty, empty, JSON.stringify(outcome));
  }
});

test("the line discipline keeps the lines the program read, the last one the accepted epoch", () => {
  const terminal = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  terminal.receive("2500\r1500,5\r");
  const decoder = new TextDecoder();
  assert.equal(decoder.decode(terminal.read(132)), "2500\n");
  // A line longer than a read is kept once it has been read whole.
  assert.equal(decoder.decode(terminal.read(4)), "1500");
  assert.deepEqual(terminal.linesRead, ["2500"]);
  assert.equal(decoder.decode(terminal.read(132)), ",5\n");
  assert.deepEqual(terminal.linesRead, ["2500", "1500,5"]);
  assert.equal(acceptedLine(terminal.linesRead), "1500,5");
  // Ctrl-D on an empty line: a read of no bytes, no line.
  terminal.receive("\x04");
  assert.equal(terminal.read(132).length, 0);
  assert.deepEqual(terminal.linesRead, ["2500", "1500,5"]);
  assert.equal(acceptedLine([]), null);
});

test("a digit, a comma and a digit in the accepted line give the notice", () => {
  const report = reportText(Buffer.from(EXAMPLE_REPORT, "latin1"));
  for (const [line, shown] of [
    ["1500,5", true], ["  1500,5  ", true], ["1,5e3", true], ["15,00,5", true],
    ["1500.5", false], ["1500, 5", false], ["1500 ,5", false], [",5", false], ["1500,", false], ["1500", false],
  ]) {
    assert.equal(hasDecimalComma(line), shown, line);
    const notice = epochNotice(line, report);
    assert.equal(notice !== null, shown, line);
    if (shown) {
      assert.ok(notice.includes(`"${line}"`), notice);
      assert.ok(notice.includes("the epoch 1500.0 AD"), notice);
      assert.ok(notice.includes("\"Time:  1500.0AD\""), notice);
      assert.ok(notice.includes("decimal separator is a point"), notice);
    }
  }
  // No run accepted a line, or its report never gave the epoch.
  assert.equal(epochNotice(null, report), null);
  assert.equal(epochNotice("1500,5", null), null);
  assert.equal(epochNotice("1500,5", EXAMPLE_REPORT.split("\r\n").slice(0, 3).join("\n")), null);
});

// A table as the checker writes it: g10 falls from -0.4 to -0.3 over the
// nodes, every error is 0.01, h11 is the node number.
function sampleTable({ header = null, value = null } = {}) {
  const names = ["epoch", ...COEFFICIENTS, ...ERRORS];
  const lines = [(header ?? names).join(",")];
  for (let node = 0; node < 381; ++node) {
    lines.push([5 * node, ...names.slice(1).map((name) => {
      if (value) return value(name, node);
      if (name === "g00") return 1;
      if (name === "g10") return -0.4 + (0.1 * node) / 380;
      if (name === "h11") return node;
      return name.startsWith("e") ? 0.01 : 0.05;
    })].join(","));
  }
  return lines.join("\n") + "\n";
}

test("the table is read by its header's names, the epoch first", () => {
  const table = parseTable(sampleTable());
  assert.equal(table.rows.length, 381);
  assert.equal(table.epochs[380], 1900);
  assert.equal(table.values.g10[0], -0.4);
  assert.equal(table.values.h11[7], 7);
  assert.equal(table.values.eh22[3], 0.01);
  // The columns in another order are found by name.
  const names = ["epoch", ...ERRORS, ...COEFFICIENTS];
  const swapped = parseTable(sampleTable({ header: names }));
  assert.equal(swapped.values.eg00[0], 1);
  // Not the checker's table: a name missing, a short row, the header alone.
  assert.equal(parseTable(sampleTable({ header: ["epoch", ...COEFFICIENTS, ...ERRORS.slice(0, 8), "x"] })), null);
  assert.equal(parseTable(sampleTable().replace("\n5,", "\n5,1,")), null);
  assert.equal(parseTable(sampleTable().split("\n")[0]), null);
});

test("the scale and its ticks hold every value, up to the largest doubles", () => {
  for (const [lows, highs] of [
    [[-0.41], [-0.29]],
    [[0.9975], [1.0025]],
    [[-1.7e308, 3], [1.7e308]],
    [[-39045744], [1e9]],
    [[1], [1]],
    [[0], [0]],
  ]) {
    const scale = valueScale(lows, highs);
    assert.ok(Number.isFinite(scale.halfSpan) && scale.halfSpan > 0, JSON.stringify(scale));
    const found = ticks(scale);
    assert.ok(found.length >= 2 && found.length <= 10, `${lows} ${highs}: ${found}`);
    for (const tick of found) assert.ok(tick >= scale.low && tick <= scale.high, `${tick} in ${scale.low}..${scale.high}`);
  }
  assert.equal(valueScale([NaN], [Infinity]), null);
  assert.deepEqual([0.05, -0.3993, 1e-5, 39045744, 0].map(formatValue), ["0.05", "-0.3993", "1e-5", "3.905e+7", "0"]);
});

// The points of a drawn part of a panel, as [x, y] pairs.
function partPoints(svg, part) {
  const match = new RegExp(`points="([^"]*)"[^>]*data-part="${part}"`).exec(svg);
  return match[1].split(" ").map((pair) => pair.split(",").map(Number));
}

test("a panel draws its series inside its band, and marks the run's epoch and value", () => {
  const table = parseTable(sampleTable());
  const mark = { epoch: 1500, set: { g10: -0.3, eg10: -0.02 } };
  const svg = panelSvg(table, "g10", mark);
  const series = partPoints(svg, "series");
  const band = partPoints(svg, "band");
  assert.equal(series.length, 381);
  assert.equal(band.length, 2 * 381);
  const { left, right, width, top, height, bottom } = PANEL;
  series.forEach(([x, y], i) => {
    assert.ok(x >= left && x <= width - right && y >= top && y <= height - bottom, `node ${i}: ${x},${y}`);
    // Above the series (a smaller y) is its upper bound, below the lower.
    assert.equal(band[i][0], x);
    assert.ok(band[i][1] < y && band[2 * 381 - 1 - i][1] > y, `node ${i}`);
  });
  // g10 rises: the line goes up the panel from left to right.
  assert.ok(series[380][1] < series[0][1]);
  const epochX = Math.round((left + (1500 / 1900) * (width - left - right)) * 10) / 10;
  assert.match(svg, new RegExp(`<line x1="${epochX}" x2="${epochX}"[^>]*data-part="epoch"`));
  assert.match(svg, new RegExp(`<circle cx="${epochX}"[^>]*data-part="value"`));
  assert.match(svg, /aria-label="g10: -0.4 at 0 AD, -0.3 at 1900 AD, lowest -0.4 at 0 AD, highest -0.3 at 1900 AD; at 1500.0 AD -0.3 plus or minus 0.02."/);
  // A value the report could not show: the epoch marked, no dot.
  const unshown = panelSvg(table, "g10", { epoch: 1500, set: { g10: NaN, eg10: NaN } });
  assert.match(unshown, /data-part="epoch"/);
  assert.doesNotMatch(unshown, /data-part="value"/);
  assert.doesNotMatch(panelSvg(table, "g10", null), /data-part="epoch"/);
});

test("the band is the value plus and minus the error's size, whatever the error's sign", () => {
  for (const error of [0.01, -0.01]) {
    const table = parseTable(sampleTable({ value: (name, node) => (name.startsWith("e") ? error : 0.05 + node / 1e4) }));
    const { lows, highs } = band(table.values.g10, table.values.eg10);
    assert.ok(Math.abs(highs[7] - (0.0507 + 0.01)) < 1e-12 && Math.abs(lows[7] - (0.0507 - 0.01)) < 1e-12, `${error}`);
    const svg = panelSvg(table, "g10", null);
    const series = partPoints(svg, "series");
    const drawn = partPoints(svg, "band");
    series.forEach(([, y], i) => assert.ok(drawn[i][1] < y && drawn[2 * 381 - 1 - i][1] > y, `error ${error}, node ${i}`));
  }
});

// The texts of a panel with their attributes.
function texts(svg) {
  return [...svg.matchAll(/<text([^>]*)>([^<]*)<\/text>/g)].map(([, attributes, text]) => ({
    text, attributes: Object.fromEntries([...attributes.matchAll(/ ([\w-]+)="([^"]*)"/g)].map(([, n, v]) => [n, v])),
  }));
}

test("a panel labels its axes, its ticks at 12 units at least, the last epoch's inside the panel", () => {
  const table = parseTable(sampleTable());
  const svg = panelSvg(table, "g10", { epoch: 1500, set: { g10: -0.3, eg10: 0.02 } });
  const labels = texts(svg);
  const titles = labels.filter((t) => t.attributes["data-part"] === "axis-title").map((t) => t.text);
  assert.deepEqual(titles, ["year AD", "value, normalized to g00"]);
  const tickLabels = labels.filter((t) => t.attributes["data-part"] === "tick");
  assert.deepEqual(tickLabels.filter((t) => /^\d+$/.test(t.text) && Number(t.text) % 500 !== 0 || t.text === "1900")
    .map((t) => t.text), ["1900"]);
  for (const t of tickLabels) assert.ok(Number(t.attributes["font-size"]) >= 12, JSON.stringify(t));
  // "1900", centred on the right edge of the plot, fits in the panel at
  // its widest (digits well under 0.7 em).
  const last = tickLabels.find((t) => t.text === "1900");
  assert.ok(Number(last.attributes.x) + 2 * 0.7 * Number(last.attributes["font-size"]) <= PANEL.width, JSON.stringify(last));
  // A label too long for its room is drawn to the room's length.
  const largest = (name, node) => (name === "g10" ? (node % 2 === 0 ? -1.7e308 : 1.7e308) : 0.01);
  const wide = panelSvg(parseTable(sampleTable({ value: largest })), "g10", null);
  const fitted = texts(wide).filter((t) => t.attributes["data-part"] === "tick" && t.text.includes("e+"));
  assert.ok(fitted.some((t) => t.text === "-1e+308" && Number(t.attributes.textLength) <= PANEL.left - 24), JSON.stringify(fitted));
  // The legend names the epoch only once a run has one.
  assert.deepEqual(legendEntries(null).map((entry) => entry.part), ["series", "band"]);
  assert.deepEqual(legendEntries({ epoch: 1500, set: null }).map((entry) => entry.part), ["series", "band", "epoch"]);
});

test("a misread file's curves are drawn as read, however large", () => {
  // A decimal comma: every value read as two, the halves of the numbers.
  const table = parseTable(sampleTable({ value: (name, node) => (node % 2 === 0 ? 399267118 + node : 0) }));
  const description = describeSeries(table, "g10", null);
  assert.equal(description.highest.value, 399267118 + 380);
  assert.equal(description.lowest.value, 0);
  for (const name of COEFFICIENTS) {
    const svg = panelSvg(table, name, null);
    for (const [x, y] of partPoints(svg, "series")) assert.ok(Number.isFinite(x) && Number.isFinite(y));
  }
});

test("the saved plot is one SVG file of the nine panels, its title escaped", () => {
  const file = plotFile(parseTable(sampleTable()), null, "Your file \"a<b>&c.inp\", as the program reads it");
  assert.ok(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""));
  assert.equal(file.match(/data-part="series"/g).length, 9);
  assert.ok(file.includes("<title>Your file &quot;a&lt;b&gt;&amp;c.inp&quot;, as the program reads it</title>"));
  assert.ok(!file.includes("a<b>"));
  assert.ok(file.includes("95% confidence"));
});
