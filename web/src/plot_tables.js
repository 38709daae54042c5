// The tables beside the plot, as rows of the page: the nine series in
// numbers (their ends, their lowest and highest node, the last run's value)
// and the table behind the plot, the 381 nodes as the checker wrote them.
import { formatValue } from "./plot_scale.js";
import { describeSeries, spotText } from "./plot_words.js";
import { COEFFICIENTS } from "./series.js";

function cell(document, kind, text) {
  const element = document.createElement(kind);
  element.textContent = text;
  return element;
}

export function tableRow(document, kind, texts) {
  const row = document.createElement("tr");
  row.append(...texts.map((text) => cell(document, kind, text)));
  return row;
}

// One row a series.
export function summaryRows(document, table, mark) {
  return COEFFICIENTS.map((name) => {
    const d = describeSeries(table, name, mark);
    return tableRow(document, "td", [name, formatValue(d.first), formatValue(d.last),
      `${formatValue(d.lowest.value)} (${d.lowest.epoch} AD)`, `${formatValue(d.highest.value)} (${d.highest.epoch} AD)`,
      spotText(d.spot)]);
  });
}

// The header row and one row a node, as the checker wrote them.
export function nodeRows(document, table) {
  return { head: tableRow(document, "th", table.header), body: table.rows.map((row) => tableRow(document, "td", row)) };
}
