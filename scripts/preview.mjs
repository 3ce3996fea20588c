// Writes a PNG of what the plug-in shows for a document: the page that
// quillon-page builds (Markdown, AsciiDoc), or the file itself for HTML,
// shown by headless Chromium with the three virtual hosts served from their
// folders. Used by scripts/preview.sh.
import fs from 'node:fs';
import path from 'node:path';
import { buildPage, distDir, launchBrowser, showPage } from '../e2e/browser/harness.mjs';

// Whether the settings' [Extensions] HTML list holds the document's extension.
function listedAsHtml(documentPath, settingsPath) {
  let section = '';
  let list = '';
  for (const raw of fs.readFileSync(settingsPath, 'latin1').split('\n')) {
    const line = raw.replace(/\r/g, '').trim();
    const header = /^\[([^;]*)\]/.exec(line);
    if (header) section = header[1].trim().toLowerCase();
    else if (section === 'extensions' && /^html\s*=/i.test(line)) list = line.slice(line.indexOf('=') + 1);
  }
  const ext = path.extname(documentPath).slice(1).toLowerCase();
  return ext !== '' && list.split(',').some((e) => e.trim().toLowerCase() === ext);
}

const args = process.argv.slice(2);
const dark = args.includes('--dark');
const full = args.includes('--full');
const [documentPath, outPath] = args.filter((a) => !a.startsWith('--'));
if (!documentPath || !outPath) {
  console.error('usage: scripts/preview.sh DOCUMENT OUT.png [--dark] [--full]');
  process.exit(2);
}

// The plug-in hands pages up to 2 MB over as a string and opens larger ones
// from its page host; the preview does the same.
const LARGEST_STRING_PAGE = 2 * 1024 * 1024;
// The tallest picture a browser can take in one piece.
const TALLEST_SHOT = 16000;

const built = buildPage(path.resolve(documentPath));
if (built.html === '' && !listedAsHtml(documentPath, path.join(distDir, 'quillon.ini'))) {
  console.error(`${documentPath}: quillon-page built no page for it`);
  process.exit(1);
}
const browser = await launchBrowser();
try {
  const fromPageHost = Buffer.byteLength(built.html) > LARGEST_STRING_PAGE;
  const { page, log } = await showPage(browser.context, built, { dark, fromPageHost, timeout: 0 });
  let note = 'first screen';
  if (full) {
    // Work waits until its part of the page comes near the view: walk down
    // the page once so that every part is finished, then take it whole (up
    // to the tallest picture a browser can take).
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    const step = await page.evaluate(() => window.innerHeight);
    for (let y = 0; y < Math.min(height, TALLEST_SHOT); y += step) {
      await page.evaluate((to) => window.scrollTo(0, to), y);
      await page.evaluate(() => (window.QuillonPage ? window.QuillonPage.whenSettled() : null));
    }
    await page.evaluate(() => window.scrollTo(0, 0));
    const total = await page.evaluate(() => document.documentElement.scrollHeight);
    const width = page.viewportSize().width;
    if (total > TALLEST_SHOT) {
      await page.screenshot({ path: outPath, clip: { x: 0, y: 0, width, height: TALLEST_SHOT }, fullPage: true, timeout: 0 });
      note = `top ${TALLEST_SHOT} of ${total} pixels`;
    } else {
      await page.screenshot({ path: outPath, fullPage: true, timeout: 0 });
      note = 'whole page';
    }
  } else {
    await page.screenshot({ path: outPath, timeout: 0 });
  }
  for (const e of log.errors) console.error(`page error: ${e}`);
  for (const u of log.escaped) console.error(`refused request outside the plug-in hosts: ${u}`);
  console.log(`${outPath}: ${dark ? 'dark' : 'light'} preview of ${documentPath}, ${note}`);
} finally {
  await browser.close();
}
