// Hostile documents in both pages: scripts, event handlers, javascript:
// links, frames, forms, plug-ins, refreshes, remote images and style sheets,
// and reads of sibling files. Nothing of the document's may run, no request
// may leave the plug-in's hosts, the page must stay where it is, and the
// notice must count what was kept out.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { buildPage, launchBrowser, saveScreenshot, showPage } from './harness.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');
let browser;
let scratch;
let folder;

before(async () => {
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-hostile-'));
  // The document's folder, and beside it a file that must stay out of reach.
  folder = path.join(scratch, 'hostile');
  fs.cpSync(path.join(fixtures, 'hostile'), folder, { recursive: true });
  fs.copyFileSync(path.join(fixtures, 'square.png'), path.join(folder, 'square.png'));
  fs.writeFileSync(path.join(scratch, 'outside.adoc'), 'OUTSIDE-CONTENT\n');
});
after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

const cases = [
  { name: 'hostile.md', how: 'as a string', images: 2, styles: 2 },
  { name: 'hostile.md', how: 'from the page host', fromPageHost: true, images: 2, styles: 2 },
  { name: 'hostile.adoc', how: 'as a string', images: 2, styles: 1 },
];

for (const c of cases) {
  test(`${c.name} ${c.how}: nothing runs, nothing leaves, nothing navigates`, async () => {
    const { page, log } = await showPage(browser.context, buildPage(path.join(folder, c.name)), { fromPageHost: c.fromPageHost });
    const startUrl = page.url();
    // Every link and button a reader might try.
    for (const selector of ['a', 'button', 'input']) {
      const count = await page.locator(selector).count();
      for (let i = 0; i < count; i++) {
        await page.locator(selector).nth(i).click({ timeout: 2000, force: true }).catch(() => {});
      }
    }
    await page.waitForTimeout(1200);  // longer than the refresh's delay
    await saveScreenshot(page, `hostile-${path.extname(c.name).slice(1)}${c.fromPageHost ? '-page-host' : ''}`);

    assert.equal(page.url(), startUrl, 'the page stays where it is');
    const seen = await page.evaluate(() => ({
      pwned: document.documentElement.dataset.pwned || null,
      frames: window.frames.length,
      text: document.body.textContent,
      notice: document.querySelector('.quillon-blocked-notice'),
    }));
    assert.equal(seen.pwned, null, 'no code of the document ran');
    assert.match(seen.text, /The end of the hostile document/, 'the document is shown');
    assert.deepEqual(log.escaped, [], 'no request outside the plug-in hosts');
    const hosts = new Set(['document.quillon.example', 'markdown.quillon.example', 'asciidoctor.quillon.example', 'page.quillon.example']);
    for (const url of [...log.served, ...log.missing]) assert.ok(hosts.has(new URL(url).hostname), url);
    const read = log.served.filter((u) => /secret\.txt|evil\.js|outside|evil\.example/.test(u));
    assert.deepEqual(read, [], 'no sibling file read');

    const notice = await page.$eval('.quillon-blocked-notice', (n) => ({
      images: Number(n.dataset.images), styles: Number(n.dataset.styles), text: n.textContent,
      size: parseFloat(getComputedStyle(n).fontSize), body: parseFloat(getComputedStyle(document.body).fontSize),
    }));
    assert.deepEqual([notice.images, notice.styles], [c.images, c.styles], notice.text);
    assert.match(notice.text, new RegExp(`^${c.images} remote images and ${c.styles} remote style sheets? not loaded$`));
    assert.ok(notice.size < notice.body, 'the notice is smaller than the text');

    if (c.name.endsWith('.adoc')) {
      assert.match(seen.text, /INNER-INCLUDED/, 'an include below the folder is read');
      assert.doesNotMatch(seen.text, /OUTSIDE-CONTENT/);
      const refused = await page.$$eval('.quillon-include-refused', (els) => els.map((e) => e.textContent));
      assert.equal(refused.length, 4, `refused includes: ${refused}`);
    }
    await page.close();
  });
}
