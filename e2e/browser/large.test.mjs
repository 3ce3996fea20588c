// A large Markdown document: the page arrives with most of its body in
// parts that the page builds in one by one, and ends up whole. An in-page
// link and the host's find work on the whole document, also when they come
// before the last part is in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { buildPage, launchBrowser, showPage } from './harness.mjs';

let browser;
let scratch;
const SECTIONS = 12000;  // about 3 MB of Markdown

before(async () => {
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-large-'));
  // The host's find, run as soon as the page's scripts have started: what
  // was still to come then, and whether the text near the end was found.
  await browser.context.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => setTimeout(() => {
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

function largeDocument() {
  let text = '# A large document\n\nJump [to the end](#the-very-end).\n\n';
  for (let n = 1; n <= SECTIONS; n++) {
    text += `## Section ${n}\n\nSome *text* of section ${n}, with \`code\` and a [link](#section-${n}).\n\n` +
      `- item ${n}\n- another item\n\n> A quote in section ${n}.\n\n\`\`\`python\nprint(${n})\n\`\`\`\n\n` +
      `| a | b |\n|---|---|\n| ${n} | ${n * 2} |\n\n`;
  }
  text += '## The very end\n\nClosing words of the document.\n';
  const file = path.join(scratch, 'large.md');
  fs.writeFileSync(file, text);
  return file;
}

test('a large document arrives in parts, ends up whole, and links and find reach its end', async () => {
  const built = buildPage(largeDocument());
  assert.ok(Buffer.byteLength(built.html) > 2 * 1024 * 1024, 'a page larger than the plug-in hands over as a string');
  const later = built.html.split('<noscript class="quillon-later">').length - 1;
  assert.ok(later > 10, `the body comes in parts: ${later}`);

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
