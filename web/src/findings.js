// The checker's findings on a coefficient file, shown beside the terminal.
//
// The checker writes each finding as compilers do, one to a line:
//   FILE:LINE:COLUMN: error: TEXT
//   FILE:LINE:COLUMN: warning: TEXT
//   FILE:LINE:COLUMN: note: TEXT     (explains the finding before it)
// (a finding that belongs to no place in the file has no LINE:COLUMN), and
// a last line that says how many values it read and how.  Its exit status
// is 0 for a file read whole with no warning, 1 for warnings only, 2 for a
// file on which the program would stop.

const KINDS = ["error", "warning", "note"];
const FINDING = new RegExp(`^(.*?):(?:(\\d+):(\\d+):)? (${KINDS.join("|")}): (.*)$`);

// The checker's output as findings: [{kind, line, column, text, notes}],
// line and column null where it names no place; the lines that are no
// finding (its last line) as `summary`, without the file's name that
// begins them (the checker is given the file as KVR_coeff_00.inp).
export function parseFindings(output) {
  const findings = [];
  const summary = [];
  for (const line of output.split(/\r?\n/)) {
    if (line === "") continue;
    const match = FINDING.exec(line);
    if (match === null) {
      summary.push(line.replace(/^[^:]*: /, ""));
      continue;
    }
    const [, , lineNumber, column, kind, text] = match;
    const place = {
      line: lineNumber === undefined ? null : Number(lineNumber),
      column: column === undefined ? null : Number(column),
    };
    if (kind === "note" && findings.length > 0) {
      findings[findings.length - 1].notes.push({ ...place, text });
    } else {
      findings.push({ kind, ...place, text, notes: [] });
    }
  }
  return { findings, summary: summary.join(" ") };
}

// What the checker's exit status says of the file, in the user's terms:
// the words that follow the file's name and a colon.
export function verdict(status, findings) {
  const count = (kind) => findings.filter((finding) => finding.kind === kind).length;
  const errors = count("error");
  const warnings = count("warning");
  const plural = (n, word) => `${n} ${word}${n === 1 ? "" : "s"}`;
  switch (status) {
  case 0:
    return { state: "clean", text: "clean: the program reads it whole, as it is meant to be read." };
  case 1:
    return {
      state: "warnings",
      text: `${plural(warnings, "warning")}: the program runs on this file, but almost surely does not read it as meant.`,
    };
  case 2:
    return {
      state: "errors",
      text: `${plural(errors, "error")}${warnings ? `, ${plural(warnings, "warning")}` : ""}: `
        + "the program stops on this file with a run-time error.",
    };
  default:
    return { state: "unchecked", text: `not checked: the checker ended with status ${status}.` };
  }
}

// Findings beyond these are counted, not listed.
export const LISTED_FINDINGS = 100;

function place(finding) {
  return finding.line === null ? "the file as a whole: " : `line ${finding.line}, column ${finding.column}: `;
}

const KIND_LABEL = { error: "Error", warning: "Warning", note: "Note" };
const FIX_COMMAND = "coeff_talvorin-7-check --fix ";

// What the checker's --fix says it mended ("fixed: ..." notes), each as
// it says it.
export function mends(output) {
  const found = [];
  for (const finding of parseFindings(output).findings) {
    if (finding.kind === "note" && finding.text.startsWith("fixed: ")) found.push(finding.text.slice(7));
    for (const note of finding.notes) if (note.text.startsWith("fixed: ")) found.push(note.text.slice(7));
  }
  return found;
}

function findingItem(document, finding) {
  const item = document.createElement("li");
  item.className = `finding ${finding.kind}`;
  item.dataset.kind = finding.kind;
  if (finding.line !== null) {
    item.dataset.line = String(finding.line);
    item.dataset.column = String(finding.column);
  }
  const label = document.createElement("strong");
  label.textContent = `${KIND_LABEL[finding.kind]}, `;
  item.append(label, `${place(finding)}${finding.text}`);
  // The checker's command for a clean copy: the page offers it in a click.
  const notes = finding.notes.filter((note) => !note.text.startsWith(FIX_COMMAND));
  if (notes.length > 0) {
    const list = document.createElement("ul");
    for (const note of notes) {
      const noteItem = document.createElement("li");
      noteItem.className = "note";
      noteItem.textContent = `Note: ${place(note)}${note.text}`;
      list.append(noteItem);
    }
    item.append(list);
  }
  return item;
}

// Shows a check in the page's findings section: `parts` holds its verdict,
// list and summary elements; `check` is {status, output} of the checker's
// run, `name` the file's name as the page shows it.  Returns {state}, the
// verdict's.
export function showFindings(parts, check, name) {
  const { findings, summary } = parseFindings(check.output);
  const { state, text } = verdict(check.status, findings);
  parts.section.dataset.state = state;
  parts.verdict.textContent = `${name}: ${text}`;
  const items = findings.slice(0, LISTED_FINDINGS).map((finding) => findingItem(parts.list.ownerDocument, finding));
  parts.list.replaceChildren(...items);
  parts.list.hidden = items.length === 0;
  const unlisted = findings.length - items.length;
  parts.summary.textContent = (unlisted > 0 ? `${unlisted} more findings are not listed. ` : "")
    + (summary === "" ? "" : `${name}: ${summary}`);
  parts.section.hidden = false;
  return { state };
}
