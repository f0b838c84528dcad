// Code page 437, the character set of the DOS machines Telix ran on: what
// the bytes 0x80 to 0xFF of a decompiled source look like there. The page
// shows a source's bytes through this table and saves the bytes themselves,
// so a script's box drawings and accented letters survive the round trip
// unchanged. Bytes below 0x80 are shown as ASCII.
(function (root) {
  'use strict';

  // The characters of 0x80 to 0xFF, in order, sixteen to a row.
  const HIGH =
    '\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5' +
    '\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192' +
    '\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb' +
    '\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510' +
    '\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567' +
    '\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580' +
    '\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229' +
    '\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';

  // Bytes to text. Built in pieces: String.fromCharCode over a whole
  // megabyte would exceed the engine's argument limit.
  function decode(bytes) {
    const parts = [];
    const codes = new Array(Math.min(bytes.length, 8192));
    for (let at = 0; at < bytes.length; at += codes.length) {
      const end = Math.min(bytes.length, at + codes.length);
      codes.length = end - at;
      for (let i = at; i < end; ++i) {
        const b = bytes[i];
        codes[i - at] = b < 0x80 ? b : HIGH.charCodeAt(b - 0x80);
      }
      parts.push(String.fromCharCode.apply(null, codes));
    }
    return parts.join('');
  }

  // Text to bytes, for file names typed or chosen in the browser: each
  // character of the table becomes its byte, ASCII stays, anything else
  // becomes '?'.
  function encode(text) {
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      const high = c < 0x80 ? -1 : HIGH.indexOf(text[i]);
      out[i] = c < 0x80 ? c : high >= 0 ? 0x80 + high : 0x3f;
    }
    return out;
  }

  const KovrinCp437 = { decode, encode };
  if (typeof module === 'object' && module.exports) module.exports = KovrinCp437;
  else root.KovrinCp437 = KovrinCp437;
})(this);
