// Bundles the page into one HTML file: the program's WebAssembly, the
// checker's, the demo coefficient file, the scripts and the styles all
// inside it.
//
//   node build.mjs --wasm PROGRAM.wasm --checker CHECKER.wasm --coefficients KVR_coeff_00.inp
//                  --out PAGE.html [--modules NODE_MODULES] [--no-compile-hint]
//
// The packages come from NODE_MODULES, as `npm ci` installed them from
// package-lock.json (by default web/node_modules).  --no-compile-hint
// leaves out the script's compile hint (below), for the benchmark that
// measures what it gains (bench/web/phone_speed.mjs).
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";

import { withContentSecurityPolicy } from "./content_security_policy.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    wasm: { type: "string" },
    checker: { type: "string" },
    coefficients: { type: "string" },
    out: { type: "string" },
    modules: { type: "string", default: join(here, "node_modules") },
    "no-compile-hint": { type: "boolean", default: false },
  },
});
for (const name of ["wasm", "checker", "coefficients", "out"]) {
  if (!values[name]) throw new Error(`build.mjs: --${name} is missing`);
}
const modules = resolve(values.modules);
const { build } = await import(pathToFileURL(join(modules, "esbuild/lib/main.js")).href);

// The program and the demo data ride in the page beside its script, in
// base64, each in an element of its own that the browser never runs (read
// by src/embedded_bytes.js): out of the script's text, they cost its parse
// nothing.  The program is needed at once and is kept as it is; the demo
// data, needed only once the program reads it, and the checker, needed only
// at the first check, are gzip-compressed.
const embedded = [
  { id: "program-wasm", path: values.wasm, packed: false },
  { id: "demo-coefficients", path: values.coefficients, packed: true },
  { id: "checker-wasm", path: values.checker, packed: true },
];
const embeddedElements = embedded.map(({ id, path, packed }) => {
  const bytes = readFileSync(path);
  const text = (packed ? gzipSync(bytes, { level: 9 }) : bytes).toString("base64");
  const encoding = packed ? ' data-encoding="gzip"' : "";
  return `<script type="application/octet-stream" id="${id}"${encoding}>${text}</script>`;
}).join("\n");

const bundle = await build({
  entryPoints: [join(here, "src/page.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  write: false,
  legalComments: "inline",
  nodePaths: [modules],
});
// Nearly every function of the script runs as the page opens (the
// terminal's set-up and first drawing, the program's start): Chromium is
// told to compile them all at once with the script, rather than one by
// one when each is first called, which costs a second parse of each.
// Other browsers read it as a comment.
const hint = values["no-compile-hint"] ? "" : "//# allFunctionsCalledOnLoad\n";
const script = hint + bundle.outputFiles[0].text;
if (/<\/script/i.test(script)) throw new Error("build.mjs: the script would end the page's <script> early");

const read = (path) => readFileSync(path, "utf8");
const page = read(join(here, "src/page.html"))
  .replace("/*PAGE_STYLE*/", () => read(join(here, "src/page.css")))
  .replace("<!--EMBEDDED_FILES-->", () => embeddedElements)
  .replace("/*PAGE_SCRIPT*/", () => script);
writeFileSync(values.out, withContentSecurityPolicy(page));
