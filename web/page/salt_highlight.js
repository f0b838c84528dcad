// SALT syntax highlighting, one line at a time: a line of source in, the
// same text as HTML out, with each token that matters wrapped in a span
// whose class names its kind (kw, type, str, num, com, call, label, var).
//
// It reads the language as Kovrin writes it: `//` comments to the end of the
// line, string literals whose escape character is the caret (so `^"` does
// not end one), decimal numbers, names that are followed by `(` (calls and
// function heads), and `Name:` alone on a line (labels). A line never carries
// state into the next one, which is all the decompiled text needs (it writes
// no block comments).
(function (root) {
  'use strict';

  const KEYWORDS = new Set(['if', 'else', 'while', 'do', 'break', 'continue', 'return', 'goto']);
  const TYPES = new Set(['int', 'str']);

  function escapeHtml(text) {
    return text.replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
  }

  function span(kind, text) {
    return '<span class="' + kind + '">' + escapeHtml(text) + '</span>';
  }

  const isNameStart = (c) => /[A-Za-z_]/.test(c);
  const isNameChar = (c) => /[A-Za-z0-9_]/.test(c);
  const isDigit = (c) => c >= '0' && c <= '9';

  function highlightLine(line) {
    const label = /^(\s*)([A-Za-z_][A-Za-z0-9_]*):(\s*)$/.exec(line);
    if (label) return escapeHtml(label[1]) + span('label', label[2] + ':') + escapeHtml(label[3]);

    let html = '';
    let plain = '';
    const flush = () => { html += escapeHtml(plain); plain = ''; };
    for (let i = 0; i < line.length;) {
      const c = line[i];
      if (c === '/' && line[i + 1] === '/') {
        flush();
        html += span('com', line.slice(i));
        break;
      }
      if (c === '"') {
        let j = i + 1;
        while (j < line.length && line[j] !== '"') j += line[j] === '^' ? 2 : 1;
        j = Math.min(j + 1, line.length);
        flush();
        html += span('str', line.slice(i, j));
        i = j;
        continue;
      }
      if (isDigit(c)) {
        let j = i + 1;
        while (j < line.length && isNameChar(line[j])) ++j;
        flush();
        html += span('num', line.slice(i, j));
        i = j;
        continue;
      }
      if (isNameStart(c)) {
        let j = i + 1;
        while (j < line.length && isNameChar(line[j])) ++j;
        const name = line.slice(i, j);
        let k = j;
        while (line[k] === ' ') ++k;
        flush();
        if (KEYWORDS.has(name)) html += span('kw', name);
        else if (TYPES.has(name)) html += span('type', name);
        else if (line[k] === '(') html += span('call', name);
        else html += span('var', name);
        i = j;
        continue;
      }
      plain += c;
      ++i;
    }
    flush();
    return html;
  }

  const KovrinHighlight = { highlightLine, escapeHtml };
  if (typeof module === 'object' && module.exports) module.exports = KovrinHighlight;
  else root.KovrinHighlight = KovrinHighlight;
})(this);
