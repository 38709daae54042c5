// The report of a run read back for the page: its text as the screen shows
// it, the epoch of its "Time:" line and the coefficient set of its six rows.
//
// The report's layout is fixed: record 4 is "Time: " and the epoch in
// seven columns with one decimal, then "AD"; records 11 to 16 are the rows
// k, m, g, (h,) and the errors with their signs reversed, each field ending
// in the column where its heading's label ends (22, 34, 46, 58).

import { COEFFICIENTS, ERRORS } from "./series.js";

const decoder = new TextDecoder("latin1");

// The report's bytes as text with LF line ends (the report's records end
// in CR LF).
export function reportText(bytes) {
  return decoder.decode(bytes).replace(/\r\n/g, "\n");
}

function reportLines(text) {
  return text.split("\n");
}

// The report's "Time:" line and the epoch it shows, or null when the run
// ended before the report had one.
export function reportEpoch(text) {
  const line = reportLines(text).find((record) => record.startsWith("Time: "));
  if (line === undefined) return null;
  const epoch = Number(line.slice(6, 13));
  return { line, epoch: line.slice(6, 13).trim() === "" ? NaN : epoch };
}

// The fields of a row by the columns they fill (1-based, inclusive), and
// the names of the set's values they show; an m = 0 row has one error in
// a field of 24 that ends under "egkm".
const ROWS = [
  { k: 0, m: 0, names: ["g00", "eg00"] },
  { k: 1, m: 0, names: ["g10", "eg10"] },
  { k: 1, m: 1, names: ["g11", "h11", "eg11", "eh11"] },
  { k: 2, m: 0, names: ["g20", "eg20"] },
  { k: 2, m: 1, names: ["g21", "h21", "eg21", "eh21"] },
  { k: 2, m: 2, names: ["g22", "h22", "eg22", "eh22"] },
];
const ZONAL_FIELDS = [[11, 22], [23, 46]];
const SECTORIAL_FIELDS = [[11, 22], [23, 34], [35, 46], [47, 58]];

// A field's value: its text read as a number, NaN where the field is
// filled with asterisks or empty.
function fieldValue(text) {
  const trimmed = text.trim();
  if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return NaN;
  return Number(trimmed);
}

// The coefficient set the report shows: each of the 18 values by its name
// (the errors as the set holds them, their signs put back), NaN for a
// field the report could not show; null when the report holds no rows.
export function reportSet(text) {
  const lines = reportLines(text);
  const heading = lines.findIndex((record) => /^\s+k\s+m\s+gkm\s+hkm\s+egkm\s+ehkm$/.test(record));
  if (heading < 0 || lines.length < heading + 1 + ROWS.length) return null;
  const set = {};
  ROWS.forEach((row, index) => {
    const record = lines[heading + 1 + index];
    const fields = row.m === 0 ? ZONAL_FIELDS : SECTORIAL_FIELDS;
    row.names.forEach((name, field) => {
      const [first, last] = fields[field];
      const value = fieldValue(record.slice(first - 1, last));
      set[name] = ERRORS.includes(name) ? -value : value;
    });
  });
  for (const name of [...COEFFICIENTS, ...ERRORS]) if (!(name in set)) return null;
  return set;
}

// How a run ended, told above its report: `outcome` is {status,
// interrupted, failure} (program_run.js's Outcome), `errors` what the run
// wrote on its error stream, `text` the report's text (null: none).
// Returns {state ("ended", "failed" or "interrupted"), failure (the
// sentence that says the run failed, or null), empty (the report is empty)}.
export function runEnding(outcome, errors, text) {
  const empty = text === "";
  const rest = empty || text === null ? "." : ". The report holds only what was written before it.";
  if (outcome.interrupted) {
    return { state: "interrupted", failure: `The run was interrupted (Ctrl-C)${rest}`, empty };
  }
  if (outcome.failure) {
    return { state: "failed", failure: `The run ended abnormally: ${outcome.failure}${rest}`, empty };
  }
  if (outcome.status !== 0) {
    const said = errors.replace(/\s+/g, " ").trim();
    const why = said === "" ? `it ended with exit status ${outcome.status}` : said;
    return { state: "failed", failure: `The run failed: ${why}${rest}`, empty };
  }
  return { state: "ended", failure: null, empty };
}
