// The plot in the page: the nine panels (plot_svg.js), their legend and
// caption, the tables beside them (plot_tables.js) and the link that saves
// the plot as one SVG file.
import { CAPTION, legendEntries, panelMarkSvg, panelSvg, plotFile, swatchSvg } from "./plot_svg.js";
import { describeSeries, seriesLabel } from "./plot_words.js";
import { nodeRows, summaryRows } from "./plot_tables.js";
import { COEFFICIENTS } from "./series.js";

// Shows the plot: `parts` holds the section, the panels' container, the
// legend's list, the caption, the summary table's body and its heading
// cell for the last run's epoch, the table behind the plot (a details
// element, its rows drawn when first opened) and the link that saves the
// plot.  `mark` is {epoch, set} of the last run, or null.
export function showPlot(parts, table, mark, title) {
  parts.panels.innerHTML = COEFFICIENTS.map((name) => panelSvg(table, name, mark)).join("");
  parts.table.dataset.drawn = "";
  const body = parts.table.querySelector("tbody");
  body.replaceChildren();
  const draw = () => {
    if (!parts.table.open || parts.table.dataset.drawn === "yes") return;
    parts.table.dataset.drawn = "yes";
    const rows = nodeRows(parts.section.ownerDocument, table);
    parts.table.querySelector("thead").replaceChildren(rows.head);
    body.replaceChildren(...rows.body);
  };
  parts.table.ontoggle = draw;
  draw();
  showMark(parts, table, mark, title);
  parts.section.hidden = false;
}

function showLegend(list, mark) {
  const document = list.ownerDocument;
  list.replaceChildren(...legendEntries(mark).map(({ part, text }) => {
    const item = document.createElement("li");
    item.dataset.part = part;
    item.innerHTML = swatchSvg(part);
    item.append(` ${text}`);
    return item;
  }));
}

// Marks the last run on the plot shown (`mark` as for showPlot): the
// panels' marks and words, the legend, the caption, the summary table, the
// saved file.
export function showMark(parts, table, mark, title) {
  const document = parts.section.ownerDocument;
  for (const svg of parts.panels.querySelectorAll("svg[data-series]")) {
    const name = svg.dataset.series;
    svg.querySelector("g[data-part=mark]").innerHTML = panelMarkSvg(table, name, mark);
    svg.setAttribute("aria-label", seriesLabel(describeSeries(table, name, mark)));
  }
  showLegend(parts.legend, mark);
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
