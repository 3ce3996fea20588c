// Large Markdown documents: the page arrives with most of its body in parts
// that the page builds in one by one, and ends up whole. The parts come in
// the page itself, or, for a body too large to be handed over as text, from
// a file of the page host beside the page. An in-page link and the host's
// find work on the whole document, also when they come before the last part
// is in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { buildPage, launchBrowser, showPage } from './harness.mjs';

let browser;
let scratch;

before(async () => {
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-large-'));
  // The host's find, run as soon as the page's scripts have started: what
  // was still to come then, and whether the text near the end was found.
  await browser.context.addInitScript(() => {
    // When the first code block got its colours, and how much was still to come.
    new MutationObserver((records, observer) => {
      if (!document.querySelector('main code.hljs')) return;
      window.quillonFirstColours = { waiting: document.querySelectorAll('main > noscript.quillon-later').length };
      observer.disconnect();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
    document.addEventListener('DOMContentLoaded', () => setTimeout(() => {
      const h1 = document.querySelector('main h1');
      if (!h1 || h1.textContent !== 'A large document') return;
      const waiting = document.querySelectorAll('main > noscript.quillon-later').length;
      const found = window.find('Closing words of the document', true, false, false, false, false, false);
      window.quillonEarlyFind = { waiting, found };
      window.getSelection().removeAllRanges();
    }, 0));
  });
});
after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

function largeDocument(SECTIONS, title = 'A large document') {
  let text = `# ${title}\n\nJump [to the end](#the-very-end).\n\n`;
  for (let n = 1; n <= SECTIONS; n++) {
    text += `## Section ${n}\n\nSome *text* of section ${n}, with \`code\` and a [link](#section-${n}).\n\n` +
      `- item ${n}\n- another item\n\n> A quote in section ${n}.\n\n\`\`\`python\nprint(${n})\n\`\`\`\n\n` +
      `| a | b |\n|---|---|\n| ${n} | ${n * 2} |\n\n`;
  }
  text += '## The very end\n\nClosing words of the document.\n';
  const file = path.join(scratch, `large-${SECTIONS}-${title.length}.md`);
  fs.writeFileSync(file, text);
  return file;
}

const CASES = [
  // About 0.3 MB of Markdown: the parts come in the page (opened from the
  // page host here, so that the early find below runs in it).
  { sections: 1500, partsFile: false },
  // About 3 MB: the page holds the first part, the rest comes from a file.
  { sections: 12000, partsFile: true },
];

for (const { sections: SECTIONS, partsFile } of CASES) test(`a large document (${SECTIONS} sections) arrives in parts, ends up whole, and links and find reach its end`, async () => {
  const built = buildPage(largeDocument(SECTIONS));
  if (partsFile) {
    assert.ok(built.pageFolder, 'the page goes to the page host');
    assert.ok(Buffer.byteLength(built.html) < 256 * 1024, `the page holds only the first part: ${Buffer.byteLength(built.html)} bytes`);
    assert.match(built.html, /<noscript class="quillon-later" data-src="http:\/\/page\.quillon\.example\/page-parts\.txt" data-bytes="\d+( \d+){10,}"><\/noscript>/);
    assert.ok(fs.statSync(path.join(built.pageFolder, 'page-parts.txt')).size > 2 * 1024 * 1024, 'the rest is in the parts file');
  } else {
    assert.equal(built.pageFolder, null, 'the page is handed over as text');
    const later = built.html.split('<noscript class="quillon-later">').length - 1;
    assert.ok(later > 5, `the body comes in parts: ${later}`);
  }

  const { page, log } = await showPage(browser.context, built, { fromPageHost: true, timeout: 120000 });
  const whole = await page.evaluate(() => {
    const headings = document.querySelectorAll('main h2');
    return {
      waiting: document.querySelectorAll('noscript').length,
      headings: headings.length,
      last: headings[headings.length - 1].textContent,
      early: window.quillonEarlyFind,
    };
  });
  assert.deepEqual(whole, { waiting: 0, headings: SECTIONS + 1, last: 'The very end', early: whole.early });
  assert.ok(whole.early && whole.early.waiting > 0, `find ran while parts were still to come: ${JSON.stringify(whole.early)}`);
  assert.equal(whole.early.found, true, 'find reached the end before the last part was in');

  await page.click('a[href="#the-very-end"]');
  await page.waitForTimeout(200);
  const target = await page.evaluate(() => {
    const h = Array.from(document.querySelectorAll('main h2')).pop();
    const top = h.getBoundingClientRect().top;
    // At the very end the page cannot scroll the heading up to the top.
    return {
      shown: top >= -2 && top < window.innerHeight - 20 && (top <= 2 || window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2),
      where: [top, window.scrollY, window.innerHeight, document.documentElement.scrollHeight],
      flashed: h.classList.contains('quillon-target'),
      url: location.href,
    };
  });
  assert.ok(target.shown, `the link scrolled to the last heading: ${JSON.stringify(target)}`);
  assert.equal(target.flashed, true);
  assert.match(target.url, /^http:\/\/page\.quillon\.example\//);

  const found = await page.evaluate(() => {
    window.getSelection().removeAllRanges();
    return [window.find('Closing words of the document'), window.getSelection().toString()];
  });
  assert.deepEqual(found, [true, 'Closing words of the document']);
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.escaped, []);
  await page.close();
});

test('a parts file that cannot be read leaves the first part and says so', async () => {
  const built = buildPage(largeDocument(12000));
  fs.rmSync(path.join(built.pageFolder, 'page-parts.txt'));
  const { page, log } = await showPage(browser.context, built, { timeout: 120000 });
  const shown = await page.evaluate(() => ({
    waiting: document.querySelectorAll('noscript').length,
    notice: (document.querySelector('main > p.quillon-notice') || {}).textContent,
    first: document.querySelector('main h1').textContent,
  }));
  assert.deepEqual(shown, { waiting: 0, notice: 'The rest of this document could not be loaded.', first: 'A large document' });
  assert.deepEqual(log.escaped, []);
  await page.close();
});

test('the first view gets its colours while the rest of a large document is still to come', async () => {
  const built = buildPage(largeDocument(12000, 'Colours first'));
  const { page, log } = await showPage(browser.context, built, { timeout: 120000 });
  const first = await page.evaluate(() => window.quillonFirstColours);
  assert.ok(first && first.waiting > 0, `colours came before the last part: ${JSON.stringify(first)}`);
  const whole = await page.evaluate(() => ({
    waiting: document.querySelectorAll('noscript').length,
    headings: document.querySelectorAll('main h2').length,
  }));
  assert.deepEqual(whole, { waiting: 0, headings: 12001 });
  assert.deepEqual(log.errors, []);
  await page.close();
});
