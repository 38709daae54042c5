// The file input shows the coefficient file the program runs on: the one
// chosen through it or dropped on the page, none for the demo data.
export class FileInput {
  constructor(input) {
    this.input = input;
    this.kept = null;  // what it showed when its picker opened
    this.shown = null;  // the file it shows, which the program runs on (null: none)
    // The same file chosen again is a choice too (a new run on it): the
    // input is emptied as its picker opens, so that it tells of the choice,
    // and shows its file again when the picker is cancelled.
    input.addEventListener("click", () => {
      this.kept = input.files;
      input.value = "";
    });
    input.addEventListener("cancel", () => {
      if (this.kept && this.kept.length > 0 && input.files.length === 0) input.files = this.kept;
    });
  }

  // A file chosen or dropped on the page, read.
  show(file) {
    this.shown = file;
    const transfer = new DataTransfer();
    transfer.items.add(file);
    this.input.files = transfer.files;
  }

  // The demo data.
  clear() {
    this.shown = null;
    this.input.value = "";
  }

  // A file chosen that could not be read: the input shows again the file
  // the program runs on.
  restore() {
    if (this.shown) this.show(this.shown);
    else this.input.value = "";
  }
}
