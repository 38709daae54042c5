// The plot of the coefficient file as the program reads it: the nine
// coefficient series over 0 to 1900 AD, one panel each, every series with
// its 95% error band, and the last run's epoch and its interpolated values
// marked.  The values come from the checker's table (`--table`): the 381
// nodes as the program holds them after its read, so a file that the
// program misreads (a decimal comma, a shifted column) shows its misread
// curves.
//
// The file gives each coefficient's error at 95% confidence, so the band
// is the value plus and minus the error's magnitude (the report shows the
// errors with their signs reversed; the band does not depend on the sign).
//
// The panels are plain SVG text, drawn with presentation attributes only,
// so that a panel looks the same in the page and in the saved file.

import { COEFFICIENTS, ERRORS, FIRST_EPOCH, LAST_EPOCH } from "./series.js";

// The checker's table: a header line naming the columns (the node's epoch
// first, then the 18 values by the report's names), then one node a line.
// Returns {header, rows (the texts, as written), epochs, values: {name:
// Float64Array}}, or null for a table that is not that.
export function parseTable(csv) {
  const lines = csv.split(/\r?\n/).filter((line) => line !== "");
  if (lines.length < 2) return null;
  const header = lines[0].split(",").map((name) => name.trim());
  const rows = lines.slice(1).map((line) => line.split(","));
  if (rows.some((row) => row.length !== header.length)) return null;
  const column = (index) => Float64Array.from(rows, (row) => Number(row[index]));
  const values = {};
  for (const name of [...COEFFICIENTS, ...ERRORS]) {
    const index = header.indexOf(name);
    if (index < 1) return null;
    values[name] = column(index);
  }
  return { header, rows, epochs: column(0), values };
}

// A number as a label shows it: four significant digits, in exponent form
// beyond 10^5 or below 10^-4.
export function formatValue(value) {
  if (!Number.isFinite(value)) return String(value);
  if (value === 0) return "0";
  const size = Math.abs(value);
  if (size >= 1e5 || size < 1e-4) return value.toExponential(3).replace(/\.?0+e/, "e");
  return String(Number(value.toPrecision(4)));
}

// The scale of a panel's values: the lowest and highest value, with the
// half span kept finite even when the values reach the largest doubles.
export function valueScale(lows, highs) {
  let low = Infinity;
  let high = -Infinity;
  for (const value of lows) if (Number.isFinite(value) && value < low) low = value;
  for (const value of highs) if (Number.isFinite(value) && value > high) high = value;
  if (low > high) return null;
  if (low === high) {
    const margin = low === 0 ? 1 : Math.abs(low) / 100;
    low -= margin;
    high += margin;
  }
  return { low, high, halfSpan: high / 2 - low / 2 };
}

// A tick step of 1, 2 or 5 times a power of ten, near a quarter of the
// span (half of the half span).
function tickStep(halfSpan) {
  const rough = halfSpan / 2;
  const power = 10 ** Math.floor(Math.log10(rough));
  for (const factor of [1, 2, 5]) if (factor * power >= rough) return factor * power;
  return 10 * power;
}

export function ticks(scale) {
  const step = tickStep(scale.halfSpan);
  const first = Math.ceil(scale.low / step);
  const last = Math.floor(scale.high / step);
  const found = [];
  for (let k = first; k <= last; ++k) found.push(k * step);
  return found;
}

const EPOCH_TICKS = [0, 500, 1000, 1500, 1900];

export const PANEL = { width: 300, height: 190, left: 62, right: 12, top: 24, bottom: 26 };
const COLOURS = { band: "#a6c8e4", line: "#08519c", mark: "#b2182b", axis: "#444", text: "#111", grid: "#ddd" };

const round = (value) => Math.round(value * 10) / 10;

function escapeText(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function attributes(map) {
  return Object.entries(map).map(([name, value]) => ` ${name}="${escapeText(String(value))}"`).join("");
}

const tag = (name, map, content = null) =>
  content === null ? `<${name}${attributes(map)}/>` : `<${name}${attributes(map)}>${content}</${name}>`;

// The mark of the last run in a panel: its epoch and the interpolated value
// and error of the series (NaN where the report could not show them).
function markOf(mark, name) {
  if (mark === null) return null;
  return { epoch: mark.epoch, value: mark.set ? mark.set[name] : NaN, error: mark.set ? mark.set[`e${name}`] : NaN };
}

// Where a panel draws an epoch and a value of series `name`: its scale holds
// the series' band.  The last run's value and error need no room of their
// own: interpolated between two nodes, they lie within the band there.
function panelGeometry(table, name) {
  const values = table.values[name];
  const errors = table.values[`e${name}`];
  const lows = Array.from(values, (value, i) => value - Math.abs(errors[i]));
  const highs = Array.from(values, (value, i) => value + Math.abs(errors[i]));
  const { width, height, left, right, top, bottom } = PANEL;
  const plotWidth = width - left - right;
  const plotHeight = height - top - bottom;
  const scale = valueScale(lows, highs);
  const x = (epoch) => round(left + ((epoch - FIRST_EPOCH) / (LAST_EPOCH - FIRST_EPOCH)) * plotWidth);
  const y = scale === null ? null
    : (value) => round(top + plotHeight - ((value / 2 - scale.low / 2) / scale.halfSpan) * plotHeight);
  return { values, lows, highs, scale, x, y };
}

// A panel's elements, with its top left corner at (0, 0).
function panelContent(table, name, mark) {
  const { values, lows, highs, scale, x, y } = panelGeometry(table, name);
  const { width, height, left, right, top, bottom } = PANEL;
  const parts = [tag("text", { x: left, y: 15, "font-size": 13, "font-weight": "bold", fill: COLOURS.text }, name)];
  if (scale === null) return parts.join("");
  for (const tick of ticks(scale)) {
    parts.push(tag("line", { x1: left, x2: width - right, y1: y(tick), y2: y(tick), stroke: COLOURS.grid }));
    parts.push(tag("text", { x: left - 4, y: y(tick) + 4, "font-size": 10, "text-anchor": "end", fill: COLOURS.text },
      formatValue(tick)));
  }
  for (const epoch of EPOCH_TICKS) {
    parts.push(tag("text", { x: x(epoch), y: height - 8, "font-size": 10, "text-anchor": "middle", fill: COLOURS.text },
      String(epoch)));
  }
  const points = (from) => Array.from(values, (_, i) => `${x(table.epochs[i])},${y(from[i])}`);
  parts.push(tag("polygon", {
    points: [...points(highs), ...points(lows).reverse()].join(" "),
    fill: COLOURS.band, stroke: "none", "data-part": "band",
  }));
  parts.push(tag("polyline", {
    points: points(values).join(" "), fill: "none", stroke: COLOURS.line, "stroke-width": 1.2, "data-part": "series",
  }));
  parts.push(tag("rect", {
    x: left, y: top, width: width - left - right, height: height - top - bottom, fill: "none", stroke: COLOURS.axis,
  }));
  parts.push(tag("g", { "data-part": "mark" }, panelMark(table, name, mark, x, y)));
  return parts.join("");
}

// The last run's mark in a panel (none: no run, or no series to mark).
function panelMark(table, name, mark, x, y) {
  const spot = markOf(mark, name);
  return spot === null || y === null ? "" : markContent(spot, x, y);
}

function markContent(spot, x, y) {
  const { top, height, bottom, width, right } = PANEL;
  const at = x(spot.epoch);
  const parts = [tag("line", {
    x1: at, x2: at, y1: top, y2: height - bottom, stroke: COLOURS.mark, "stroke-dasharray": "3 2", "data-part": "epoch",
  })];
  let label = `${spot.epoch.toFixed(1)} AD`;
  if (Number.isFinite(spot.value)) {
    if (Number.isFinite(spot.error)) {
      const size = Math.abs(spot.error);
      parts.push(tag("line", {
        x1: at, x2: at, y1: y(spot.value - size), y2: y(spot.value + size), stroke: COLOURS.mark, "stroke-width": 2,
      }));
    }
    parts.push(tag("circle", { cx: at, cy: y(spot.value), r: 3, fill: COLOURS.mark, "data-part": "value" }));
    label += `: ${formatValue(spot.value)}`;
  }
  parts.push(tag("text", { x: width - right, y: 15, "font-size": 11, "text-anchor": "end", fill: COLOURS.mark }, label));
  return parts.join("");
}

// The series in words, for a screen reader and the table beside the plot.
export function describeSeries(table, name, mark) {
  const values = table.values[name];
  let lowest = 0;
  let highest = 0;
  values.forEach((value, i) => {
    if (value < values[lowest]) lowest = i;
    if (value > values[highest]) highest = i;
  });
  const spot = markOf(mark, name);
  return {
    name,
    first: values[0],
    last: values[values.length - 1],
    lowest: { value: values[lowest], epoch: table.epochs[lowest] },
    highest: { value: values[highest], epoch: table.epochs[highest] },
    spot,
  };
}

export function seriesLabel(description) {
  const { name, first, last, lowest, highest, spot } = description;
  let text = `${name}: ${formatValue(first)} at ${FIRST_EPOCH} AD, ${formatValue(last)} at ${LAST_EPOCH} AD, `
    + `lowest ${formatValue(lowest.value)} at ${lowest.epoch} AD, highest ${formatValue(highest.value)} at ${highest.epoch} AD`;
  if (spot && Number.isFinite(spot.value)) {
    text += `; at ${spot.epoch.toFixed(1)} AD ${formatValue(spot.value)}`;
    if (Number.isFinite(spot.error)) text += ` plus or minus ${formatValue(Math.abs(spot.error))}`;
  }
  return `${text}.`;
}

// One panel as an SVG element of its own, for the page.
export function panelSvg(table, name, mark) {
  const { width, height } = PANEL;
  return tag("svg", {
    xmlns: "http://www.w3.org/2000/svg", viewBox: `0 0 ${width} ${height}`, role: "img",
    "aria-label": seriesLabel(describeSeries(table, name, mark)), "data-series": name,
  }, panelContent(table, name, mark));
}

export const CAPTION = [
  "Each coefficient as the program reads it from the file, from 0 to 1900 AD, normalised to g00 "
    + "(which is 1 at every node of a normalised model).",
  "The band is the value plus and minus its error, which the file gives at 95% confidence.",
];

// The nine panels in one SVG file of three rows of three, for saving.
export function plotFile(table, mark, title) {
  const { width, height } = PANEL;
  const head = 58;
  const panels = COEFFICIENTS.map((name, i) => tag("g", {
    transform: `translate(${(i % 3) * width},${head + Math.floor(i / 3) * height})`,
  }, panelContent(table, name, mark))).join("");
  const text = (y, size, content) => tag("text", { x: 8, y, "font-size": size, fill: COLOURS.text }, escapeText(content));
  return `<?xml version="1.0" encoding="UTF-8"?>\n${tag("svg", {
    xmlns: "http://www.w3.org/2000/svg", width: 3 * width, height: head + 3 * height,
    viewBox: `0 0 ${3 * width} ${head + 3 * height}`,
  }, `${tag("title", {}, escapeText(title))}${tag("rect", { width: "100%", height: "100%", fill: "#fff" })}`
    + `${text(18, 14, title)}${text(34, 10, CAPTION[0])}${text(48, 10, CAPTION[1])}${panels}`)}\n`;
}

function cell(document, kind, text) {
  const element = document.createElement(kind);
  element.textContent = text;
  return element;
}

function tableRow(document, kind, texts) {
  const row = document.createElement("tr");
  row.append(...texts.map((text) => cell(document, kind, text)));
  return row;
}

// The words for the series beside the plot: one row each.
function summaryRows(document, table, mark) {
  return COEFFICIENTS.map((name) => {
    const d = describeSeries(table, name, mark);
    const spot = d.spot && Number.isFinite(d.spot.value)
      ? `${formatValue(d.spot.value)}${Number.isFinite(d.spot.error) ? ` \u00b1 ${formatValue(Math.abs(d.spot.error))}` : ""}`
      : "";
    return tableRow(document, "td", [name, formatValue(d.first), formatValue(d.last),
      `${formatValue(d.lowest.value)} (${d.lowest.epoch} AD)`, `${formatValue(d.highest.value)} (${d.highest.epoch} AD)`,
      spot]);
  });
}

// Shows the plot in the page: `parts` holds the section, the panels'
// container, the caption, the summary table's body and its heading cell for
// the last run's epoch, the table behind the plot (a details element, its
// rows drawn when first opened) and the link that saves the plot.  `mark`
// is {epoch, set} of the last run, or null.
export function showPlot(parts, table, mark, title) {
  const document = parts.section.ownerDocument;
  parts.panels.innerHTML = COEFFICIENTS.map((name) => panelSvg(table, name, mark)).join("");
  parts.table.dataset.drawn = "";
  const body = parts.table.querySelector("tbody");
  body.replaceChildren();
  const draw = () => {
    if (!parts.table.open || parts.table.dataset.drawn === "yes") return;
    parts.table.dataset.drawn = "yes";
    parts.table.querySelector("thead").replaceChildren(tableRow(document, "th", table.header));
    body.replaceChildren(...table.rows.map((row) => tableRow(document, "td", row)));
  };
  parts.table.ontoggle = draw;
  draw();
  showMark(parts, table, mark, title);
  parts.section.hidden = false;
}

// Marks the last run on the plot shown (`mark` as for showPlot): the
// panels' marks and words, the caption, the summary table, the saved file.
export function showMark(parts, table, mark, title) {
  const document = parts.section.ownerDocument;
  for (const svg of parts.panels.querySelectorAll("svg[data-series]")) {
    const name = svg.dataset.series;
    const { x, y } = panelGeometry(table, name);
    svg.querySelector("g[data-part=mark]").innerHTML = panelMark(table, name, mark, x, y);
    svg.setAttribute("aria-label", seriesLabel(describeSeries(table, name, mark)));
  }
  parts.caption.textContent = `${title}. ${CAPTION.join(" ")}`
    + (mark ? ` The dashed line marks the last run's epoch, ${mark.epoch.toFixed(1)} AD, and the dot its interpolated value.` : "");
  parts.spotHeading.textContent = mark ? `At ${mark.epoch.toFixed(1)} AD (the last run)` : "At the last run's epoch";
  parts.summary.replaceChildren(...summaryRows(document, table, mark));
  // The file is made when it is saved: the link's address is set as it is
  // followed.
  parts.save.onclick = () => {
    if (parts.save.href) URL.revokeObjectURL(parts.save.href);
    parts.save.href = URL.createObjectURL(new Blob([plotFile(table, mark, title)], { type: "image/svg+xml" }));
  };
}

// Hides the plot: the file's table is unknown (its check has not ended).
export function hidePlot(parts) {
  parts.section.hidden = true;
  parts.panels.replaceChildren();
}
