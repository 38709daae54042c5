// The page's reading of what the checker and the program write: the
// checker's findings, its table and the plot drawn from it, the report's
// epoch and coefficient set, and the notice for a decimal comma in the
// typed epoch.  The page itself, with the real checker and program, is
// page_test.mjs's.
//
//   node file_view_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { epochNotice, hasDecimalComma } from "../../web/src/epoch_notice.js";
import { parseFindings, verdict } from "../../web/src/findings.js";
import { formatValue, ticks, valueScale } from "../../web/src/plot_scale.js";
import { panelSvg, plotFile, PANEL } from "../../web/src/plot_svg.js";
import { parseTable } from "../../web/src/plot_table.js";
import { describeSeries } from "../../web/src/plot_words.js";
import { reportEpoch, reportSet, reportText } from "../../web/src/report_view.js";
import { COEFFICIENTS, ERRORS } from "../../web/src/series.js";

test("findings are read as compilers write them, notes kept with their finding", () => {
  const output = [
    "KVR_coeff_00.inp:1:2: warning: a decimal comma: \"1,000000000\" is read as two values, 1 and 000000000",
    "KVR_coeff_00.inp:1:2: note: the program's decimal separator is a point",
    "KVR_coeff_00.inp:12:40: error: F6103: not a valid number: \"0.01x5y\"",
    "KVR_coeff_00.inp: warning: 18 values after the 6858th are never read",
    "KVR_coeff_00.inp: note: a run reads the first 6858 values only",
    "6858 values read, 2 of them from one text with a decimal comma",
    "",
  ].join("\r\n");
  const { findings, summary } = parseFindings(output);
  assert.deepEqual(findings, [
    {
      kind: "warning", line: 1, column: 2,
      text: "a decimal comma: \"1,000000000\" is read as two values, 1 and 000000000",
      notes: [{ line: 1, column: 2, text: "the program's decimal separator is a point" }],
    },
    { kind: "error", line: 12, column: 40, text: "F6103: not a valid number: \"0.01x5y\"", notes: [] },
    {
      kind: "warning", line: null, column: null, text: "18 values after the 6858th are never read",
      notes: [{ line: null, column: null, text: "a run reads the first 6858 values only" }],
    },
  ]);
  assert.equal(summary, "6858 values read, 2 of them from one text with a decimal comma");
  // A clean file: the summary alone.
  assert.deepEqual(parseFindings("6858 values read\n"), { findings: [], summary: "6858 values read" });
});

test("the verdict follows the checker's exit status", () => {
  const warning = { kind: "warning", line: 1, column: 1, text: "", notes: [] };
  const error = { kind: "error", line: 2, column: 1, text: "", notes: [] };
  for (const [status, findings, state, words] of [
    [0, [], "clean", "clean"],
    [1, [warning], "warnings", "1 warning:"],
    [1, [warning, warning], "warnings", "2 warnings:"],
    [2, [error], "errors", "1 error:"],
    [2, [error, warning, warning], "errors", "1 error, 2 warnings:"],
    [127, [], "unchecked", "status 127"],
  ]) {
    const got = verdict(status, findings);
    assert.equal(got.state, state, `status ${status}`);
    assert.ok(got.text.includes(words), got.text);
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
