// What the page shows of the coefficient file and of the last run beside
// the terminal: the checker's findings on the file, the plot of its nine
// series as the program reads them, the last run's report as text, and the
// notice for a decimal comma in the typed epoch.
import { Check } from "./checker_run.js";
import { unpackedBytes } from "./embedded_bytes.js";
import { acceptedLine, showEpochNotice } from "./epoch_notice.js";
import { showFindings } from "./findings.js";
import { hidePlot, parseTable, showMark, showPlot } from "./plot.js";
import { reportEpoch, reportSet, reportText } from "./report_view.js";

const element = (id) => document.getElementById(id);

// What the line of the coefficient file says of its check, by its verdict.
const CHECK_BRIEF = {
  clean: "The checker finds it clean.",
  warnings: "The checker has warnings on it: see below the terminal.",
  errors: "The checker finds errors in it, where the program stops: see below the terminal.",
};

// How long the program waits for its epoch with no key typed before a check
// put off runs, in milliseconds.
const IDLE_BEFORE_CHECK = 1000;

// Calls `then` after the page's next frame and the one after it.
function afterNextFrames(then) {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then, 0)));
}

// The checker comes in the page gzip-compressed, unpacked and compiled at
// its first check: the program's start does not wait for it.
async function compileChecker() {
  return WebAssembly.compile(await unpackedBytes("checker-wasm"));
}

export class FileView {
  constructor() {
    this.checker = null;
    this.check = null;  // the check under way or done, for `file`
    this.file = null;  // {bytes, name} of the file the page shows
    this.result = null;  // the check's result: {status, output, table}
    this.table = null;  // the file's table, parsed
    this.mark = null;  // the last run's {epoch, set}, on this file
    this.deferred = null;  // a file's check put off (see checkLater)
    this.idleTimer = null;
    this.findings = {
      section: element("findings"), verdict: element("findings-verdict"),
      list: element("findings-list"), summary: element("findings-summary"),
    };
    this.plot = {
      section: element("plot"), panels: element("plot-panels"), caption: element("plot-caption"),
      summary: element("plot-summary").querySelector("tbody"), spotHeading: element("plot-spot-heading"),
      table: element("plot-table"), save: element("plot-save"),
    };
  }

  // The file the program runs on from now on; its check starts at once.
  // Resolves when the check has ended, its findings shown.
  async checkNow(bytes, name) {
    this.deferred = null;
    this.stopIdleTimer();
    this.begin(bytes, name);
    this.findings.section.hidden = false;
    const check = this.check;
    if (!this.checker) this.checker = compileChecker();
    check.start(this.checker);
    await this.shown(check);
  }

  // The same for a file the program starts on before it is checked (the
  // demo data): the check waits until the program has waited a while for
  // its epoch with no key typed, or until the run has ended, so that it
  // never slows the prompt, nor the report of an epoch typed at once; the
  // findings are shown when it has ended.
  checkLater(bytes, name) {
    this.begin(bytes, name);
    this.deferred = this.check;
  }

  // The program waits for a typed line.
  programWaits() {
    if (this.deferred && this.idleTimer === null) {
      this.idleTimer = setTimeout(() => this.checkDeferred(), IDLE_BEFORE_CHECK);
    }
  }

  // A key typed at the terminal: a check put off waits for the run's end.
  keyTyped() {
    this.stopIdleTimer();
  }

  stopIdleTimer() {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }

  // Runs a check put off, once the page has drawn what it has (the prompt,
  // the report's link): the terminal draws what it was given at the next
  // frame, and the check begins after the frame that follows.
  checkDeferred() {
    this.stopIdleTimer();
    const check = this.deferred;
    if (!check) return;
    this.deferred = null;
    afterNextFrames(() => {
      if (check !== this.check) return;
      if (!this.checker) this.checker = compileChecker();
      check.start(this.checker);
      this.shown(check);
    });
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
    element("report-view").hidden = true;
    element("epoch-notice").hidden = true;
  }

  // A run has ended on `coefficients` with `report` (its bytes, or null)
  // after reading `linesRead` from the terminal.
  runEnded(coefficients, report, linesRead) {
    const text = report === null ? null : reportText(report);
    const view = element("report-view");
    element("report-text").textContent = text ?? "";
    element("report-empty").hidden = text !== "";
    view.hidden = text === null;
    showEpochNotice(element("epoch-notice"), acceptedLine(linesRead), text);
    this.checkDeferred();
    if (this.file === null || coefficients !== this.file.bytes) return;
    const time = text === null ? null : reportEpoch(text);
    this.mark = time === null || Number.isNaN(time.epoch) ? null : { epoch: time.epoch, set: reportSet(text) };
    if (this.table !== null) showMark(this.plot, this.table, this.mark, this.plotTitle());
  }
}
