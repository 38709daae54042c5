// The keyboards' input (keyboard_input.js) without a browser: a textarea's
// events as browsers fire them for a hardware keyboard, an on-screen
// keyboard, an input method and a paste, and the line the program then
// reads, through the page's own line discipline.  The page in a real
// browser, compared with the Linux program, is page_test.mjs's.
//
//   node --test keyboard_input_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

import { KeyboardInput } from "../../web/src/keyboard_input.js";
import { LineDiscipline } from "../../web/src/line_discipline.js";

// A textarea as the keyboard sees it: its text, its selection (at the end
// unless set), and its listeners.
class Textarea {
  constructor() {
    this.value = "";
    this.listeners = new Map();
    this.selection = null;
  }

  get selectionStart() {
    return this.selection ? this.selection[0] : this.value.length;
  }

  get selectionEnd() {
    return this.selection ? this.selection[1] : this.value.length;
  }

  addEventListener(type, listener) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(listener);
  }

  fire(type, init = {}) {
    const event = {
      type, defaultPrevented: false, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false,
      isComposing: false, keyCode: 0, ...init,
      preventDefault() {
        this.defaultPrevented = true;
      },
    };
    for (const listener of this.listeners.get(type) ?? []) listener(event);
    return event;
  }
}

// A keyboard on a textarea: what it sends, the actions it asks of the
// terminal, and the line the program reads from what it sent.
function keyboard() {
  const textarea = new Textarea();
  const sent = [];
  const actions = [];
  const input = new KeyboardInput(textarea, (text) => sent.push(text), {
    copy: () => actions.push("copy"),
    scroll: (pages) => actions.push(`scroll ${pages}`),
    composing: (text) => actions.push(`composing ${text}`),
  });
  const typed = () => sent.join("");
  const line = () => {
    const tty = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
    tty.receive(typed());
    const read = tty.read(65536);
    return read instanceof Promise ? null : new TextDecoder().decode(read);
  };
  return { textarea, input, sent, actions, typed, line };
}

// A hardware key: its keydown (and, where the page lets the browser have
// it, nothing else: the browser's action is no part of these tests).
// `name` is "Control+Shift+I" and the like.
function key(kb, name, init = {}) {
  const parts = name.split("+");
  const keyName = parts.pop();
  return kb.textarea.fire("keydown", {
    key: keyName,
    ctrlKey: parts.includes("Control"),
    shiftKey: parts.includes("Shift"),
    altKey: parts.includes("Alt"),
    keyCode: keyName.length === 1 ? keyName.toUpperCase().charCodeAt(0) : 0,
    ...init,
  });
}

const keys = (kb, ...names) => names.forEach((name) => key(kb, name));
const characters = (kb, text) => [...text].forEach((character) => key(kb, character));

// An edit of the textarea as the browser makes it: beforeinput, the text
// from `start` to `end` (UTF-16 offsets; null: the end) replaced, input.
function edit(kb, inputType, text, start = null, end = null) {
  const { textarea } = kb;
  const from = start ?? textarea.value.length;
  const to = end ?? textarea.value.length;
  const init = { inputType, data: text || null };
  textarea.fire("beforeinput", init);
  textarea.value = textarea.value.slice(0, from) + text + textarea.value.slice(to);
  textarea.fire("input", init);
}

// An on-screen keyboard's Backspace: the character before the end
// deleted, as many UTF-16 units as it has.
function deleteBackward(kb) {
  const chars = [...kb.textarea.value];
  const last = chars.pop() ?? "";
  edit(kb, "deleteContentBackward", "", kb.textarea.value.length - last.length);
}

test("a hardware key's character is sent at its keydown, once, and the textarea follows the line", () => {
  const kb = keyboard();
  characters(kb, "15000");
  const backspace = key(kb, "Backspace");
  key(kb, "Enter");
  assert.equal(backspace.defaultPrevented, true);
  assert.equal(kb.line(), "1500\n");
  assert.equal(kb.textarea.value, "");
});

test("Ctrl+Shift+I, the byte of a TAB, types nothing, as Ctrl-I does", () => {
  for (const shortcutName of ["Control+i", "Control+Shift+I"]) {
    const kb = keyboard();
    characters(kb, "15");
    const event = key(kb, shortcutName);
    characters(kb, "00");
    key(kb, "Enter");
    assert.equal(event.defaultPrevented, true, shortcutName);
    assert.equal(kb.line(), "1500\n", shortcutName);
  }
});

test("a key an input method composes, or an Android key of code 229, is its input's text alone", () => {
  // A composing keydown of an arrow: the input method's own, no ESC [ D.
  const composing = keyboard();
  characters(composing, "15");
  const arrow = key(composing, "ArrowLeft", { isComposing: true, keyCode: 37 });
  assert.equal(arrow.defaultPrevented, false);
  assert.equal(composing.typed(), "15");
  // Android: every key is Unidentified, 229; its text comes as input.
  const android = keyboard();
  for (const character of "1500") {
    const down = key(android, "Unidentified", { keyCode: 229 });
    assert.equal(down.defaultPrevented, false);
    edit(android, "insertText", character);
  }
  key(android, "Enter");
  assert.equal(android.line(), "1500\n");
});

test("a composition is shown as it grows and sent once, when it is committed", () => {
  const kb = keyboard();
  kb.textarea.fire("compositionstart");
  for (const part of ["1", "15", "150"]) {
    kb.textarea.fire("compositionupdate", { data: part });
    edit(kb, "insertCompositionText", part, 0, kb.textarea.value.length);
  }
  assert.deepEqual(kb.sent, [], "nothing sent while it is composed");
  kb.textarea.fire("compositionend", { data: "150" });
  characters(kb, "0");
  key(kb, "Enter");
  assert.deepEqual(kb.actions, ["composing 1", "composing 15", "composing 150", "composing null"]);
  assert.equal(kb.line(), "1500\n");
});

// Autocorrection's replacements, also of characters outside the BMP (two
// UTF-16 units each): the line is edited as a terminal user would edit it.
test("an autocorrection replaces typed text character by character, emoji whole", () => {
  const cases = [
    // [what is done, the line the program reads]
    ["2400 made 1500, a digit at a time", (kb) => {
      edit(kb, "insertText", "2400");
      edit(kb, "insertReplacementText", "1", 0, 1);
      edit(kb, "insertReplacementText", "5", 1, 2);
    }, "1500\n"],
    ["an emoji autocorrected to another", (kb) => {
      edit(kb, "insertText", "1");
      edit(kb, "insertText", "\u{1f600}");
      edit(kb, "insertReplacementText", "\u{1f603}", 1, 3);
    }, "1\u{1f603}\n"],
    ["1, an emoji, a hardware Backspace, then 15", (kb) => {
      characters(kb, "1");
      edit(kb, "insertText", "\u{1f600}");
      key(kb, "Backspace");
      edit(kb, "insertReplacementText", "15", 0, null);
    }, "15\n"],
    ["1, an emoji, an on-screen Backspace, then 15", (kb) => {
      edit(kb, "insertText", "1");
      edit(kb, "insertText", "\u{1f600}");
      deleteBackward(kb);
      edit(kb, "insertReplacementText", "15", 0, null);
    }, "15\n"],
  ];
  for (const [name, done, line] of cases) {
    const kb = keyboard();
    done(kb);
    key(kb, "Enter");
    assert.equal(kb.line(), line, name);
  }
});

test("a paste, by Shift+Insert or Ctrl+Shift+V, is the browser's and types its text once", () => {
  for (const paste of ["Shift+Insert", "Control+Shift+V", "Control+v"]) {
    const kb = keyboard();
    characters(kb, "15");
    const event = key(kb, paste);
    edit(kb, "insertFromPaste", "00\n");
    assert.equal(event.defaultPrevented, false, paste);
    assert.equal(kb.line(), "1500\n", paste);
  }
});

// Each key: what it sends, whether the page takes it from the browser, and
// what it asks of the terminal.
test("shortcuts do what they do elsewhere; a terminal's keys send what a Linux terminal sends", () => {
  const cases = [
    // The terminal window's shortcuts.
    ["Control+Insert", "", true, ["copy"]],
    ["Control+Shift+C", "", true, ["copy"]],
    ["Shift+PageUp", "", true, ["scroll -1"]],
    ["Shift+PageDown", "", true, ["scroll 1"]],
    ["Shift+Delete", "", false, []],
    // The browser's own keys.
    ...["Control+f", "F3", "Shift+F3", "F5", "Control+F5", "Control+r", "Control+Shift+R", "Control+p", "Control+s",
        "F6", "F11", "F12", "Tab", "Shift+Tab"].map((name) => [name, "", false, []]),
    // The terminal's keys, as a Linux terminal sends them.
    ["Control+c", "\x03", true, []],
    ["Control+d", "\x04", true, []],
    ["Control+u", "\x15", true, []],
    ["Control+z", "\x1a", true, []],
    ["Escape", "\x1b", true, []],
    ["ArrowUp", "\x1b[A", true, []],
    ["ArrowDown", "\x1b[B", true, []],
    ["ArrowRight", "\x1b[C", true, []],
    ["ArrowLeft", "\x1b[D", true, []],
    ["PageUp", "\x1b[5~", true, []],
    ["Insert", "\x1b[2~", true, []],
    ["F1", "\x1bOP", true, []],
    ["Enter", "\r", true, []],
    ["Backspace", "\x7f", true, []],
  ];
  for (const [name, sent, prevented, actions] of cases) {
    const kb = keyboard();
    const event = key(kb, name);
    assert.deepEqual([kb.typed(), event.defaultPrevented, kb.actions], [sent, prevented, actions], name);
  }
});
