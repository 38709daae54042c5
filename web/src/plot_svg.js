// The plot of the coefficient file as the program reads it, as SVG text:
// the nine coefficient series over 0 to 1900 AD, one panel each, every
// series with its 95% error band, the last run's epoch and its interpolated
// values marked, each panel with its axes' titles; the legend; and the
// nine panels with their title, caption and legend in one file for saving.
//
// Everything is drawn with presentation attributes, so that a panel looks
// the same in the page and in the saved file; each drawn part is named in
// `data-part`, through which the page's style sheet may recolour it (its
// dark theme).  A label's text is fitted to the room it has: where it
// might be wider than that room in some font, it is drawn to the room's
// length (`textLength`), so that no label runs past its panel's edge.
import { band, formatValue, ticks, valueScale } from "./plot_scale.js";
import { describeSeries, markOf, seriesLabel } from "./plot_words.js";
import { COEFFICIENTS, FIRST_EPOCH, LAST_EPOCH } from "./series.js";

const EPOCH_TICKS = [0, 500, 1000, 1500, 1900];

// A panel's size and the margins around its plotting area, in the units of
// its viewBox; the page draws a panel at least as wide as it is (page.css),
// so a unit is at least a CSS pixel on a desktop.
export const PANEL = { width: 300, height: 240, left: 84, right: 20, top: 30, bottom: 44 };
export const FONT_SIZES = { name: 14, tick: 12, axis: 12, mark: 12 };
const COLOURS = {
  band: "#a6c8e4", line: "#08519c", mark: "#b2182b", axis: "#444", text: "#111", grid: "#ddd", background: "#fff",
};

export const AXIS_TITLES = { epoch: "year AD", value: "value, normalized to g00" };

const round = (value) => Math.round(value * 10) / 10;

function escapeText(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function attributes(map) {
  return Object.entries(map).map(([name, value]) => ` ${name}="${escapeText(String(value))}"`).join("");
}

const tag = (name, map, content = null) =>
  content === null ? `<${name}${attributes(map)}/>` : `<${name}${attributes(map)}>${content}</${name}>`;

// The widest a text of `size` can be, character by character, in the
// sans-serif fonts the engines use (their advance widths in em, rounded
// up): digits and most letters are narrower than 0.7 em; a plus sign, m, w
// and capitals can be wider.
function widestLength(text, size) {
  let ems = 0;
  for (const character of text) {
    if ("+mwMW%".includes(character)) ems += 0.95;
    else if (/[A-Z]/.test(character)) ems += 0.8;
    else if (".,:;'!|il ".includes(character)) ems += 0.35;
    else ems += 0.7;
  }
  return ems * size;
}

// A label that fits `room` units: drawn at its length where it might be
// wider.
function label(map, text, room) {
  const size = map["font-size"];
  const fitted = widestLength(text, size) > room ? { textLength: round(room), lengthAdjust: "spacingAndGlyphs" } : {};
  return tag("text", { ...map, ...fitted }, escapeText(text));
}

// Where a panel draws an epoch and a value of series `name`: its scale holds
// the series' band.  The last run's value and error need no room of their
// own: interpolated between two nodes, they lie within the band there.
function panelGeometry(table, name) {
  const values = table.values[name];
  const { lows, highs } = band(values, table.values[`e${name}`]);
  const { width, height, left, right, top, bottom } = PANEL;
  const plotWidth = width - left - right;
  const plotHeight = height - top - bottom;
  const scale = valueScale(lows, highs);
  const x = (epoch) => round(left + ((epoch - FIRST_EPOCH) / (LAST_EPOCH - FIRST_EPOCH)) * plotWidth);
  const y = scale === null ? null
    : (value) => round(top + plotHeight - ((value / 2 - scale.low / 2) / scale.halfSpan) * plotHeight);
  return { values, lows, highs, scale, x, y };
}

// The axes: the value's ticks and grid lines, the epochs' ticks, and the
// two axes' titles.
function axes(scale, x, y) {
  const { width, height, left, right, top, bottom } = PANEL;
  const plotHeight = height - top - bottom;
  const size = FONT_SIZES.tick;
  const titleRoom = 20;  // left of the value's ticks: the value axis' title
  const parts = [];
  for (const tick of ticks(scale)) {
    parts.push(tag("line", { x1: left, x2: width - right, y1: y(tick), y2: y(tick), stroke: COLOURS.grid, "data-part": "grid" }));
    parts.push(label({ x: left - 4, y: y(tick) + 4, "font-size": size, "text-anchor": "end", fill: COLOURS.text, "data-part": "tick" },
      formatValue(tick), left - 4 - titleRoom));
  }
  // The epochs' labels are centred on their ticks: the last one's right
  // half lies in the right margin, which is wide enough for it.
  const epochRoom = (EPOCH_TICKS[1] - EPOCH_TICKS[0]) / (LAST_EPOCH - FIRST_EPOCH) * (width - left - right);
  for (const epoch of EPOCH_TICKS) {
    const text = String(epoch);
    const room = Math.min(epochRoom - 4, 2 * (width - x(epoch)) - 2);
    parts.push(label({
      x: x(epoch), y: top + plotHeight + 16, "font-size": size, "text-anchor": "middle", fill: COLOURS.text, "data-part": "tick",
    }, text, room));
  }
  parts.push(label({
    x: round(left + (width - left - right) / 2), y: height - 8, "font-size": FONT_SIZES.axis, "text-anchor": "middle",
    fill: COLOURS.text, "data-part": "axis-title",
  }, AXIS_TITLES.epoch, width - left - right));
  const middle = round(top + plotHeight / 2);
  parts.push(label({
    x: 14, y: middle, transform: `rotate(-90 14 ${middle})`, "font-size": FONT_SIZES.axis, "text-anchor": "middle",
    fill: COLOURS.text, "data-part": "axis-title",
  }, AXIS_TITLES.value, plotHeight));
  return parts.join("");
}

// A panel's elements, with its top left corner at (0, 0).
function panelContent(table, name, mark) {
  const { values, lows, highs, scale, x, y } = panelGeometry(table, name);
  const { width, height, left, right, top, bottom } = PANEL;
  const parts = [tag("text", {
    x: 8, y: 18, "font-size": FONT_SIZES.name, "font-weight": "bold", fill: COLOURS.text, "data-part": "name",
  }, name)];
  if (scale === null) return parts.join("");
  parts.push(axes(scale, x, y));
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
    "data-part": "frame",
  }));
  parts.push(tag("g", { "data-part": "mark" }, panelMark(name, mark, x, y)));
  return parts.join("");
}

// The last run's mark in a panel (none: no run, or no series to mark).
function panelMark(name, mark, x, y) {
  const spot = markOf(mark, name);
  return spot === null || y === null ? "" : markContent(spot, x, y);
}

function markContent(spot, x, y) {
  const { top, height, bottom, width, right } = PANEL;
  const at = x(spot.epoch);
  const parts = [tag("line", {
    x1: at, x2: at, y1: top, y2: height - bottom, stroke: COLOURS.mark, "stroke-dasharray": "3 2", "data-part": "epoch",
  })];
  let text = `${spot.epoch.toFixed(1)} AD`;
  if (Number.isFinite(spot.value)) {
    if (Number.isFinite(spot.error)) {
      const size = Math.abs(spot.error);
      parts.push(tag("line", {
        x1: at, x2: at, y1: y(spot.value - size), y2: y(spot.value + size), stroke: COLOURS.mark, "stroke-width": 2,
        "data-part": "error",
      }));
    }
    parts.push(tag("circle", { cx: at, cy: y(spot.value), r: 3, fill: COLOURS.mark, "data-part": "value" }));
    text += `: ${formatValue(spot.value)}`;
  }
  // Right of the panel's name (three characters in bold).
  parts.push(label({
    x: width - right, y: 18, "font-size": FONT_SIZES.mark, "text-anchor": "end", fill: COLOURS.mark, "data-part": "mark-label",
  }, text, width - right - 48));
  return parts.join("");
}

// One panel as an SVG element of its own, for the page.
export function panelSvg(table, name, mark) {
  const { width, height } = PANEL;
  return tag("svg", {
    xmlns: "http://www.w3.org/2000/svg", viewBox: `0 0 ${width} ${height}`, role: "img",
    "aria-label": seriesLabel(describeSeries(table, name, mark)), "data-series": name,
  }, panelContent(table, name, mark));
}

// A panel's mark of the last run, for the panel drawn with panelSvg.
export function panelMarkSvg(table, name, mark) {
  const { x, y } = panelGeometry(table, name);
  return panelMark(name, mark, x, y);
}

// The legend's entries: what each drawn part is; the epoch's only where a
// run is marked.
export function legendEntries(mark) {
  const entries = [
    { part: "series", text: "the coefficient at each node of the file" },
    { part: "band", text: "its 95% confidence band: the value plus and minus its error" },
  ];
  if (mark) {
    entries.push({ part: "epoch", text: `the last run's epoch, ${mark.epoch.toFixed(1)} AD, and the value it gave` });
  }
  return entries;
}

// A legend entry's sample of its part, 28 by 14 units, at (x, y), named
// in `data-swatch` (not a part of a panel).
function swatch(part, x, y) {
  const middle = y + 7;
  switch (part) {
  case "series":
    return tag("line", { x1: x, x2: x + 28, y1: middle, y2: middle, stroke: COLOURS.line, "stroke-width": 1.5, "data-swatch": "series" });
  case "band":
    return tag("rect", { x, y: y + 2, width: 28, height: 10, fill: COLOURS.band, "data-swatch": "band" });
  default:
    return tag("line", {
      x1: x + 14, x2: x + 14, y1: y, y2: y + 14, stroke: COLOURS.mark, "stroke-dasharray": "3 2", "data-swatch": "epoch",
    }) + tag("circle", { cx: x + 14, cy: middle, r: 3, fill: COLOURS.mark, "data-swatch": "value" });
  }
}

// A legend entry's sample as an SVG element of its own, for the page.
export function swatchSvg(part) {
  return tag("svg", { xmlns: "http://www.w3.org/2000/svg", viewBox: "0 0 28 14", width: 28, height: 14, "aria-hidden": "true" },
    swatch(part, 0, 0));
}

export const CAPTION = [
  "Each coefficient as the program reads it from the file, from 0 to 1900 AD, normalized to g00 "
    + "(which is 1 at every node of a normalized model).",
  "The band is the value plus and minus its error, which the file gives at 95% confidence.",
];

// The nine panels in one SVG file of three rows of three under their
// title, caption and legend, for saving.
export function plotFile(table, mark, title) {
  const { width, height } = PANEL;
  const entries = legendEntries(mark);
  const head = 58 + 20 * entries.length;
  const panels = COEFFICIENTS.map((name, i) => tag("g", {
    transform: `translate(${(i % 3) * width},${head + Math.floor(i / 3) * height})`,
  }, panelContent(table, name, mark))).join("");
  const text = (x, y, size, content) => tag("text", { x, y, "font-size": size, fill: COLOURS.text }, escapeText(content));
  const legend = entries.map(({ part, text: words }, i) =>
    swatch(part, 8, 56 + 20 * i) + text(44, 56 + 20 * i + 11, 12, words)).join("");
  return `<?xml version="1.0" encoding="UTF-8"?>\n${tag("svg", {
    xmlns: "http://www.w3.org/2000/svg", width: 3 * width, height: head + 3 * height,
    viewBox: `0 0 ${3 * width} ${head + 3 * height}`,
  }, `${tag("title", {}, escapeText(title))}${tag("rect", { width: "100%", height: "100%", fill: COLOURS.background })}`
    + `${text(8, 18, 14, title)}${text(8, 34, 11, CAPTION[0])}${text(8, 48, 11, CAPTION[1])}${legend}${panels}`)}\n`;
}
