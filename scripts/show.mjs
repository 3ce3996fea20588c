// Replays in headless Chromium what the stand-in browser runtime received
// while the plug-in showed a document under Wine (scripts/show.sh): the
// virtual-host mappings, served from their folders, and the page handed over
// as text or the address the browser was sent to. Writes a PNG.
//
//   node scripts/show.mjs RUNTIME_LOG WINE_PREFIX OUT.png [--dark]
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, showPage } from '../e2e/browser/harness.mjs';

const args = process.argv.slice(2);
const dark = args.includes('--dark');
const [logPath, prefix, outPath] = args.filter((a) => a !== '--dark');
if (!logPath || !prefix || !outPath) {
  console.error('usage: node scripts/show.mjs RUNTIME_LOG WINE_PREFIX OUT.png [--dark]');
  process.exit(2);
}

// A Windows path as Wine maps it: the drive letter through the prefix's
// dosdevices links (Z: is the Linux root).
function linuxPath(windowsPath) {
  const match = /^([A-Za-z]):(.*)$/.exec(windowsPath);
  if (!match) throw new Error(`not a Windows path: ${windowsPath}`);
  const drive = path.join(prefix, 'dosdevices', `${match[1].toLowerCase()}:`);
  return path.join(fs.realpathSync(drive), ...match[2].split('\\').filter(Boolean));
}

// The text of a single-quoted script string, as the script engine reads it.
function scriptString(quoted) {
  return quoted.replace(/\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, (_, e) => {
    if (e[0] === 'u' || e[0] === 'x') return e.length > 1 ? String.fromCharCode(parseInt(e.slice(1), 16)) : e;
    return { n: '\n', r: '\r', t: '\t' }[e] ?? e;
  });
}

const calls = fs.readFileSync(logPath, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
// What the last browser that got a page or an address was showing.
let shown = null;
const mappings = new Map();
for (const call of calls) {
  if (call.call === 'SetVirtualHostNameToFolderMapping') {
    if (!mappings.has(call.browser)) mappings.set(call.browser, new Map());
    mappings.get(call.browser).set(call.host.toLowerCase(), linuxPath(call.folder));
  } else if (call.call === 'NavigateToString' && !call.refused) {
    const html = call.page !== undefined ? call.page : fs.readFileSync(linuxPath(call.pageFile), 'utf8');
    shown = { browser: call.browser, html };
  } else if (call.call === 'ExecuteScript' || call.call === 'Navigate') {
    const assigned = call.call === 'Navigate' ? [null, call.uri]
      : /^window\.location\s*=\s*'((?:[^'\\]|\\.)*)';$/.exec(call.script);
    if (assigned) {
      const url = new URL(call.call === 'Navigate' ? assigned[1] : scriptString(assigned[1]));
      shown = { browser: call.browser, url };
    }
  }
}
if (!shown) {
  console.error(`${logPath}: the runtime received no page and no address`);
  process.exit(1);
}
const hosts = new Map(mappings.get(shown.browser) || []);
const built = shown.html !== undefined
  ? { html: shown.html, hosts, documentHost: '', documentName: '' }
  : { html: '', hosts, documentHost: shown.url.hostname, documentName: decodeURIComponent(shown.url.pathname.slice(1)) };

const browser = await launchBrowser();
try {
  const { page, log } = await showPage(browser.context, built, { dark });
  fs.mkdirSync(path.dirname(path.resolve(outPath)), { recursive: true });
  // The whole page, up to a height a viewer can still open.
  const size = await page.evaluate(() => ({ width: document.documentElement.scrollWidth,
    height: document.documentElement.scrollHeight }));
  await page.screenshot({ path: outPath, fullPage: true,
    clip: { x: 0, y: 0, width: Math.max(size.width, 1), height: Math.min(Math.max(size.height, 1), 16000) } });
  for (const e of log.errors) console.error(`page error: ${e}`);
  for (const u of log.escaped) console.error(`refused request outside the mapped hosts: ${u}`);
  console.log(`${outPath}: ${dark ? 'dark' : 'light'} view of what the plug-in showed`);
} finally {
  await browser.close();
}
