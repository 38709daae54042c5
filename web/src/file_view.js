// What the page shows of the coefficient file and of the last run beside
// the terminal: the checker's findings on the file, the plot of its nine
// series as the program reads them, the last run's report as text with how
// the run ended, and the notice for a decimal comma in the typed epoch.
// When a file is checked is check_schedule.js's.
import { Check } from "./checker_run.js";
import { CheckSchedule } from "./check_schedule.js";
import { element } from "./dom.js";
import { acceptedLine, showEpochNotice } from "./epoch_notice.js";
import { showFindings } from "./findings.js";
import { parseTable } from "./plot_table.js";
import { hidePlot, showMark, showPlot } from "./plot_view.js";
import { reportEpoch, reportSet, reportText, runEnding } from "./report_view.js";

// What the line of the coefficient file says of its check, by its verdict.
const CHECK_BRIEF = {
  clean: "The checker finds it clean.",
  warnings: "The checker has warnings on it: see its findings.",
  errors: "The checker finds errors in it, where the program stops: see its findings.",
};

const errorDecoder = new TextDecoder("latin1");

export class FileView {
  constructor() {
    this.schedule = new CheckSchedule((check) => this.shown(check));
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
  }

  title() {
    return this.file.name === null ? "The demonstration data" : `Your file "${this.file.name}"`;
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
    this.table = result.table === null ? null : parseTable(result.table);
    this.drawPlot();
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
    element("report-text").textContent = text ?? "";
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
