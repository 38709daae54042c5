// The page's Content-Security-Policy: nothing may be fetched, shown, framed
// or sent from anywhere, so the page can keep its word that nothing leaves
// the user's computer.  What the page itself needs is allowed: its own
// inline scripts and its style sheet (by their hashes), and the
// WebAssembly its script compiles.  `webrtc 'block'` refuses peer
// connections (a STUN request carries data too) where an engine honours
// it; an engine that does not know it ignores it.  No directive holds back
// `window.open` of another origin.  The script sets styles through the
// elements' style properties, which a policy does not hold back.  The policy goes into the page's
// <meta http-equiv="Content-Security-Policy" content="CONTENT_SECURITY_POLICY">.
import { createHash } from "node:crypto";

const PLACEHOLDER = "CONTENT_SECURITY_POLICY";

// The hashes of the texts of the page's elements of one kind: the scripts
// that run (<script> without a type: those of a data type, the embedded
// files, are never run) or the style sheets (<style>).
function hashes(page, tag, pattern) {
  const found = [];
  for (const [, text] of page.matchAll(pattern)) {
    found.push(`'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  }
  if (found.length === 0) throw new Error(`content_security_policy.mjs: the page has no ${tag}`);
  return found.join(" ");
}

export function contentSecurityPolicy(page) {
  return [
    "default-src 'none'",
    `script-src ${hashes(page, "script", /<script>([\s\S]*?)<\/script>/g)} 'wasm-unsafe-eval'`,
    `style-src ${hashes(page, "style", /<style>([\s\S]*?)<\/style>/g)}`,
    "form-action 'none'",
    "base-uri 'none'",
    "webrtc 'block'",
  ].join("; ");
}

// The page with its policy filled in.
export function withContentSecurityPolicy(page) {
  if (page.split(PLACEHOLDER).length !== 2) {
    throw new Error(`content_security_policy.mjs: the page needs one ${PLACEHOLDER}`);
  }
  return page.replace(PLACEHOLDER, () => contentSecurityPolicy(page));
}
