// How quickly a large Markdown document shows in Chromium, and how long the
// page is blocked at a time: the current page templates against the same
// templates with their scripts taken out. Prints figures only; it judges
// nothing.
//
//   node bench/page-load.mjs [--megabytes 5] [--runs 3] [--browser plain|devtools]
//
// Needs the native quillon-page and dist/ (scripts/build.sh). The document
// is a README-like text of sections, lists, tables, code in several
// languages and math, repeated to the size asked for. The page is written
// to the page host as the plug-in writes pages of this size, and opened
// from there.
//
// "plain" (the default) runs Chromium as the plug-in's browser runs: a
// plain browser process, no DevTools attached, whose virtual host names
// resolve to a local HTTP server that streams each file from its folder
// (as the browser's host-to-folder mapping reads files). A small script of
// the plug-in folder's copy records the figures in the page and posts them
// to the page host. "devtools" drives Chromium through Playwright with the
// browser tests' serving instead: every file handed over in one piece
// through request interception, with DevTools' network recording on, which
// costs the page time of its own.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { buildPage, chromiumPath, distDir, launchBrowser, showPage } from '../e2e/browser/harness.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const megabytes = Number(option('megabytes', '5'));
const runs = Number(option('runs', '3'));
const browserKind = option('browser', 'plain');
const REPORT_PATH = '/quillon-bench-report';
const SETTLE_MS = 1500;  // work left after the mark (slices, the view's typesetting)

function section(n) {
  return `## Section ${n}: getting started

Install the package with \`npm install thing-${n}\`, then read the *notes* and the **rules**; see [the
table](#section-${n}-getting-started) below, or https://example.org/page/${n}. Some math: $$e^{i\\pi} + 1 = 0$$
and a sum $$\\sum_{k=1}^{${n % 50 + 2}} k^2$$ inside the text.

- item one with \`code\`
- item two, with a [link](other-${n}.md)
  - nested item
- item three

| key | value | notes |
|-----|------:|-------|
| a${n} | ${n} | first |
| b${n} | ${n * 2} | second |

\`\`\`python
def handler_${n}(event, context):
    """Handle one event."""
    total = sum(x * x for x in range(${n % 100}))
    return {"status": 200, "body": f"total={total}"}
\`\`\`

\`\`\`javascript
export function render${n}(items) {
  return items.filter((x) => x.visible).map((x) => \`<li>\${x.name}</li>\`).join('');
}
\`\`\`

$$\\int_0^1 x^{${n % 9}} \\, dx = \\frac{1}{${n % 9 + 1}}$$

> A quote in section ${n}, for the record.

`;
}

function makeDocument(file, bytes) {
  const out = fs.openSync(file, 'w');
  let size = 0;
  fs.writeSync(out, '# A large document\n\n');
  for (let n = 1; size < bytes; n++) {
    const piece = section(n);
    fs.writeSync(out, piece);
    size += Buffer.byteLength(piece);
  }
  fs.closeSync(out);
  return size;
}

// A copy of dist/ whose Markdown page files are changed by `change(folder)`.
function pluginFolder(root, name, change) {
  const folder = path.join(root, name);
  fs.cpSync(distDir, folder, { recursive: true });
  change(path.join(folder, 'markdown'));
  return folder;
}

// Recorded from the start of the page: long tasks, the first paint, the
// page's own "ready" mark (or the load event for a page without scripts),
// and the longest stretch of script in one frame (forced style and layout
// included). `report(figures)` gets them once the page has settled.
function recordFigures(report, settleMs) {
  const b = { longTasks: [], fcp: null, ready: null, scriptMs: 0 };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) b.scriptMs = Math.max(b.scriptMs, e.scripts.reduce((sum, s) => sum + s.duration, 0));
  }).observe({ type: 'long-animation-frame', buffered: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) b.longTasks.push(e.duration);
  }).observe({ type: 'longtask', buffered: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') b.fcp = e.startTime;
  }).observe({ type: 'paint', buffered: true });
  let reported = false;
  function settle() {
    if (reported) return;
    reported = true;
    setTimeout(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      report({
        fcp: b.fcp,
        domContentLoaded: nav.domContentLoadedEventEnd,
        load: nav.loadEventEnd,
        ready: b.ready,
        longest: Math.max(0, ...b.longTasks),
        over100: b.longTasks.filter((d) => d > 100).length,
        blocked: b.longTasks.reduce((s, d) => s + Math.max(0, d - 50), 0),
        script: b.scriptMs,
      });
    }, settleMs);
  }
  new MutationObserver(() => {
    if (b.ready === null && document.documentElement.getAttribute('data-quillon') === 'ready') {
      b.ready = performance.now();
      settle();
    }
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-quillon'] });
  window.addEventListener('load', () => {
    if (!Array.from(document.scripts).some((s) => /quillon\.js$/.test(s.src))) settle();
  });
}

// The recorder as a script file of the assets host, run first in the page.
function addRecorder(markdownFolder) {
  fs.writeFileSync(path.join(markdownFolder, 'bench-recorder.js'),
    `(${recordFigures})((figures) => fetch('http://page.quillon.example${REPORT_PATH}', { method: 'POST', body: JSON.stringify(figures) }), ${SETTLE_MS});\n`);
  const loader = path.join(markdownFolder, 'loader.html');
  fs.writeFileSync(loader, fs.readFileSync(loader, 'utf8').replace('</title>', '</title>\n<script src="http://markdown.quillon.example/bench-recorder.js"></script>'));
}

// The mapped folders over HTTP, each file streamed from its folder, a start
// page that goes to the page after the browser has settled, and the
// recorder's report.
function startServer(hosts, onReport) {
  const types = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.woff2': 'font/woff2', '.txt': 'text/plain' };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://x');
    if (request.method === 'POST' && url.pathname === REPORT_PATH) {
      let body = '';
      request.on('data', (chunk) => { body += chunk; });
      request.on('end', () => { response.writeHead(204); response.end(); onReport(JSON.parse(body)); });
      return;
    }
    if (url.pathname === '/start.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!DOCTYPE html><title>start</title><script src="/start.js"></script>');
      return;
    }
    if (url.pathname === '/start.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      response.end(`setTimeout(() => { location.href = 'http://page.quillon.example/page.html'; }, ${SETTLE_MS});`);
      return;
    }
    const root = hosts.get((request.headers.host || '').split(':')[0]);
    let file = null;
    try { file = root && path.join(root, decodeURIComponent(url.pathname)); } catch { file = null; }
    if (!file || !file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// One run in a plain browser process with a fresh profile.
async function measurePlain(built) {
  let onReport;
  const reported = new Promise((resolve) => { onReport = resolve; });
  const server = await startServer(built.hosts, onReport);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-bench-profile-'));
  const browser = spawn(chromiumPath, [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--window-size=960,720',
    `--host-resolver-rules=MAP *.quillon.example 127.0.0.1:${server.address().port}, MAP * ~NOTFOUND`,
    'http://start.quillon.example/start.html',
  ], { stdio: 'ignore', detached: true });
  const exited = new Promise((resolve) => browser.on('exit', resolve));
  try {
    return await Promise.race([reported, new Promise((_, reject) => setTimeout(() => reject(new Error('no figures within 120 s')), 120000))]);
  } finally {
    try { process.kill(-browser.pid, 'SIGKILL'); } catch { /* gone already */ }
    await exited;
    server.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// One run through Playwright, the page served as the browser tests serve it.
async function measureDevtools(built) {
  const browser = await launchBrowser();
  try {
    let onReport;
    const reported = new Promise((resolve) => { onReport = resolve; });
    await browser.context.exposeFunction('quillonBenchReport', (figures) => onReport(figures));
    await browser.context.addInitScript(`document.addEventListener('readystatechange', function once() {
      document.removeEventListener('readystatechange', once);
      (${recordFigures})((figures) => window.quillonBenchReport(figures), ${SETTLE_MS});
    });`);
    const { page } = await showPage(browser.context, built, { fromPageHost: true, timeout: 120000 }).catch(async (e) => {
      if (!/data-quillon/.test(String(e))) throw e;
      return { page: null };
    });
    const figures = await reported;
    if (page) await page.close();
    return figures;
  } finally {
    await browser.close();
  }
}

function pageMegabytes(built) {
  const parts = path.join(built.pageFolder, 'page-parts.txt');
  const mb = (bytes) => (bytes / 1048576).toFixed(1);
  return `${mb(Buffer.byteLength(built.html))}+${fs.existsSync(parts) ? mb(fs.statSync(parts).size) : '0'}`;
}

function median(values) {
  const known = values.filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
  return known.length ? known[Math.floor(known.length / 2)] : null;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-bench-'));
try {
  const documentPath = path.join(scratch, 'large.md');
  const size = makeDocument(documentPath, megabytes * 1024 * 1024);
  const variants = [
    { name: 'current templates', folder: pluginFolder(scratch, 'current', addRecorder) },
    {
      name: 'current, scripts off',
      folder: pluginFolder(scratch, 'no-scripts', (markdown) => {
        const file = path.join(markdown, 'loader.html');
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(/<script\b[^>]*><\/script>\n?/g, ''));
        addRecorder(markdown);
      }),
    },
  ];
  console.log(`document: ${(size / 1048576).toFixed(1)} MB of Markdown, ${runs} runs each, median; times in ms from navigation start; browser: ${browserKind}`);
  console.log(`machine: ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  console.log('longest script: the most script time in one frame, forced style and layout included');
  console.log('variant                        page+parts MB   FCP  DOMContentLoaded   load  ready  longest task  tasks>100ms  blocked>50ms  longest script');
  const results = [];
  for (const v of variants) {
    const built = buildPage(documentPath, path.join(v.folder, 'quillon.ini'), v.folder);
    if (!built.pageFolder) throw new Error('the page was not written to the page host: make the document larger');
    const all = [];
    for (let r = 0; r < runs; r++) all.push(browserKind === 'devtools' ? await measureDevtools(built) : await measurePlain(built));
    const m = (k) => median(all.map((f) => f[k]));
    const f = { fcp: m('fcp'), dcl: m('domContentLoaded'), load: m('load'), ready: m('ready'), longest: m('longest'), over100: m('over100'), blocked: m('blocked'), script: m('script') };
    results.push(f);
    const n = (x) => (x === null ? '-' : Math.round(x).toString());
    console.log(`${v.name.padEnd(30)} ${pageMegabytes(built).padStart(13)} ${n(f.fcp).padStart(5)} ${n(f.dcl).padStart(17)} ${n(f.load).padStart(6)} ${n(f.ready).padStart(6)} ${n(f.longest).padStart(13)} ${n(f.over100).padStart(12)} ${n(f.blocked).padStart(13)} ${n(f.script).padStart(15)}`);
  }
  const [current, off] = results;
  const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-');
  console.log(`ratios: FCP current/scripts-off ${ratio(current.fcp, off.fcp)}; ` +
    `load current/scripts-off ${ratio(current.load, off.load)}; longest task current/scripts-off ${ratio(current.longest, off.longest)}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
