// What the page shows of the coefficient file and of the last run beside
// the terminal: the checker's findings on the file, the clean copy it can
// make of it (or why it cannot), the plot of its nine series as the
// program reads them and the whole curve to download, the last run's
// report as text with how the run ended, and the notice for a decimal
// comma in the typed epoch.  When a file is checked is check_schedule.js's.
import { Check } from "./checker_run.js";
import { CheckSchedule } from "./check_schedule.js";
import { element } from "./dom.js";
import { acceptedLine, showEpochNotice } from "./epoch_notice.js";
import { mends, parseFindings, showFindings, verdict } from "./findings.js";
import { parseTable } from "./plot_table.js";
import { hidePlot, showMark, showPlot } from "./plot_view.js";
import { reportEpoch, reportSet, reportText, runEnding } from "./report_view.js";

// What the clean copy's own check says: clean, or the warnings that stay
// (a value rounded, say), each with its place.
function cleanCheckText(check) {
  const { findings } = parseFindings(check.output);
  const { state } = verdict(check.status, findings);
  if (state === "clean") return "The clean copy is clean: the program reads it whole, as it is meant to be read.";
  const said = findings.map((finding) => `${finding.line === null ? "" : `line ${finding.line}: `}${finding.text}`);
  return `The clean copy's own check: ${said.join("; ")}.`;
}

// What the line of the coefficient file says of its check, by its verdict.
const CHECK_BRIEF = {
  clean: "The checker finds it clean.",
  warnings: "The checker has warnings on it: see its findings.",
  errors: "The checker finds errors in it, where the program stops: see its findings.",
};

const errorDecoder = new TextDecoder("latin1");

// The file a clean copy is offered as.
const CLEAN_FILE = "KVR_coeff_00.inp";

export class FileView {
  // runOn(bytes, name): the program is to run on `bytes` from now on, a
  // file named `name` (the clean copy, when the user asks for it).
  constructor({ runOn }) {
    this.runOn = runOn;
    this.schedule = new CheckSchedule((check) => this.shown(check));
    this.cleanCopies = new WeakMap();  // each clean copy's bytes: the name of the file it was made of
    this.downloads = new Map();  // the address of each download offered, by its link's id
    this.check = null;  // the check under way or done, for `file`
    this.file = null;  // {bytes, name} of the file the page shows
    this.result = null;  // the check's result: {status, output, table}
    this.table = null;  // the file's table, parsed
    this.mark = null;  // the last run's {epoch, set}, on this file
    this.errorStream = [];  // what the run under way wrote on its error stream
    this.findings = {
      section: element("findings"), verdict: element("findings-verdict"),
      list: element("findings-list"), summary: element("findings-summary"),
    };
    this.plot = {
      section: element("plot"), panels: element("plot-panels"), caption: element("plot-caption"),
      legend: element("plot-legend"),
      summary: element("plot-summary").querySelector("tbody"), spotHeading: element("plot-spot-heading"),
      table: element("plot-table"), save: element("plot-save"),
    };
    this.clean = {
      section: element("clean-copy"), says: element("clean-copy-says"), mends: element("clean-copy-mends"),
      check: element("clean-copy-check"), run: element("run-clean"), download: element("clean-download"),
    };
    this.clean.run.addEventListener("click", () => {
      const offered = this.offeredClean;
      if (offered) this.runOn(offered.bytes, offered.name);
    });
    this.curveStep = element("curve-step");
    this.curveStep.addEventListener("change", () => this.offerCurve());
  }

  // A link's download of `bytes`, its old address given up.
  offer(link, bytes, type) {
    const old = this.downloads.get(link.id);
    if (old) URL.revokeObjectURL(old);
    const address = URL.createObjectURL(new Blob([bytes], { type }));
    this.downloads.set(link.id, address);
    link.href = address;
    link.hidden = false;
  }

  // The file the program runs on from now on; its check starts at once.
  // Resolves when the check has ended, its findings shown.
  async checkNow(bytes, name) {
    this.begin(bytes, name);
    this.findings.section.hidden = false;
    await this.schedule.now(this.check);
  }

  // The same for a file the program starts on before it is checked (the
  // demo data): its check is put off (check_schedule.js).
  checkLater(bytes, name) {
    this.begin(bytes, name);
    this.schedule.later(this.check);
  }

  // The program waits for a typed line.
  programWaits() {
    this.schedule.programWaits();
  }

  // A key typed at the terminal.
  keyTyped() {
    this.schedule.keyTyped();
  }

  begin(bytes, name) {
    if (this.check) this.check.stop();
    this.file = { bytes, name };
    this.check = new Check(bytes);
    this.result = null;
    this.table = null;
    this.mark = null;
    hidePlot(this.plot);
    this.findings.section.hidden = true;
    this.findings.section.dataset.state = "checking";
    this.findings.verdict.textContent = `${this.title()}: being checked.`;
    this.findings.list.replaceChildren();
    this.findings.list.hidden = true;
    this.findings.summary.textContent = "";
    element("check-brief").textContent = "";
    this.offeredClean = null;
    this.clean.section.hidden = true;
    element("curve-download").hidden = true;
  }

  title() {
    if (this.file.name === null) return "The demonstration data";
    return this.describe(this.file.bytes, this.file.name, "Your file", "The clean copy of your file");
  }

  // A file the program is given, in words: the user's own, or the clean
  // copy made of it.
  describe(bytes, name, own = "your file", cleanCopy = "the clean copy of your file") {
    const original = this.cleanCopies.get(bytes);
    return original === undefined ? `${own} "${name}"` : `${cleanCopy} "${original}"`;
  }

  async shown(check) {
    let result = null;
    let failure = null;
    try {
      result = await check.result;
    } catch (error) {
      failure = error;
    }
    if (check !== this.check) return;
    this.findings.section.hidden = false;
    if (failure !== null || result === null) {
      this.findings.section.dataset.state = "unchecked";
      this.findings.verdict.textContent = `${this.title()} could not be checked: ${failure}. The program runs on it all the same.`;
      return;
    }
    this.result = result;
    const { state } = showFindings(this.findings, result, this.title());
    element("check-brief").textContent = CHECK_BRIEF[state] ?? "";
    this.showCleanCopy(result);
    this.table = result.table === null ? null : parseTable(result.table);
    this.drawPlot();
    if (this.table !== null) this.offerCurve();
  }

  // What the checker's --fix makes of a file with findings: the clean copy,
  // what it mends, and its own check, with the offers to run the program on
  // it and to download it; or why it cannot be made.  A clean copy in use
  // is offered for download again.
  showCleanCopy(result) {
    const parts = this.clean;
    const original = this.cleanCopies.get(this.file.bytes);
    parts.mends.replaceChildren();
    parts.check.textContent = "";
    if (original !== undefined) {
      parts.says.textContent = `The program runs on the clean copy of "${original}" (${this.file.bytes.length} bytes).`;
      parts.run.hidden = true;
      this.offer(parts.download, this.file.bytes, "application/octet-stream");
      parts.section.hidden = false;
      return;
    }
    const fix = result.fix;
    if (!fix || this.file.name === null) {
      parts.section.hidden = true;
      return;
    }
    // A copy that mends nothing (the values rounded, say: the warnings
    // that no fix can mend) is no clean copy: the page says why, and what
    // to do in the spreadsheet, as for a file the checker cannot mend.
    const mended = fix.clean === null ? [] : mends(fix.output);
    if (mended.length === 0) {
      const found = parseFindings(fix.output).findings;
      const why = found.find((finding) => finding.kind === "error") ?? found.find((finding) => finding.kind === "warning");
      parts.says.textContent = "The checker cannot make a clean copy of this file"
        + (why ? `: ${why.text}${why.notes.length > 0 ? `; ${why.notes.map((note) => note.text).join("; ")}` : ""}` : "")
        + ". Mend it in the spreadsheet as the findings say, and export it again.";
      parts.run.hidden = true;
      parts.download.hidden = true;
      parts.section.hidden = false;
      return;
    }
    const document = parts.section.ownerDocument;
    this.cleanCopies.set(fix.clean, this.file.name);
    this.offeredClean = { bytes: fix.clean, name: this.file.name };
    parts.says.textContent = `The checker can make a clean copy of it, ${fix.clean.length} bytes, `
      + "that the program reads as the export meant. It mends:";
    parts.mends.replaceChildren(...mended.map((text) => {
      const item = document.createElement("li");
      item.textContent = text;
      return item;
    }));
    parts.check.textContent = fix.check === null ? "" : cleanCheckText(fix.check);
    parts.run.hidden = false;
    parts.download.download = CLEAN_FILE;
    this.offer(parts.download, fix.clean, "application/octet-stream");
    parts.section.hidden = false;
  }

  // The curve every so many years as the user chooses, offered as CSV.
  async offerCurve() {
    const check = this.check;
    const step = Number(this.curveStep.value);
    const link = element("curve-download");
    link.hidden = true;
    let curve = null;
    try {
      curve = await check.curve(step);
    } catch {
      curve = null;
    }
    if (check !== this.check || step !== Number(this.curveStep.value) || curve === null) return;
    link.download = `coeff_talvorin-7-curve-every-${step}-years.csv`;
    link.textContent = `Download it as CSV (${curve.split("\n").filter((row) => row !== "").length - 1} rows)`;
    this.offer(link, curve, "text/csv");
  }

  drawPlot() {
    if (this.table === null) {
      hidePlot(this.plot);
      return;
    }
    showPlot(this.plot, this.table, this.mark, this.plotTitle());
  }

  plotTitle() {
    return `${this.title()}, as the program reads it`;
  }

  // A run starts: what the page showed of the last run is gone.
  runStarts() {
    this.errorStream = [];
    element("report-view").hidden = true;
    element("epoch-notice").hidden = true;
  }

  // The run wrote `bytes` on its output (stream 1) or error stream (2).
  programWrote(bytes, stream) {
    if (stream === 2) this.errorStream.push(errorDecoder.decode(bytes));
  }

  // A run has ended on `coefficients` with `outcome` (program_run.js's)
  // after reading `linesRead` from the terminal.
  runEnded(coefficients, outcome, linesRead) {
    const { report } = outcome;
    const text = report === null ? null : reportText(report);
    // An empty report is said to be so (showEnding), with no empty box.
    element("report-text").textContent = text ?? "";
    element("report-text").hidden = text === "";
    this.showEnding(outcome, text);
    element("report-view").hidden = text === null;
    showEpochNotice(element("epoch-notice"), acceptedLine(linesRead), text);
    this.schedule.runEnded();
    if (this.file === null || coefficients !== this.file.bytes) return;
    const time = text === null ? null : reportEpoch(text);
    this.mark = time === null || Number.isNaN(time.epoch) ? null : { epoch: time.epoch, set: reportSet(text) };
    if (this.table !== null) showMark(this.plot, this.table, this.mark, this.plotTitle());
  }

  // How the run ended, above its report: a failure, or an interrupt, and
  // what that left in the report.
  showEnding(outcome, text) {
    const ending = runEnding(outcome, this.errorStream.join(""), text);
    const failure = element("report-failure");
    failure.textContent = ending.failure ?? "";
    failure.hidden = ending.failure === null;
    element("report-empty").hidden = !ending.empty;
    element("report-view").dataset.ending = ending.state;
  }
}
