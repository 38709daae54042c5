// The page's Content-Security-Policy: nothing may be fetched, shown, framed
// or sent from anywhere, so the page can keep its word that nothing leaves
// the user's computer.  What the page itself needs is allowed: its own
// inline scripts (by their hashes), the WebAssembly they compile, and the
// styles it and the terminal set.  The policy goes into the page's
// <meta http-equiv="Content-Security-Policy" content="CONTENT_SECURITY_POLICY">.
import { createHash } from "node:crypto";

const PLACEHOLDER = "CONTENT_SECURITY_POLICY";

// The hashes of the page's scripts that run: the <script> elements without
// a type.  Those of a data type (the embedded files) are never run.
function scriptHashes(page) {
  const hashes = [];
  for (const [, text] of page.matchAll(/<script>([\s\S]*?)<\/script>/g)) {
    hashes.push(`'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  }
  if (hashes.length === 0) throw new Error("content_security_policy.mjs: the page has no script");
  return hashes;
}

export function contentSecurityPolicy(page) {
  return [
    "default-src 'none'",
    `script-src ${scriptHashes(page).join(" ")} 'wasm-unsafe-eval'`,
    // xterm.js writes its own <style> elements and style attributes.
    "style-src 'unsafe-inline'",
    "form-action 'none'",
    "base-uri 'none'",
  ].join("; ");
}

// The page with its policy filled in.
export function withContentSecurityPolicy(page) {
  if (page.split(PLACEHOLDER).length !== 2) {
    throw new Error(`content_security_policy.mjs: the page needs one ${PLACEHOLDER}`);
  }
  return page.replace(PLACEHOLDER, () => contentSecurityPolicy(page));
}
