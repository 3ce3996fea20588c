// How quickly a large Markdown document shows in Chromium, and how long the
// page is blocked at a time: the current page templates against an earlier
// set (taken from git at run time) and against the current ones with their
// scripts taken out. Prints figures only; it judges nothing.
//
//   node bench/page-load.mjs [--megabytes 5] [--baseline REV] [--runs 3]
//
// Needs the native quillon-page and dist/ (scripts/build.sh). The document
// is a README-like text of sections, lists, tables, code in several
// languages and math, repeated to the size asked for. Each page is opened
// from the page host, as the plug-in opens pages of this size.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { buildPage, distDir, launchBrowser, repoRoot, showPage } from '../e2e/browser/harness.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const megabytes = Number(option('megabytes', '5'));
const baseline = option('baseline', 'e8522d2');  // the templates before pages were contained and sliced
const runs = Number(option('runs', '3'));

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

function fromGit(rev, file) {
  return execFileSync('git', ['-C', repoRoot, 'show', `${rev}:${file}`]);
}

// Long tasks, paints and the page's own "ready" mark, recorded from the
// start of the document.
const RECORDER = () => {
  window.quillonBench = { longTasks: [], fcp: null, ready: null, scriptMs: 0 };
  // The longest stretch of script in one frame (forced layouts included).
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      const ms = e.scripts.reduce((sum, s) => sum + s.duration, 0);
      window.quillonBench.scriptMs = Math.max(window.quillonBench.scriptMs, ms);
    }
  }).observe({ type: 'long-animation-frame', buffered: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.quillonBench.longTasks.push(e.duration);
  }).observe({ type: 'longtask', buffered: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') window.quillonBench.fcp = e.startTime;
  }).observe({ type: 'paint', buffered: true });
  new MutationObserver(() => {
    if (window.quillonBench.ready === null && document.documentElement.getAttribute('data-quillon') === 'ready') {
      window.quillonBench.ready = performance.now();
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-quillon'] });
};

async function measure(context, built, withScripts) {
  await context.addInitScript(RECORDER);
  // Without scripts nobody sets the "ready" mark: wait for the load event.
  const shown = withScripts
    ? await showPage(context, built, { fromPageHost: true, timeout: 120000 })
    : await showPageWithoutReady(context, built);
  const { page } = shown;
  await page.waitForTimeout(1500);  // work left after the mark (slices, the view's typesetting)
  const figures = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const b = window.quillonBench;
    return {
      fcp: b.fcp,
      domContentLoaded: nav.domContentLoadedEventEnd,
      load: nav.loadEventEnd,
      ready: b.ready,
      longest: Math.max(0, ...b.longTasks),
      over100: b.longTasks.filter((d) => d > 100).length,
      blocked: b.longTasks.reduce((s, d) => s + Math.max(0, d - 50), 0),
      script: b.scriptMs,
    };
  });
  await page.close();
  return figures;
}

async function showPageWithoutReady(context, built) {
  const html = built.html.replace('</head>', '<meta name="quillon-bench" content="no scripts"></head>');
  const page = await context.newPage();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-bench-page-'));
  fs.writeFileSync(path.join(folder, 'page.html'), html);
  const hosts = new Map([...built.hosts, ['page.quillon.example', folder]]);
  await page.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    const root = hosts.get(url.hostname);
    if (!root) return route.abort('blockedbyclient');
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({ status: 200, body: fs.readFileSync(file), headers: { 'Content-Type': file.endsWith('.html') ? 'text/html; charset=utf-8' : file.endsWith('.css') ? 'text/css' : 'application/octet-stream' } });
  });
  await page.goto('http://page.quillon.example/page.html', { waitUntil: 'load', timeout: 120000 });
  page.on('close', () => fs.rmSync(folder, { recursive: true, force: true }));
  return { page };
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
    { name: 'current templates', folder: distDir, scripts: true },
    {
      name: `templates of ${baseline}`,
      scripts: true,
      folder: pluginFolder(scratch, 'baseline', (markdown) => {
        for (const file of ['loader.html', 'quillon.js', 'quillon.css']) {
          fs.writeFileSync(path.join(markdown, file), fromGit(baseline, `plugin-files/markdown/${file}`));
        }
      }),
    },
    {
      name: 'current, scripts off',
      scripts: false,
      folder: pluginFolder(scratch, 'no-scripts', (markdown) => {
        const file = path.join(markdown, 'loader.html');
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(/<script\b[^>]*><\/script>\n?/g, ''));
      }),
    },
  ];
  const only = option('variants', '');
  if (only) {
    const keep = only.split(',');
    for (let i = variants.length - 1; i >= 0; i--) if (!keep.some((k) => variants[i].name.startsWith(k))) variants[i].name = null;
  }
  console.log(`document: ${(size / 1048576).toFixed(1)} MB of Markdown, ${runs} runs each, median; times in ms from navigation start`);
  console.log(`machine: ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  console.log('longest script: the most script time in one frame, forced style and layout included');
  console.log('variant                        page MB   FCP  DOMContentLoaded   load  ready  longest task  tasks>100ms  blocked>50ms  longest script');
  const results = [];
  for (const v of variants) {
    if (v.name === null) { results.push({}); continue; }
    const settings = path.join(v.folder, 'quillon.ini');
    const built = buildPage(documentPath, settings, v.folder);
    const page = built.html;
    const all = [];
    for (let r = 0; r < runs; r++) {
      const browser = await launchBrowser();
      try {
        all.push(await measure(browser.context, built, v.scripts));
      } finally {
        await browser.close();
      }
    }
    const m = (k) => median(all.map((f) => f[k]));
    const f = { fcp: m('fcp'), dcl: m('domContentLoaded'), load: m('load'), ready: m('ready'), longest: m('longest'), over100: m('over100'), blocked: m('blocked'), script: m('script') };
    results.push({ name: v.name, ...f });
    const n = (x) => (x === null ? '-' : Math.round(x).toString());
    console.log(`${v.name.padEnd(30)} ${(Buffer.byteLength(page) / 1048576).toFixed(1).padStart(7)} ${n(f.fcp).padStart(5)} ${n(f.dcl).padStart(17)} ${n(f.load).padStart(6)} ${n(f.ready).padStart(6)} ${n(f.longest).padStart(13)} ${n(f.over100).padStart(12)} ${n(f.blocked).padStart(13)} ${n(f.script).padStart(15)}`);
  }
  const [current, old, off] = results;
  const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-');
  console.log(`ratios: ready current/baseline ${ratio(current.ready, old.ready)}; FCP current/scripts-off ${ratio(current.fcp, off.fcp)}; ` +
    `load current/scripts-off ${ratio(current.load, off.load)}; longest task current/scripts-off ${ratio(current.longest, off.longest)}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
