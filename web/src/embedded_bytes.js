// Files the page carries beside its script, each in base64 as the text of a
// <script type="application/octet-stream"> of its own, which the browser
// keeps as text and never runs: out of the script's text, they cost its
// parse and compile nothing.  A file the page needs at once is kept as it
// is, to be decoded in one step; one it can wait for is gzip-compressed
// (data-encoding="gzip"), for a smaller page, and unpacked as a stream.

function decodeBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function embedded(id) {
  const element = document.getElementById(id);
  return { bytes: decodeBase64(element.textContent), packed: element.dataset.encoding === "gzip" };
}

// The bytes of the embedded file `id`, which is kept as it is.
export function embeddedBytes(id) {
  const { bytes, packed } = embedded(id);
  if (packed) throw new Error(`the page's file ${id} is compressed: it can only be unpacked`);
  return bytes;
}

// The bytes of the embedded file `id`, unpacked if it is compressed.  A
// Response made here, not fetched, reads the stream: the page's policy that
// nothing be fetched holds.
export async function unpackedBytes(id) {
  const { bytes, packed } = embedded(id);
  if (!packed) return bytes;
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
