// The find scripts the plug-in ran in the Wine end-to-end test, replayed in
// Chromium on the page it showed then: what ends up selected for plain,
// case-sensitive, whole-word, backward and first-match (loop) searches, for
// texts with an apostrophe or a backslash, and for texts that must not break
// out of the script string.
//
// The record (QUILLON_FIND_RECORD) is written by the Wine test's main group:
// one line {"text","flags","script"} per search it made, then {"page"}, the
// Markdown page the runtime received. The page's fixture is
//   # Find fixture / alpha Beta alphabet beta / A path `a\b` and `it's` in
//   code. / Alpha again, then alpha at the end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { distDir, launchBrowser, showPage } from './harness.mjs';

const recordPath = process.env.QUILLON_FIND_RECORD;
let browser;
let page;
let log;
const dialogs = [];
const scripts = new Map();  // "flags text" -> script

before(async () => {
  assert.ok(recordPath && fs.existsSync(recordPath), `record of the Wine run's searches at ${recordPath}`);
  const lines = fs.readFileSync(recordPath, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  const recordedPage = lines.find((l) => l.page !== undefined);
  assert.ok(recordedPage, 'the record holds the page');
  for (const l of lines) if (l.script !== undefined) scripts.set(`${l.flags} ${l.text}`, l.script);
  browser = await launchBrowser();
  // The plug-in folder's assets, as the plug-in maps them; the fixture has
  // nothing of its own to load.
  const hosts = new Map([
    ['asciidoctor.quillon.example', path.join(distDir, 'asciidoctor')],
    ['markdown.quillon.example', path.join(distDir, 'markdown')],
    ['document.quillon.example', path.join(distDir, 'markdown')],
  ]);
  ({ page, log } = await showPage(browser.context, { html: recordedPage.page, hosts, documentHost: '', documentName: '' }));
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
});
after(async () => {
  if (browser) await browser.close();
});

// Places a collapsed selection at the start or end of the page, or right
// after the first occurrence of a text.
async function placeCaret(where) {
  await page.evaluate((where) => {
    const selection = window.getSelection();
    selection.removeAllRanges();
    const range = document.createRange();
    if (where === 'start' || where === 'end') {
      range.selectNodeContents(document.body);
      range.collapse(where === 'start');
    } else {
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(where);
        if (at >= 0) {
          range.setStart(node, at + where.length);
          break;
        }
      }
    }
    selection.addRange(range);
  }, where);
}

// The selected text and where it starts in the page's text.
async function selected() {
  return page.evaluate(() => {
    const selection = window.getSelection();
    if (selection.rangeCount === 0 || selection.isCollapsed) return { text: '', offset: -1 };
    const range = selection.getRangeAt(0);
    const before = document.createRange();
    before.setStart(document.body, 0);
    before.setEnd(range.startContainer, range.startOffset);
    return { text: selection.toString(), offset: before.toString().length };
  });
}

// Offset of the n-th occurrence of `text` in the page's text, matched with or
// without case; -1 when there is none.
async function occurrence(text, n, caseSensitive) {
  return page.evaluate(({ text, n, caseSensitive }) => {
    const all = document.createRange();
    all.selectNodeContents(document.body);
    const whole = caseSensitive ? all.toString() : all.toString().toLowerCase();
    const wanted = caseSensitive ? text : text.toLowerCase();
    let at = -1;
    for (let i = 0; i <= n; ++i) {
      at = whole.indexOf(wanted, at + 1);
      if (at < 0) return -1;
    }
    return at;
  }, { text, n, caseSensitive });
}

// text, flags, where the caret starts, and the expected selection: the
// n-th occurrence of `match` (case-sensitive when `exact`), or nothing.
const cases = [
  { what: 'plain find, forward from the start', text: 'alpha', flags: 0, from: 'start', match: 'alpha', n: 0 },
  { what: 'bits of value 16 and above change nothing', text: 'alpha', flags: 16, from: 'start', match: 'alpha', n: 0 },
  { what: 'plain find continues after the selection', text: 'alpha', flags: 0, from: 'alpha', match: 'alpha', n: 1 },
  { what: 'case-sensitive find skips Beta', text: 'beta', flags: 2, from: 'start', match: 'beta', n: 0, exact: true },
  { what: 'case-sensitive whole-word find of Beta', text: 'Beta', flags: 6, from: 'start', match: 'Beta', n: 0, exact: true },
  { what: 'whole-word find skips alphabet', text: 'alpha', flags: 4, from: 'alpha', match: 'alpha', n: 2 },
  { what: 'backward find from the end', text: 'alpha', flags: 8, from: 'end', match: 'alpha', n: 3 },
  { what: 'first-match loop from the end selects the first', text: 'alpha', flags: 1, from: 'end', match: 'alpha', n: 0 },
  { what: 'first-match loop, case-sensitive, from the end', text: 'beta', flags: 3, from: 'end', match: 'beta', n: 0, exact: true },
  { what: 'backward first-match loop selects the last', text: 'alpha', flags: 9, from: 'start', match: 'alpha', n: 3 },
  { what: 'all bits: backward, case-sensitive, whole-word loop', text: 'alpha', flags: -1, from: 'start', match: 'alpha', n: 2, exact: true },
  { what: 'a text with an apostrophe is found literally', text: "it's", flags: 0, from: 'start', match: "it's", n: 0 },
  { what: 'a text with a backslash is found literally', text: 'a\\b', flags: 0, from: 'start', match: 'a\\b', n: 0 },
  { what: 'a text that would close the string finds nothing and runs nothing', text: "'; alert(1); '", flags: 0, from: 'start', match: null },
  { what: 'blanks are kept: the text with them is not on the page', text: '  two  blanks ', flags: 2, from: 'start', match: null },
];

describe('find scripts of the plug-in on its page', () => {
  for (const c of cases) {
    test(`${c.what} (flags ${c.flags})`, async () => {
      const script = scripts.get(`${c.flags} ${c.text}`);
      assert.ok(script, `the Wine run recorded a script for flags ${c.flags} and ${JSON.stringify(c.text)}`);
      await placeCaret(c.from);
      // As ExecuteScript runs it: a classic script in the page's main world.
      await page.evaluate(script);
      const got = await selected();
      if (c.match === null) {
        assert.deepEqual(got, { text: '', offset: -1 }, 'nothing selected');
      } else {
        const offset = await occurrence(c.match, c.n, Boolean(c.exact));
        assert.ok(offset >= 0, `the fixture has occurrence ${c.n} of ${c.match}`);
        assert.equal(got.offset, offset, `selects occurrence ${c.n} of ${JSON.stringify(c.match)}: ${JSON.stringify(got)}`);
        if (c.exact) assert.equal(got.text, c.match);
        else assert.equal(got.text.toLowerCase(), c.match.toLowerCase());
      }
    });
  }

  test('no script opened a dialog or raised an error', () => {
    assert.deepEqual(dialogs, []);
    assert.deepEqual(log.errors, []);
  });
});
