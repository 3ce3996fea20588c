// The plug-in's pages in Chromium: built by quillon-page from the shipped
// settings and templates (dist/), shown the way the plug-in shows them, and
// checked for what a reader sees: the document rendered and styled, code
// coloured, math typeset, images from the document's folder, links that stay
// in the page, a dark page in dark mode, no console error and no request
// outside the three virtual hosts. Screenshots go to test-artifacts/browser/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { buildPage, distDir, launchBrowser, luminance, saveScreenshot, showPage } from './harness.mjs';

const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');
let browser;
let scratch;

before(async () => {
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-pages-'));
});
after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A folder of its own holding the image and the document under `name`,
// its text given as bytes.
function documentFolder(name, bytes) {
  const folder = fs.mkdtempSync(path.join(scratch, 'doc-'));
  fs.copyFileSync(path.join(fixtures, 'square.png'), path.join(folder, 'square.png'));
  fs.writeFileSync(path.join(folder, name), bytes);
  return path.join(folder, name);
}

function utf16leWithMark(text) {
  return Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(text, 'utf16le')]);
}

// What every page must satisfy, whatever it shows.
function assertCleanLoad(log) {
  assert.deepEqual(log.errors, [], 'console errors');
  assert.deepEqual(log.escaped, [], 'requests outside the three hosts');
  assert.deepEqual(log.missing, [], 'requests for files the hosts do not have');
  assert.deepEqual(log.failed, [], 'failed requests');
}

// After an in-page link: the target at the top of the view, or as near as
// the end of the page allows, and the page still at its own address.
async function assertScrolledTo(page, selector, startUrl, what) {
  const at = await page.$eval(selector, (el) => ({
    top: el.getBoundingClientRect().top,
    scrolled: window.scrollY,
    atEnd: Math.ceil(window.scrollY + window.innerHeight) >= document.documentElement.scrollHeight,
    viewport: window.innerHeight,
  }));
  const ok = Math.abs(at.top) < 30 || (at.atEnd && at.scrolled > 0 && at.top >= 0 && at.top < at.viewport);
  assert.ok(ok, `${what} brings ${selector} into view: ${JSON.stringify(at)}`);
  assert.equal(page.url(), startUrl, `${what} stays on the page`);
}

async function backgroundLuminance(page, selector) {
  const colour = await page.$eval(selector, (el) => {
    for (let e = el; e; e = e.parentElement) {
      const c = getComputedStyle(e).backgroundColor;
      if (c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return c;
    }
    return 'rgb(255, 255, 255)';
  });
  return luminance(colour);
}

async function textLuminance(page, selector) {
  return luminance(await page.$eval(selector, (el) => getComputedStyle(el).color));
}

const markdownSource = fs.readFileSync(path.join(fixtures, 'sample.md'), 'utf8');
const markdownCases = [
  { name: 'utf8-light', bytes: Buffer.from(markdownSource, 'utf8'), dark: false },
  { name: 'utf8-dark', bytes: Buffer.from(markdownSource, 'utf8'), dark: true },
  { name: 'utf16-light', bytes: utf16leWithMark(markdownSource), dark: false },
];

describe('Markdown page', () => {
  for (const c of markdownCases) {
    test(`${c.name}: renders, styles, colours code, typesets math, loads the image`, async () => {
      const doc = documentFolder('sample.md', c.bytes);
      const { page, log } = await showPage(browser.context, buildPage(doc), { dark: c.dark });
      await saveScreenshot(page, `markdown-${c.name}`);

      const text = await page.$eval('main', (m) => m.textContent);
      assert.match(text, /Grüße aus Köln, Ελληνικά, Кириллица/, 'non-ASCII text survives');
      assert.match(text, /\u201Cdouble\u201D/, 'SmartyPants quotes from the seed settings');

      // The style sheet applies: the measure and the system font stack.
      const main = await page.$eval('main', (m) => ({ width: getComputedStyle(m).maxWidth, font: getComputedStyle(document.body).fontFamily }));
      assert.equal(main.width, '736px');
      assert.match(main.font, /Segoe UI/);

      // Tables: header and zebra rows stand apart from plain rows, cells have borders.
      const table = await page.$eval('table', (t) => {
        const bg = (el) => getComputedStyle(el).backgroundColor;
        const rows = t.querySelectorAll('tbody tr');
        return { odd: bg(rows[0]), even: bg(rows[1]), border: getComputedStyle(t.querySelector('td')).borderTopStyle, rows: rows.length };
      });
      assert.equal(table.rows, 4);
      assert.notEqual(table.odd, table.even, 'zebra rows');
      assert.equal(table.border, 'solid');

      // Code in both languages is coloured, with more than one colour each.
      for (const lang of ['python', 'javascript']) {
        const colours = await page.$$eval(`pre code.language-${lang} span[class^="hljs-"]`,
          (spans) => [...new Set(spans.map((s) => getComputedStyle(s).color))]);
        assert.ok(colours.length >= 2, `${lang} highlighted in ${colours.length} colour(s)`);
      }

      // Math: typeset without errors, one formula inline and the others on
      // their own, each from the TeX exactly as the document has it.
      const math = await page.evaluate(() => ({
        inline: document.querySelectorAll('.katex:not(.katex-display .katex)').length,
        display: document.querySelectorAll('.katex-display').length,
        errors: document.querySelectorAll('.katex-error').length,
        tex: Array.from(document.querySelectorAll('.katex annotation'), (a) => a.textContent),
        raw: /\\\(|\\\[/.test(document.querySelector('main').textContent),
      }));
      const written = Array.from(markdownSource.matchAll(/\$\$(.+?)\$\$/g), (m) => m[1]);
      assert.deepEqual([math.inline, math.display, math.errors, math.raw], [1, written.length - 1, 0, false]);
      assert.deepEqual(math.tex, written);

      // The image next to the document comes from the document host, and
      // relative links lead there too.
      const image = await page.$eval('img', (img) => ({ src: img.currentSrc, width: img.naturalWidth }));
      assert.equal(image.src, 'http://document.quillon.example/square.png');
      assert.equal(image.width, 24);
      assert.equal(await page.$eval('a[href="sample.adoc"]', (a) => a.href), 'http://document.quillon.example/sample.adoc');

      // Light or dark following the system setting.
      const bg = await backgroundLuminance(page, 'main');
      const fg = await textLuminance(page, 'main p');
      const codeBg = await backgroundLuminance(page, 'pre');
      if (c.dark) assert.ok(bg < 0.05 && fg > 0.6 && codeBg < 0.1, `dark page: bg ${bg}, text ${fg}, code ${codeBg}`);
      else assert.ok(bg > 0.9 && fg < 0.1 && codeBg > 0.8, `light page: bg ${bg}, text ${fg}, code ${codeBg}`);

      assertCleanLoad(log);
      await page.close();
    });
  }

  test('header anchors, footnotes and in-page links scroll within the page', async () => {
    const doc = documentFolder('sample.md', Buffer.from(markdownSource, 'utf8'));
    const { page, log } = await showPage(browser.context, buildPage(doc));
    await page.setViewportSize({ width: 960, height: 400 });
    const startUrl = page.url();

    const anchors = await page.$$eval('h1[id], h2[id]', (hs) => hs.map((h) => {
      const a = h.querySelector('a.anchor');
      return a ? a.getAttribute('href') === `#${h.id}` : false;
    }));
    assert.ok(anchors.length >= 5 && anchors.every(Boolean), `every header with an id has its anchor: ${anchors}`);

    const cases = [
      { click: 'a[href="#toc_1"]', target: '#toc_1' },       // by the header's id
      { click: 'a[href="#notes"]', target: '#toc_4' },       // by the header's text
      { click: 'sup a[rel="footnote"]', target: '#fn1' },    // to the footnote
      { click: 'a[rev="footnote"]', target: '#fnref1' },     // and back
      { click: 'h2#toc_3 a.anchor', target: '#toc_3', hover: 'h2#toc_3' },
    ];
    for (const k of cases) {
      await page.evaluate(() => window.scrollTo(0, 0));
      if (k.hover) await page.hover(k.hover);
      await page.click(k.click);
      await assertScrolledTo(page, k.target, startUrl, k.click);
    }
    assertCleanLoad(log);
    await page.close();
  });

  test('the notice for unusable renderer options is styled as a notice', async () => {
    const settings = path.join(scratch, 'bad-options.ini');
    fs.writeFileSync(settings, fs.readFileSync(path.join(distDir, 'quillon.ini'), 'utf8')
      .replace(/^HoedownArgs=.*$/m, 'HoedownArgs=--no-such-option'));
    const doc = documentFolder('sample.md', Buffer.from(markdownSource, 'utf8'));
    const { page, log } = await showPage(browser.context, buildPage(doc, settings));
    await saveScreenshot(page, 'markdown-notice');
    const notice = await page.$eval('.quillon-notice', (n) => ({
      border: getComputedStyle(n).borderLeftWidth, text: n.textContent,
    }));
    assert.notEqual(notice.border, '0px');
    assert.match(notice.text, /no-such-option/);
    assertCleanLoad(log);
    await page.close();
  });
});

const asciidocSource = fs.readFileSync(path.join(fixtures, 'sample.adoc'));

describe('AsciiDoc page', () => {
  // File names as Windows allows them: the page must fetch exactly this name.
  const cases = [
    { name: 'sample.adoc', dark: false, shot: 'asciidoc-light' },
    { name: 'sample.adoc', dark: true, shot: 'asciidoc-dark' },
    { name: "Notes 'n' #1 & 100% $HOME $& a&amp;b Ünïcödé.adoc", dark: false },
    { name: 'utf16.adoc', bytes: utf16leWithMark(asciidocSource.toString('utf8')), dark: false },
  ];
  for (const c of cases) {
    test(`${c.name} (${c.dark ? 'dark' : 'light'}): converted, styled, highlighted, with its image`, async () => {
      const doc = documentFolder(c.name, c.bytes || asciidocSource);
      const { page, log } = await showPage(browser.context, buildPage(doc), { dark: c.dark });
      if (c.shot) await saveScreenshot(page, c.shot);
      const notice = await page.$eval('#content', (el) => el.querySelector('.quillon-notice') && el.textContent);
      assert.equal(notice, null, 'the document is shown, not a notice');

      const seen = await page.evaluate(() => ({
        title: document.querySelector('h1') && document.querySelector('h1').textContent,
        sections: document.querySelectorAll('.sect1 > h2[id]').length,
        admonitions: Array.from(document.querySelectorAll('.admonitionblock'), (a) => a.className),
        tableCells: document.querySelectorAll('table.tableblock td').length,
        text: document.getElementById('content').textContent,
        headingFont: getComputedStyle(document.querySelector('h2')).fontFamily,
        docTitle: document.title,
      }));
      assert.equal(seen.title, 'Quillon AsciiDoc sample');
      assert.equal(seen.docTitle, 'Quillon AsciiDoc sample');
      assert.equal(seen.sections, asciidocSource.toString('utf8').match(/^== /gm).length);
      assert.deepEqual(seen.admonitions, ['admonitionblock note', 'admonitionblock warning']);
      assert.equal(seen.tableCells, 9);
      assert.match(seen.text, /Grüße aus Köln, Ελληνικά, Кириллица/);
      assert.match(seen.headingFont, /Open Sans/, 'the AsciiDoc style sheet applies');

      const colours = await page.$$eval('pre code[data-lang="ruby"] span[class^="hljs-"]',
        (spans) => [...new Set(spans.map((s) => getComputedStyle(s).color))]);
      assert.ok(colours.length >= 2, `ruby highlighted in ${colours.length} colour(s)`);
      assert.equal(await page.$$eval('pre code b.conum', (b) => b.length), 1, 'callout kept in the coloured code');

      const math = await page.evaluate(() => ({
        inline: document.querySelectorAll('.katex:not(.katex-display .katex)').length,
        display: document.querySelectorAll('.stemblock .katex-display').length,
        errors: document.querySelectorAll('.katex-error').length,
      }));
      assert.deepEqual(math, { inline: 1, display: 1, errors: 0 }, 'LaTeX math typeset');

      const image = await page.$eval('img', (img) => ({ src: img.currentSrc, width: img.naturalWidth }));
      assert.equal(image.src, 'http://document.quillon.example/square.png');
      assert.equal(image.width, 24);

      const bg = await backgroundLuminance(page, '#content');
      const fg = await textLuminance(page, '#content .paragraph p');
      if (c.dark) assert.ok(bg < 0.05 && fg > 0.5, `dark page: bg ${bg}, text ${fg}`);
      else assert.ok(bg > 0.9 && fg < 0.15, `light page: bg ${bg}, text ${fg}`);

      const startUrl = page.url();
      await page.setViewportSize({ width: 960, height: 400 });
      await page.click('#toc a[href="#_table"]');
      await assertScrolledTo(page, '#_table', startUrl, 'the table of contents link');

      assertCleanLoad(log);
      assert.ok(log.served.includes(`http://document.quillon.example/${encodeURIComponent(c.name)}`),
        `the document was fetched by its encoded name: ${log.served.filter((u) => u.includes('document'))}`);
      await page.close();
    });
  }

  test('a document that cannot be fetched shows a readable message', async () => {
    const doc = documentFolder('present.adoc', asciidocSource);
    fs.rmSync(doc);
    const name = "Gone & 'away' #2.adoc";
    const built = buildPage(path.join(path.dirname(doc), name));
    const { page, log } = await showPage(browser.context, built, { dark: false });
    await saveScreenshot(page, 'asciidoc-missing');
    const notice = await page.$eval('.quillon-notice', (n) => n.textContent);
    assert.ok(notice.includes(`“${name}”`), notice);
    assert.match(notice, /not found/);
    assert.deepEqual(log.escaped, []);
    assert.deepEqual(log.errors.filter((e) => !/404/.test(e)), [], 'no error beyond the failed request');
    await page.close();
  });
});

// What Chromium fetches is checked above; this also covers what it never
// asks for (the older font formats a style sheet lists as fallbacks). Pages,
// style sheets and our own scripts are followed; the bundled third-party
// scripts import nothing.
test('every file the templates, their style sheets and scripts name is in dist/, on the plug-in hosts', () => {
  const folders = { 'markdown.quillon.example': 'markdown', 'asciidoctor.quillon.example': 'asciidoctor' };
  const seed = fs.readFileSync(path.join(distDir, 'quillon.ini'), 'utf8');
  const cssName = (section) => new RegExp(`\\[${section}\\][^[]*?^CSS=(.*)$`, 'mi').exec(seed)[1].trim();
  const seen = new Set();
  const problems = [];
  function follow(url, text, from) {
    const refs = url.pathname.endsWith('.css')
      ? Array.from(text.matchAll(/url\(\s*['"]?([^'")]+)['"]?\s*\)/g), (m) => m[1])
      : Array.from(text.matchAll(/(?:src|href)="([^"]+)"|from '([^']+)'/g), (m) => m[1] || m[2]);
    for (const ref of refs.filter((r) => !/^(data:|#)/.test(r))) {
      const target = new URL(ref, url);
      if (target.hostname === 'document.quillon.example' || seen.has(target.href)) continue;
      seen.add(target.href);
      const folder = folders[target.hostname];
      const file = folder && path.join(distDir, folder, decodeURIComponent(target.pathname));
      if (!folder) problems.push(`${from}: ${ref} is outside the plug-in hosts`);
      else if (!fs.existsSync(file)) problems.push(`${from}: ${ref} is not in dist/${folder}`);
      else if (/\.(css|html)$|\/quillon[^/]*\.js$/.test(file)) follow(target, fs.readFileSync(file, 'utf8'), `${folder}${target.pathname}`);
    }
  }
  for (const [host, section] of [['markdown.quillon.example', 'Markdown'], ['asciidoctor.quillon.example', 'AsciiDoc']]) {
    const folder = folders[host];
    const template = fs.readFileSync(path.join(distDir, folder, 'loader.html'), 'utf8');
    follow(new URL(`http://${host}/loader.html`), template.replaceAll('__CSS_NAME__', cssName(section)), `${folder}/loader.html`);
  }
  assert.deepEqual(problems, []);
  assert.ok(seen.size > 60, `followed ${seen.size} references`);
});
