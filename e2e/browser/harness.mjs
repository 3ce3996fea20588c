// Shows Quillon's pages in Chromium under the plug-in's own conditions: the
// page is built by quillon-page, handed over as a string (no address of its
// own), and the three virtual hosts are served from the folders that
// quillon-page --mappings names, the way the browser's host-to-folder
// mapping serves them (cross-origin access allowed). Every other request is
// refused and recorded.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const distDir = process.env.QUILLON_DIST || path.join(repoRoot, 'dist');
export const pageTool = process.env.QUILLON_PAGE || path.join(repoRoot, 'build', 'native', 'tools', 'quillon-page');
export const chromiumPath = process.env.QUILLON_CHROMIUM || '/usr/bin/chromium';
export const artifactsDir = path.join(repoRoot, 'test-artifacts', 'browser');

// The switches a closed network needs: nothing of the browser's own may
// try to reach the outside.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8', '.htm': 'text/html; charset=utf-8',
  '.css': 'text/css', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg', '.gif': 'image/gif', '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2', '.woff': 'font/woff', '.ttf': 'font/ttf',
};

// Starts Chromium with a fresh, empty profile, and any further switches.
export async function launchBrowser(extraArgs = []) {
  for (const file of [chromiumPath, pageTool, path.join(distDir, 'quillon.ini')]) {
    if (!fs.existsSync(file)) throw new Error(`missing ${file} (build the native tools and run scripts/assemble-dist.sh)`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: [...CHROMIUM_ARGS, ...extraArgs],
    viewport: { width: 960, height: 720 },
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Runs quillon-page for a document with the shipped settings (or others):
// the page text (empty for HTML documents and files of no listed kind) and
// the host-to-folder mappings, in the order AsciiDoc assets, Markdown
// assets, document (and the page host for a page too large for a string).
// A page too large for a string is written to a page folder of its own, as
// the plug-in writes it (page.html, and page-parts.txt for the later parts
// of a large body); `pageFolder` names that folder then. Pages of any size:
// the output is not limited to the child-process default.
const pageFolders = [];
process.on('exit', () => pageFolders.forEach((f) => fs.rmSync(f, { recursive: true, force: true })));

export function buildPage(documentPath, settingsPath = path.join(distDir, 'quillon.ini'), pluginFolder = distDir) {
  const pageFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-page-host-'));
  pageFolders.push(pageFolder);
  const args = ['--settings', settingsPath, '--plugin-folder', pluginFolder, '--page-folder', pageFolder];
  let html = execFileSync(pageTool, [...args, documentPath], { encoding: 'utf8', maxBuffer: Infinity });
  const pageFile = path.join(pageFolder, 'page.html');
  const written = fs.existsSync(pageFile);
  if (written) html = fs.readFileSync(pageFile, 'utf8').replace(/^\uFEFF/, '');
  const mappings = execFileSync(pageTool, [...args, '--mappings', documentPath], { encoding: 'utf8' })
    .split('\n').filter(Boolean).map((line) => line.split('\t'));
  // A page too large to be handed over as a string adds the page host as a
  // fourth mapping.
  if (mappings.length < 3 || mappings.length > 4) {
    throw new Error(`quillon-page --mappings printed ${mappings.length} lines`);
  }
  return {
    html,
    hosts: new Map(mappings.map(([host, folder]) => [host.toLowerCase(), folder])),
    documentHost: mappings[2][0].toLowerCase(),
    documentName: path.basename(documentPath),
    pageFolder: written ? pageFolder : null,
  };
}

// Answers one request from the mapped folders; anything else is refused.
async function serve(route, hosts, log) {
  const request = route.request();
  const url = new URL(request.url());
  const folder = url.protocol === 'http:' ? hosts.get(url.hostname) : undefined;
  if (folder === undefined) {
    log.escaped.push(request.url());
    return route.abort('blockedbyclient');
  }
  log.served.push(request.url());
  let relative;
  try { relative = decodeURIComponent(url.pathname); } catch { relative = null; }
  const root = path.resolve(folder);
  const file = relative === null ? null : path.resolve(root, '.' + relative);
  const inside = file !== null && (file === root || file.startsWith(root + path.sep));
  let body = null;
  if (inside) {
    try { body = fs.readFileSync(file); } catch { body = null; }
  }
  if (body === null) {
    log.missing.push(request.url());
    return route.fulfill({ status: 404, body: 'not found', headers: { 'Access-Control-Allow-Origin': '*' } });
  }
  return route.fulfill({
    status: 200,
    body,
    headers: {
      'Content-Type': CONTENT_TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Access-Control-Allow-Origin': '*',
    },
  });
}

// The host that serves the plug-in's own generated pages when they are too
// large to be handed over as a string; documents never come from it.
export const PAGE_HOST = 'page.quillon.example';

// Opens a built page in a new tab and waits until its scripts are done,
// its images have loaded and its fonts are ready. Returns the tab and a log
// of what happened on the way. With `fromPageHost` the page is written to a
// file and opened from the page host, as the plug-in does with large pages;
// otherwise it is handed over as a string.
export async function showPage(context, built, { dark = false, fromPageHost = false, timeout = 20000 } = {}) {
  const log = { console: [], errors: [], served: [], missing: [], escaped: [], failed: [] };
  const page = await context.newPage();
  await page.emulateMedia({ colorScheme: dark ? 'dark' : 'light' });
  page.on('console', (m) => { if (m.type() === 'error') log.errors.push(m.text()); log.console.push(`${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.on('requestfailed', (r) => log.failed.push(`${r.url()}: ${r.failure() && r.failure().errorText}`));
  let hosts = built.hosts;
  let pageFolder = null;
  if (built.pageFolder) {
    // Written as the plug-in writes it: it can only be shown from there.
    pageFolder = built.pageFolder;
  } else if (built.html !== '' && fromPageHost) {
    pageFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-page-host-'));
    fs.writeFileSync(path.join(pageFolder, 'page.html'), built.html);
    hosts = new Map([...built.hosts, [PAGE_HOST, pageFolder]]);
    page.on('close', () => fs.rmSync(pageFolder, { recursive: true, force: true }));
  }
  await page.route('**/*', (route) => serve(route, hosts, log));
  if (built.html !== '') {
    if (pageFolder) await page.goto(`http://${PAGE_HOST}/page.html`, { waitUntil: 'load', timeout });
    else await page.setContent(built.html, { waitUntil: 'load', timeout });
    await page.waitForSelector('html[data-quillon="ready"]', { timeout });
  } else {
    // An HTML document: the plug-in sends the browser to the file itself.
    await page.goto(`http://${built.documentHost}/${encodeURIComponent(built.documentName)}`, { waitUntil: 'load' });
    // A page the plug-in wrote to its page host is one of its own pages.
    if (built.documentHost === PAGE_HOST) await page.waitForSelector('html[data-quillon="ready"]', { timeout });
  }
  await page.evaluate(async () => {
    await Promise.all(Array.from(document.images, (img) => img.decode().catch(() => {})));
    await document.fonts.ready;
  });
  return { page, log };
}

export async function saveScreenshot(page, name) {
  fs.mkdirSync(artifactsDir, { recursive: true });
  const file = path.join(artifactsDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// Relative luminance (0 black .. 1 white) of a CSS rgb()/rgba() colour.
export function luminance(cssColour) {
  const [r, g, b] = cssColour.match(/[\d.]+/g).slice(0, 3).map(Number).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
