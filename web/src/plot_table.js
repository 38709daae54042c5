// The checker's table (`--table`) read back for the plot: the 381 nodes of
// the coefficient file as the program holds them after its read.
import { COEFFICIENTS, ERRORS } from "./series.js";

// A header line naming the columns (the node's epoch first, then the 18
// values by the report's names), then one node a line.  Returns {header,
// rows (the texts, as written), epochs, values: {name: Float64Array}}, or
// null for a table that is not that.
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
