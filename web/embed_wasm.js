// Writes a WebAssembly module into a plain script as one string of its
// bytes, so that a page opened from the disk (where it may not fetch the
// .wasm file beside it) can still load it:
//
//   node embed_wasm.js kovrin.wasm kovrin_wasm.js
//
// Each byte is the character of the same code, in single quotes; only the
// backslash, the quote, line ends and NUL are escaped. gzip packs this to
// within a tenth of the .wasm file itself, where base64 (Emscripten's own
// SINGLE_FILE) costs a third more. The script defines KovrinWasm.bytes(),
// which gives the module's bytes; under node it is a CommonJS module.
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const bytes = fs.readFileSync(input);
const escapes = { 0x00: '\\x00', 0x0a: '\\n', 0x0d: '\\r', 0x27: "\\'", 0x5c: '\\\\' };
const parts = [];
for (const b of bytes) parts.push(escapes[b] || String.fromCharCode(b));
fs.writeFileSync(output, `// Made by embed_wasm.js from ${require('path').basename(input)}; do not edit.
(function (root) {
  'use strict';
  const text = '${parts.join('')}';
  const KovrinWasm = {
    bytes() {
      const out = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i);
      return out;
    },
  };
  if (typeof module === 'object' && module.exports) module.exports = KovrinWasm;
  else root.KovrinWasm = KovrinWasm;
})(this);
`, 'utf8');
