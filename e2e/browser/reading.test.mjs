// The reading features of both pages, one row each: front matter, headings
// that answer to other renderers' names, task lists, alerts, diagrams, copy
// buttons, wide tables and code, the title, the empty document, TeX control
// spaces, AsciiMath, includes, and text in 8-bit and unmarked UTF-16.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { buildPage, launchBrowser, saveScreenshot, showPage } from './harness.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');
let browser;
let scratch;

before(async () => {
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-reading-'));
  fs.cpSync(path.join(fixtures, 'reading'), scratch, { recursive: true });
});
after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

function write(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

async function open(file, options = {}) {
  const shown = await showPage(browser.context, buildPage(file), options);
  if (options.viewport) await shown.page.setViewportSize(options.viewport);
  return shown;
}

describe('Markdown reading features', () => {
  let page;
  let log;
  before(async () => {
    ({ page, log } = await open(path.join(scratch, 'reading.md'), { viewport: { width: 1400, height: 2000 } }));
    await page.waitForSelector('.quillon-diagram svg', { timeout: 20000 });
    await saveScreenshot(page, 'reading-markdown');
  });
  after(async () => { if (page) await page.close(); });

  const checks = [
    ['front matter is a table of keys and values, not Markdown', async () => {
      const rows = await page.$$eval('table.quillon-front-matter tr', (trs) => trs.map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent]));
      assert.deepEqual(rows, [['title', 'Reading features'], ['tags', 'alpha, beta']]);
      assert.equal(await page.$$eval('main > hr', (hs) => hs.length), 0);
    }],
    ['the title comes from the front matter', async () => {
      assert.equal(await page.title(), 'Reading features');
    }],
    ['links written for other renderers reach their headings', async () => {
      await page.setViewportSize({ width: 1400, height: 400 });
      for (const [href, nth] of [['#installation', 0], ['#usage-1', 2]]) {
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.click(`a[href="${href}"]`);
        const at = await page.evaluate((n) => {
          const h = document.querySelectorAll('main h2')[n];
          return { top: h.getBoundingClientRect().top, view: innerHeight, flashed: h.classList.contains('quillon-target'), scrolled: scrollY };
        }, nth);
        assert.ok(at.flashed && at.scrolled > 0 && at.top >= 0 && at.top < at.view, `${href}: ${JSON.stringify(at)}`);
      }
      await page.setViewportSize({ width: 1400, height: 2000 });
    }],
    ['task items show checkboxes', async () => {
      const boxes = await page.$$eval('li.task-list-item input[type=checkbox]', (bs) => bs.map((b) => [b.checked, b.disabled, b.parentNode.textContent.trim()]));
      assert.deepEqual(boxes, [[false, true, 'an open task'], [true, true, 'a finished task']]);
    }],
    ['alerts are styled callouts', async () => {
      const alerts = await page.$$eval('blockquote', (qs) => qs.map((q) => [q.className, q.textContent.replace(/\s+/g, ' ').trim()]));
      assert.deepEqual(alerts, [
        ['quillon-alert quillon-alert-note', 'Note Useful information.'],
        ['quillon-alert quillon-alert-warning', 'Warning Mind the step.'],
        ['', 'A plain quote.'],
      ]);
      const colour = await page.$eval('.quillon-alert-note', (q) => getComputedStyle(q).borderLeftColor);
      assert.notEqual(colour, await page.$eval('blockquote:not(.quillon-alert)', (q) => getComputedStyle(q).borderLeftColor));
    }],
    ['mermaid blocks are drawn as diagrams', async () => {
      const labels = await page.$eval('.quillon-diagram svg', (svg) => svg.textContent);
      assert.match(labels, /Start/);
      assert.equal(await page.$$eval('code.language-mermaid', (c) => c.length), 0);
    }],
    ['code blocks have a copy button that copies the code', async () => {
      await page.evaluate(() => document.addEventListener('copy', (e) => {
        window.quillonCopied = e.target.value !== undefined ? e.target.value : String(document.getSelection());
      }));
      const button = page.locator('pre:has(code.language-python) .quillon-copy');
      await button.click();
      assert.equal(await page.evaluate(() => window.quillonCopied), 'print("copy me")\n');
      assert.equal(await button.textContent(), 'Copied');
    }],
    ['wide tables and code widen beyond the column and scroll in their own box', async () => {
      const boxes = await page.evaluate(() => {
        const column = document.querySelector('main > p').getBoundingClientRect().width;
        const box = (el) => ({ width: el.getBoundingClientRect().width, left: el.getBoundingClientRect().left, overflow: getComputedStyle(el).overflowX });
        return { column, table: box(document.querySelector('main > table:not(.quillon-front-matter)')), code: box(document.querySelectorAll('main > pre')[1]), view: document.documentElement.clientWidth };
      });
      for (const what of ['table', 'code']) {
        const b = boxes[what];
        assert.ok(b.width > boxes.column + 50, `${what} wider than the column: ${JSON.stringify(boxes)}`);
        assert.ok(b.left >= 0 && b.left + b.width <= boxes.view, `${what} inside the window`);
        assert.equal(b.overflow, 'auto');
      }
      // In a narrow window the same boxes scroll instead of spilling.
      await page.setViewportSize({ width: 600, height: 800 });
      await page.waitForTimeout(300);
      const narrow = await page.$eval('main > table:not(.quillon-front-matter)', (t) => [t.scrollWidth > t.clientWidth, t.getBoundingClientRect().right <= document.documentElement.clientWidth]);
      assert.deepEqual(narrow, [true, true]);
      await page.setViewportSize({ width: 1400, height: 2000 });
    }],
    ['TeX control spaces and row breaks survive SmartyPants', async () => {
      const tex = await page.$$eval('.katex annotation', (as) => as.map((a) => a.textContent));
      assert.deepEqual(tex, ['a\\ b', '\\begin{aligned} x &= 1 \\\\ y &= 2 \\end{aligned}']);
    }],
    ['no console error and nothing outside the hosts', async () => {
      assert.deepEqual(log.errors, []);
      assert.deepEqual(log.escaped, []);
    }],
  ];
  for (const [name, check] of checks) test(name, check);
});

describe('small documents', () => {
  const cases = [
    {
      name: 'the title falls back to the file name',
      file: () => write('No heading here.md', 'Just a paragraph.\n'),
      check: async (page) => assert.equal(await page.title(), 'No heading here.md'),
    },
    {
      name: 'an empty Markdown document says so',
      file: () => write('empty.md', ''),
      check: async (page) => assert.equal(await page.$eval('.quillon-empty', (p) => p.textContent), 'This document is empty.'),
    },
    {
      name: 'an empty AsciiDoc document says so',
      file: () => write('empty.adoc', ''),
      check: async (page) => assert.equal(await page.$eval('.quillon-empty', (p) => p.textContent), 'This document is empty.'),
    },
    {
      name: 'Windows-1252 Markdown shows its letters',
      file: () => write('cp1252.md', Buffer.from([...Buffer.from('# Caf'), 0xE9, ...Buffer.from(' '), 0x80, 0x20, 0x93, 0x71, 0x94, 0x0A])),
      check: async (page) => assert.equal(await page.$eval('h1', (h) => h.textContent), 'Caf\u00E9 \u20AC \u201Cq\u201D'),
    },
    {
      name: 'UTF-16 AsciiDoc without a mark is detected',
      file: () => write('unmarked.adoc', Buffer.from('= Gr\u00FC\u00DFe\n\nText \u0394.\n', 'utf16le')),
      check: async (page) => assert.equal(await page.$eval('h1', (h) => h.textContent), 'Gr\u00FC\u00DFe'),
    },
    {
      name: 'AsciiMath is typeset and includes from the folder are read',
      file: () => path.join(scratch, 'reading.adoc'),
      check: async (page) => {
        const seen = await page.evaluate(() => ({
          inline: document.querySelectorAll('.paragraph .katex').length,
          display: document.querySelectorAll('.stemblock .katex-display').length,
          errors: document.querySelectorAll('.katex-error').length,
          raw: document.getElementById('content').textContent.includes('\\$'),
          text: document.getElementById('content').textContent,
          chapter: Array.from(document.querySelectorAll('h2'), (h) => h.textContent),
        }));
        assert.deepEqual([seen.inline, seen.display, seen.errors, seen.raw], [1, 1, 0, false]);
        assert.match(seen.text, /INCLUDED-CHAPTER/);
        assert.match(seen.text, /INCLUDED-TAG/);
        assert.doesNotMatch(seen.text, /NOT-IN-THE-TAG/);
        assert.ok(seen.chapter.includes('Included chapter'), `level offset applied: ${seen.chapter}`);
      },
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, log } = await open(c.file());
      await c.check(page);
      assert.deepEqual(log.errors, []);
      assert.deepEqual(log.escaped, []);
      await page.close();
    });
  }
});
