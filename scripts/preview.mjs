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
const [documentPath, outPath] = args.filter((a) => a !== '--dark');
if (!documentPath || !outPath) {
  console.error('usage: scripts/preview.sh DOCUMENT OUT.png [--dark]');
  process.exit(2);
}

const built = buildPage(path.resolve(documentPath));
if (built.html === '' && !listedAsHtml(documentPath, path.join(distDir, 'quillon.ini'))) {
  console.error(`${documentPath}: quillon-page built no page for it`);
  process.exit(1);
}
const browser = await launchBrowser();
try {
  const { page, log } = await showPage(browser.context, built, { dark });
  await page.screenshot({ path: outPath, fullPage: true });
  for (const e of log.errors) console.error(`page error: ${e}`);
  for (const u of log.escaped) console.error(`refused request outside the three hosts: ${u}`);
  console.log(`${outPath}: ${dark ? 'dark' : 'light'} preview of ${documentPath}`);
} finally {
  await browser.close();
}
