// The page in a real browser (headless chromium through playwright-core),
// served from 127.0.0.1 and opened from the disk: scripts opened through
// the file chooser and by a drop, the source, listing and console shown,
// the saved files, the link between source lines and instructions, damaged
// files, and that the page asks for nothing but its own files and logs no
// error.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';
import {
  artifacts, chromiumArgs, chromiumPath, exampleNames, examples, nativeDecompile, nativeListing,
  serve, site, tempDir,
} from './support.mjs';

const require = createRequire(import.meta.url);
const cp437 = require('../page/cp437.js');
const { screenLines } = require('../page/console_text.js');

const crlf = (bytes) => Buffer.from(bytes.toString('latin1').replace(/\n/g, '\r\n'), 'latin1');
const shownText = (bytes) => cp437.decode(bytes);

// Damaged and unusual scripts, made from hello.slc, with the status the
// file list must give them.
function damagedScripts(dir) {
  const hello = fs.readFileSync(path.join(examples, 'hello.slc'));
  const edit = (at, bytes) => { const b = Buffer.from(hello); Buffer.from(bytes).copy(b, at); return b; };
  const table = [
    ['text.slc', Buffer.from('hello, world\n'), 'not a compiled script: Not a valid .SLC file.'],
    ['short.slc', hello.subarray(0, 7), 'not a compiled script: Not a valid .SLC file.'],
    ['badtag.slc', edit(12, [0x7f]), 'failed: Unknown tag 007F'],
    ['badop.slc', edit(12 + 0x19, [0xee]), 'failed: Function main could not be decoded.'],
    ['cut.slc', hello.subarray(0, 30), 'cut short: File ends before its code does.'],
    // The string literal's 18 bytes become 0x80 to 0x91.
    ['cp437.slc', edit(12 + 3, Array.from({ length: 18 }, (_, i) => 0x80 + i)), 'decoded'],
  ];
  for (const [name, bytes] of table) fs.writeFileSync(path.join(dir, name), bytes);
  return table.map(([name, , status]) => ({ name, status }));
}

// Everything the page shows for the chosen script.
async function shown(page) {
  return page.evaluate(() => {
    const lines = (id) => Array.from(document.querySelectorAll('#' + id + ' .ln'), (el) => el.textContent + '\n').join('');
    return {
      source: lines('source'),
      listing: lines('listing'),
      console: document.getElementById('console').textContent,
      files: Array.from(document.querySelectorAll('#file-list .file'), (el) =>
        el.querySelector('.name').textContent + ': ' + el.querySelector('.status').textContent),
    };
  });
}

async function choose(page, name) {
  await page.locator('#file-list .file', { hasText: name }).first().click();
}

async function saved(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

// A drop of files on the page, as a file manager does it.
async function drop(page, dir, names) {
  const files = names.map((name) => ({ name, bytes: Array.from(fs.readFileSync(path.join(dir, name))) }));
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const f of files) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.body.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
}

// Opens the page and watches what it asks for and what it logs.
async function openPage(browser, url, ownPrefix) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.type() + ': ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(ownPrefix) && !u.startsWith('blob:') && !u.startsWith('data:')) problems.push('request: ' + u);
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready]');
  return { page, context, problems };
}

for (const where of ['http', 'file']) {
  describe(`the page from ${where === 'http' ? '127.0.0.1' : 'file://'}`, () => {
    let browser;
    let server;
    let url;
    let prefix;

    before(async () => {
      browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
      if (where === 'http') {
        server = await serve(site);
        url = server.url;
        prefix = server.url;
      } else {
        url = pathToFileURL(path.join(site, 'index.html')).href;
        prefix = pathToFileURL(site).href + '/';
      }
    });
    after(async () => {
      await browser.close();
      if (server) server.close();
    });

    test('the examples opened through the file chooser: source, listing and console as the tools give them', async () => {
      const { page, context, problems } = await openPage(browser, url, prefix);
      await page.setInputFiles('#open-files', exampleNames.map((n) => path.join(examples, n + '.slc')));
      await page.waitForSelector('#file-list .file');
      assert.deepEqual((await shown(page)).files, exampleNames.map((n) => n + '.slc: decoded'));
      for (const name of exampleNames) {
        await choose(page, name + '.slc');
        const native = nativeDecompile(examples, name + '.slc');
        assert.deepEqual(await shown(page), {
          source: shownText(fs.readFileSync(path.join(examples, name + '.slt'))),
          listing: nativeListing(examples, name + '.slc'),
          console: screenLines(native.console.toString('latin1')).join('\n'),
          files: exampleNames.map((n) => n + '.slc: decoded'),
        });
        assert.deepEqual(native.text, fs.readFileSync(path.join(examples, name + '.slt')));
      }
      if (where === 'http') {
        await choose(page, 'callbbs.slc');
        await page.locator('#source .ln', { hasText: 'while' }).first().click();
        fs.mkdirSync(artifacts, { recursive: true });
        await page.screenshot({ path: path.join(artifacts, 'screenshot.png') });
        await page.setViewportSize({ width: 400, height: 900 });
        await page.screenshot({ path: path.join(artifacts, 'screenshot-narrow.png'), fullPage: true });
        assert.deepEqual(new Set(server.asked), new Set(['/', '/kovrin.css', '/cp437.js', '/salt_highlight.js',
          '/zip.js', '/console_text.js', '/library.js', '/kovrin.js', '/page.js']));
      }
      assert.deepEqual(problems, []);
      await context.close();
    });

    test('saved sources: one file and all as a .zip, with CR LF or LF, byte for byte', async () => {
      const { page, context, problems } = await openPage(browser, url, prefix);
      await drop(page, examples, exampleNames.map((n) => n + '.slc'));
      await page.waitForSelector('#file-list .file');
      await choose(page, 'retry.slc');
      const retry = fs.readFileSync(path.join(examples, 'retry.slt'));
      assert.deepEqual(await saved(page, '#save-one'), { name: 'retry.slt', bytes: crlf(retry) });
      await page.check('input[name="eol"][value="lf"]');
      assert.deepEqual(await saved(page, '#save-one'), { name: 'retry.slt', bytes: retry });

      for (const eol of ['lf', 'crlf']) {
        await page.check(`input[name="eol"][value="${eol}"]`);
        const zip = await saved(page, '#save-all');
        assert.equal(zip.name, 'kovrin-sources.zip');
        const dir = tempDir();
        fs.writeFileSync(path.join(dir, 'all.zip'), zip.bytes);
        execFileSync('unzip', ['-qt', 'all.zip'], { cwd: dir });
        execFileSync('unzip', ['-q', 'all.zip', '-d', 'out'], { cwd: dir });
        assert.deepEqual(fs.readdirSync(path.join(dir, 'out')).sort(), exampleNames.map((n) => n + '.slt'));
        for (const n of exampleNames) {
          const expected = fs.readFileSync(path.join(examples, n + '.slt'));
          assert.deepEqual(fs.readFileSync(path.join(dir, 'out', n + '.slt')), eol === 'crlf' ? crlf(expected) : expected);
        }
      }
      assert.deepEqual(problems, []);
      await context.close();
    });

    test('damaged and unusual files show what the console says of them', async () => {
      const { page, context, problems } = await openPage(browser, url, prefix);
      const dir = tempDir();
      const table = damagedScripts(dir);
      await page.setInputFiles('#open-files', table.map((t) => path.join(dir, t.name)));
      await page.waitForSelector('#file-list .file');
      const files = table.map((t) => t.name + ': ' + t.status);
      assert.deepEqual((await shown(page)).files, files);
      await page.check('input[name="eol"][value="lf"]');
      for (const { name } of table) {
        await choose(page, name);
        const native = nativeDecompile(dir, name);
        assert.deepEqual(await shown(page), {
          source: shownText(native.text),
          listing: cp437.decode(Buffer.from(nativeListing(dir, name), 'latin1')),
          console: screenLines(native.console.toString('latin1')).join('\n'),
          files,
        }, name);
        assert.deepEqual(await saved(page, '#save-one'), { name: name.replace('.slc', '.slt'), bytes: native.text }, name);
      }
      // The bytes 0x80 to 0x91 are shown as code page 437.
      await choose(page, 'cp437.slc');
      assert.equal(await page.locator('#source .str').first().textContent(), '"ÇüéâäàåçêëèïîìÄÅÉæ"');
      assert.deepEqual(problems, []);
      await context.close();
    });
  });
}
