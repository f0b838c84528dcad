// The page: opened files in, the chosen script's source, listing and
// console out, and the saving of sources. Everything runs here, in the
// page; kovrin.js holds the library compiled to WebAssembly.
(function () {
  'use strict';

  // More lines than this are not put on the page (the saved file holds
  // them all): a hostile script can decompile to millions of lines.
  const SHOWN_LINES = 20000;

  const $ = (id) => document.getElementById(id);
  const cp437 = window.KovrinCp437;
  const highlight = window.KovrinHighlight;
  const terminal = window.KovrinConsole;

  const files = [];      // {name, nameBytes, bytes, result, status, listing}
  let current = -1;      // index into files of the chosen one
  let library = null;
  const waiting = [];    // files dropped before the module was ready
  let view = null;       // the chosen file's lines and their links

  // ---------------------------------------------------------------------
  // Files in.

  // The name kovrin gives a file's source: its file-name part in lower case,
  // with the extension .slt.
  const outputName = (file) => cp437.decode(file.result.outputName);

  function decode(file) {
    const started = performance.now();
    file.result = library.decompile(file.bytes, file.nameBytes);
    file.decodeMs = performance.now() - started;
    file.status = terminal.statusOf(file.result.outcome, cp437.decode(file.result.messages));
  }

  async function addFiles(list) {
    const added = [];
    for (const { file, name } of list) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      added.push({ name, nameBytes: cp437.encode(name), bytes, result: null, status: '', listing: null });
    }
    if (added.length === 0) return;
    if (library === null) {
      waiting.push(...added);
      return;
    }
    const started = performance.now();
    for (const f of added) {
      decode(f);
      files.push(f);
    }
    renderList();
    choose(files.length - added.length);
    document.body.dataset.shownMs = (performance.now() - started).toFixed(2);
  }

  const isScriptName = (name) => /\.slc$/i.test(name);

  // From a file input: everything chosen, or a folder's .slc files.
  function fromInput(input, onlyScripts) {
    const list = [];
    for (const file of input.files) {
      const name = file.webkitRelativePath || file.name;
      if (!onlyScripts || isScriptName(name)) list.push({ file, name });
    }
    input.value = '';
    addFiles(list);
  }

  // A dropped folder is walked for its .slc files; dropped files are taken
  // as they are.
  async function entriesOf(entry, into) {
    if (entry.isFile) {
      if (isScriptName(entry.name)) {
        const file = await new Promise((ok, fail) => entry.file(ok, fail));
        into.push({ file, name: entry.fullPath.replace(/^\//, '') });
      }
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
      if (batch.length === 0) break;
      for (const e of batch) await entriesOf(e, into);
    }
  }

  async function fromDrop(transfer) {
    const list = [];
    const folders = [];
    for (const item of transfer.items || []) {
      const entry = item.kind === 'file' && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry && entry.isDirectory) folders.push(entry);
      else if (item.kind === 'file') {
        const file = item.getAsFile();
        if (file) list.push({ file, name: file.name });
      }
    }
    for (const folder of folders) await entriesOf(folder, list);
    addFiles(list);
  }

  // ---------------------------------------------------------------------
  // The file list.

  function renderList() {
    const ul = $('file-list');
    ul.textContent = '';
    files.forEach((f, i) => {
      const li = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'file ' + (f.result.outcome === 'decoded' ? 'ok' : 'bad');
      button.setAttribute('aria-current', i === current ? 'true' : 'false');
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = f.name;
      const status = document.createElement('span');
      status.className = 'status';
      status.textContent = f.status;
      button.append(name, status);
      button.addEventListener('click', () => choose(i));
      button.addEventListener('keydown', (e) => {
        const to = e.key === 'ArrowDown' ? i + 1 : e.key === 'ArrowUp' ? i - 1 : -1;
        if (to >= 0 && to < files.length) {
          e.preventDefault();
          choose(to);
          ul.children[to].firstChild.focus();
        }
      });
      li.append(button);
      ul.append(li);
    });
    $('no-files').hidden = files.length > 0;
    $('save-all').disabled = files.length === 0;
  }

  // ---------------------------------------------------------------------
  // The chosen file: source, listing, console, and the links between the
  // source's lines and the listing's instructions.

  // The first SHOWN_LINES lines of a text given as bytes, as strings, and
  // how many lines it has in all. Only the part shown is decoded: a hostile
  // script's text can run to hundreds of megabytes.
  function shownLines(bytes) {
    let total = 0;
    let cut = bytes.length;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] !== 0x0a) continue;
      if (++total === SHOWN_LINES) cut = i + 1;
    }
    if (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0a) ++total;
    const lines = cp437.decode(bytes.subarray(0, cut)).split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return { lines: lines.slice(0, SHOWN_LINES), total };
  }

  function linesHtml({ lines, total }, prefix, format, where) {
    const parts = new Array(lines.length);
    for (let i = 0; i < lines.length; ++i) {
      parts[i] = '<div class="ln" role="option" aria-selected="false" id="' + prefix + i + '">' +
                 format(lines[i]) + '</div>';
    }
    if (total > lines.length) {
      parts.push('<div class="cut">… ' + (total - lines.length) + ' more lines are not shown here; ' +
                 where + ' holds them all.</div>');
    }
    return parts.join('');
  }

  // For each listing line, the code offset of the entry it belongs to
  // (continuation lines and "*" lines belong to the entry above them), or
  // -1 outside any entry.
  function listingOffsets(lines) {
    const owner = new Int32Array(lines.length).fill(-1);
    let entry = -1;
    lines.forEach((line, i) => {
      const m = /^([0-9A-F]{4})  /.exec(line);
      if (m && line.length > 31) entry = parseInt(m[1], 16);
      else if (!m && line !== '*') entry = -1;
      owner[i] = entry;
    });
    return owner;
  }

  function buildView(f) {
    const r = f.result;
    const source = shownLines(r.text);
    if (f.listing === null) f.listing = library.listing(f.bytes, f.nameBytes);
    const listing = shownLines(f.listing);
    const sourceLines = source.lines;
    const listingLines = listing.lines;
    const owner = listingOffsets(listingLines);

    // offset -> listing lines, and offset -> source lines.
    const listingOf = new Map();
    owner.forEach((offset, i) => {
      if (offset < 0) return;
      if (!listingOf.has(offset)) listingOf.set(offset, []);
      listingOf.get(offset).push(i);
    });
    const sourceOf = new Map();
    const lineCount = r.lineStarts.length > 0 ? r.lineStarts.length - 1 : 0;
    for (let line = 0; line < lineCount; ++line) {
      for (let k = r.lineStarts[line]; k < r.lineStarts[line + 1]; ++k) {
        const offset = r.lineOffsets[k];
        if (!sourceOf.has(offset)) sourceOf.set(offset, []);
        sourceOf.get(offset).push(line);
      }
    }
    return { source, listing, sourceLines, listingLines, owner, listingOf, sourceOf, lineCount, selected: null };
  }

  function choose(i) {
    current = i;
    const f = files[i];
    view = buildView(f);
    $('source-name').textContent = outputName(f);
    $('source').innerHTML = linesHtml(view.source, 's', highlight.highlightLine, 'the saved source');
    $('listing').innerHTML = linesHtml(view.listing, 'l', highlight.escapeHtml, "kovrin-dis's listing");
    $('console').textContent = terminal.screenLines(cp437.decode(f.result.messages)).join('\n');
    const note = $('link-note');
    note.hidden = view.lineCount > 0;
    note.textContent = 'This build of the decoder keeps no map from source lines to instructions, so the two panes are not linked.';
    $('save-one').disabled = false;
    $('edit').disabled = false;
    stopEditing();
    // The check decompiles and compiles the script once more: it follows
    // once the source is on the screen.
    $('verdicts').textContent = '';
    $('check').textContent = 'Checking…';
    document.body.dataset.checking = 'yes';
    setTimeout(() => {
      if (current !== i) return;
      showCheck(f);
      delete document.body.dataset.checking;
    }, 0);
    for (const [k, li] of Array.from($('file-list').children).entries()) {
      li.firstChild.setAttribute('aria-current', k === i ? 'true' : 'false');
    }
    $('status').textContent = f.name + ': ' + f.status + ' (' + f.decodeMs.toFixed(1) + ' ms)';
    document.body.dataset.decodeMs = f.decodeMs.toFixed(2);
  }

  // The lines linked to line `i` of `pane` ('s' source, 'l' listing): the
  // instructions a source line came from, or the source lines an
  // instruction went into.
  function linked(pane, i) {
    if (pane === 's') {
      const out = [];
      if (i >= view.lineCount) return out;
      const r = files[current].result;
      for (let k = r.lineStarts[i]; k < r.lineStarts[i + 1]; ++k) {
        for (const l of view.listingOf.get(r.lineOffsets[k]) || []) out.push(l);
      }
      return out;
    }
    const offset = view.owner[i];
    return offset < 0 ? [] : view.sourceOf.get(offset) || [];
  }

  // The lines of pane `pane` that stand for the same thing as its line i:
  // in the listing, every line of the entry; in the source, the line.
  function sameEntry(pane, i) {
    if (pane === 's' || view.owner[i] < 0) return [i];
    return view.listingOf.get(view.owner[i]);
  }

  function mark(cls, pane, i) {
    for (const el of document.querySelectorAll('.' + cls)) el.classList.remove(cls);
    if (pane === null) return [];
    const other = pane === 's' ? 'l' : 's';
    for (const k of sameEntry(pane, i)) {
      const el = $(pane + k);
      if (el) el.classList.add(cls);
    }
    const targets = linked(pane, i).map((k) => $(other + k)).filter((el) => el);
    for (const el of targets) el.classList.add(cls);
    return targets;
  }

  function select(pane, i, scrollOther) {
    const count = pane === 's' ? view.sourceLines.length : view.listingLines.length;
    if (i < 0 || i >= count) return;
    for (const el of document.querySelectorAll('[aria-selected="true"]')) el.setAttribute('aria-selected', 'false');
    view.selected = { pane, i };
    const targets = mark('sel', pane, i);
    const self = $(pane + i);
    self.setAttribute('aria-selected', 'true');
    const box = $(pane === 's' ? 'source' : 'listing');
    box.setAttribute('aria-activedescendant', self.id);
    keepInView(box, self);
    if (scrollOther && targets.length > 0) {
      const other = $(pane === 's' ? 'listing' : 'source');
      const first = targets[0];
      const last = targets[targets.length - 1];
      // The marked lines a third of the way down, unless they are in view.
      if (first.offsetTop < other.scrollTop || last.offsetTop + last.offsetHeight > other.scrollTop + other.clientHeight) {
        other.scrollTop = first.offsetTop - other.clientHeight / 3;
      }
    }
  }

  // Scrolls `box` (not the page) just far enough to show `line`.
  function keepInView(box, line) {
    if (line.offsetTop < box.scrollTop) box.scrollTop = line.offsetTop;
    else if (line.offsetTop + line.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = line.offsetTop + line.offsetHeight - box.clientHeight;
    }
  }

  function lineOf(target) {
    const el = target.closest ? target.closest('.ln') : null;
    return el ? { pane: el.id[0], i: parseInt(el.id.slice(1), 10) } : null;
  }

  function wirePane(box, pane) {
    box.addEventListener('mouseover', (e) => {
      const at = lineOf(e.target);
      if (at && view) mark('hl', at.pane, at.i);
    });
    box.addEventListener('mouseleave', () => mark('hl', null));
    box.addEventListener('click', (e) => {
      const at = lineOf(e.target);
      if (at && view) select(at.pane, at.i, true);
    });
    box.addEventListener('keydown', (e) => {
      if (!view) return;
      const count = pane === 's' ? view.sourceLines.length : view.listingLines.length;
      const at = view.selected && view.selected.pane === pane ? view.selected.i : -1;
      const page = Math.max(1, Math.floor(box.clientHeight / 20) - 1);
      const to = { ArrowDown: at + 1, ArrowUp: at - 1, PageDown: at + page, PageUp: at - page,
                   Home: 0, End: count - 1 }[e.key];
      if (to === undefined) return;
      e.preventDefault();
      select(pane, Math.max(0, Math.min(count - 1, to)), true);
    });
  }

  // ---------------------------------------------------------------------
  // The check: what kovrin-check says of the script, and per function and
  // global whether its source compiles back to the same code.

  const VERDICT_WORDS = { faithful: 'rebuilt faithfully', differs: 'differs', 'not rebuilt': 'not rebuilt' };

  function showCheck(f, edited) {
    if (!f.check) f.check = library.check(f.bytes, f.nameBytes);
    const ul = $('verdicts');
    ul.textContent = '';
    for (const item of f.check.items) {
      const li = document.createElement('li');
      li.className = 'verdict ' + item.verdict.replace(' ', '-');
      const words = cp437.decode(item.words);
      li.textContent = item.name + ': ' + VERDICT_WORDS[item.verdict] + (words ? ': ' + words : '');
      ul.append(li);
    }
    $('check').textContent = cp437.decode(edited || f.check.report);
  }

  // ---------------------------------------------------------------------
  // Editing and compiling: the chosen script's source in a text area, and
  // the edited text compiled back into a .slc file, with what kovrin-check
  // says of the edit.

  function startEditing() {
    if (current < 0) return;
    const editor = $('editor');
    editor.value = cp437.decode(files[current].result.text);
    editor.hidden = false;
    $('source').hidden = true;
    $('compile').hidden = false;
    $('discard').hidden = false;
    $('edit').hidden = true;
    editor.focus();
  }

  function stopEditing() {
    $('editor').hidden = true;
    $('source').hidden = false;
    $('compile').hidden = true;
    $('discard').hidden = true;
    $('edit').hidden = false;
  }

  function compileEdited() {
    if (current < 0) return;
    const f = files[current];
    const source = cp437.encode($('editor').value);
    const r = library.compile(f.bytes, f.nameBytes, source);
    $('check').textContent = cp437.decode(r.messages);
    $('check-title').scrollIntoView({ block: 'nearest' });
    if (r.ok) download(baseName(outputName(f)).replace(/\.slt$/, '.slc'), r.compiled, 'application/octet-stream');
    document.body.dataset.compiled = r.ok ? 'yes' : 'no';
  }

  // ---------------------------------------------------------------------
  // Saving.

  function withLineEndings(bytes) {
    if (document.querySelector('input[name="eol"]:checked').value !== 'crlf') return bytes;
    let lines = 0;
    for (const b of bytes) if (b === 0x0a) ++lines;
    const out = new Uint8Array(bytes.length + lines);
    let at = 0;
    for (const b of bytes) {
      if (b === 0x0a) out[at++] = 0x0d;
      out[at++] = b;
    }
    return out;
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function baseName(path) {
    return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')) + 1);
  }

  function saveOne() {
    if (current < 0) return;
    const f = files[current];
    download(baseName(outputName(f)), withLineEndings(f.result.text), 'application/octet-stream');
  }

  function saveAll() {
    if (files.length === 0) return;
    const entries = files.map((f) => ({
      name: f.result.outputName.map((b) => (b === 0x5c ? 0x2f : b)),
      data: withLineEndings(f.result.text),
    }));
    download('kovrin-sources.zip', window.KovrinZip.storeZip(entries), 'application/zip');
  }

  // ---------------------------------------------------------------------
  // Wiring.

  $('open-files').addEventListener('change', (e) => fromInput(e.target, false));
  $('open-folder').addEventListener('change', (e) => fromInput(e.target, true));
  $('save-one').addEventListener('click', saveOne);
  $('save-all').addEventListener('click', saveAll);
  $('edit').addEventListener('click', startEditing);
  $('discard').addEventListener('click', () => {
    stopEditing();
    if (current >= 0) showCheck(files[current]);
  });
  $('compile').addEventListener('click', compileEdited);
  wirePane($('source'), 's');
  wirePane($('listing'), 'l');
  for (const button of document.querySelectorAll('button[data-opens]')) {
    button.addEventListener('click', () => $(button.dataset.opens).click());
  }
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    fromDrop(e.dataTransfer);
  });

  const loading = performance.now();
  window.createKovrin({ wasmBinary: window.KovrinWasm.bytes() }).then((module) => {
    library = window.KovrinLibrary(module);
    const ms = performance.now();
    document.body.dataset.ready = ms.toFixed(1);
    $('status').textContent = 'Ready (' + (ms - loading).toFixed(0) + ' ms). Open or drop .slc files.';
    if (waiting.length > 0) {
      const list = waiting.splice(0);
      for (const f of list) {
        decode(f);
        files.push(f);
      }
      renderList();
      choose(files.length - list.length);
    }
  }, (error) => {
    $('status').textContent = 'The decompiler could not be started: ' + error;
  });
})();
