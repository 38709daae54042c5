// The notice for a decimal comma in the typed epoch.
//
// The program reads the epoch as free-form input, where a comma ends a
// value: "1500,5" is the epoch 1500, and the rest of the line is never
// read.  That is the program's rule and its dialogue stays as it is; the
// page only looks at the line the program accepted, for a digit, a comma
// and a digit in a row, and then says what the program made of it, from
// the report's own "Time:" line.  It parses no number itself.

import { reportEpoch } from "./report_view.js";

export function hasDecimalComma(line) {
  return /[0-9],[0-9]/.test(line);
}

// The notice's text for the accepted line and the run's report text (null
// for a run that left none), or null when the line needs none.  Only a run
// whose report has its "Time:" line accepted a line and used its epoch: a
// run that ended at the dialogue or in the coefficient file gets no notice.
export function epochNotice(line, report) {
  if (line === null || !hasDecimalComma(line) || report === null) return null;
  const time = reportEpoch(report);
  if (time === null) return null;
  const epoch = time.line.slice(6).replace(/AD$/, "").trim();
  return `You typed "${line}": the program used the epoch ${epoch} AD, as its report says `
    + `("${time.line}"). Its decimal separator is a point; a comma ends a number, `
    + "and what follows it on the line is not read.";
}

// The line of a run that the program accepted as its epoch: the last line
// it read from the terminal, without its line end.
export function acceptedLine(lines) {
  return lines.length === 0 ? null : lines[lines.length - 1];
}

// Shows the notice in `element`, or hides it when there is none.
export function showEpochNotice(element, line, report) {
  const text = epochNotice(line, report);
  element.textContent = text ?? "";
  element.hidden = text === null;
}
