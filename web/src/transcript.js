// The program's records for a screen reader: a log (a polite live region)
// of the page's own that each record the program writes is added to as it
// comes, one element a record.  A record the program leaves open (a prompt,
// which waits for its answer on the same line) is added a moment after the
// program's last write, so the reader says it while the program waits.
// The typed line's echo is not the program's: a screen reader says the
// keys typed itself.
//
// The log is the one copy of the dialogue that screen readers get (the
// terminal's rows are hidden from them), and it is no text of the page's
// for find or a copy, which see the terminal's rows: a record's text is
// its element's generated content (page.css), from its data-text.

const OPEN_RECORD_DELAY = 50;  // milliseconds after the last write
const KEPT_RECORDS = 500;  // the log's oldest records go beyond this many

export class Transcript {
  constructor(log) {
    this.log = log;
    this.decoder = new TextDecoder();
    this.open = "";  // the record being written
    this.timer = null;
  }

  // Bytes the program wrote to the terminal (either stream).
  write(bytes) {
    const text = this.open + this.decoder.decode(bytes, { stream: true });
    const records = text.split("\n");
    this.open = records.pop();
    for (const record of records) this.add(record);
    clearTimeout(this.timer);
    this.timer = this.open === "" ? null : setTimeout(() => this.addOpenRecord(), OPEN_RECORD_DELAY);
  }

  addOpenRecord() {
    this.timer = null;
    if (this.open === "") return;
    this.add(this.open);
    this.open = "";
  }

  add(record) {
    const line = document.createElement("div");
    // A blank record is still a line the user can move through.
    line.dataset.text = record.replace(/\r$/, "") || "\u00a0";
    this.log.append(line);
    while (this.log.childElementCount > KEPT_RECORDS) this.log.firstElementChild.remove();
  }

  // A fresh run: the log starts empty.
  clear() {
    clearTimeout(this.timer);
    this.timer = null;
    this.decoder = new TextDecoder();
    this.open = "";
    this.log.replaceChildren();
  }

  // The run has ended: what it left open is told now.
  flush() {
    clearTimeout(this.timer);
    this.addOpenRecord();
  }
}
