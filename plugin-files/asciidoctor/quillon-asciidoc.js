// The AsciiDoc page: fetches the document from the document host by the
// name the page carries, converts it in the browser in the converter's
// secure mode (it reads nothing by itself; includes come only from the
// document's folder and below, through this script), parses the result
// inertly, makes refreshes in it harmless, and hands it to the shared
// finishing touches (quillon-page.js).
import { load, Extensions, LoggerManager, MemoryLogger } from 'http://asciidoctor.quillon.example/asciidoctor.js';

const ASSETS_HOST = 'http://asciidoctor.quillon.example/';
const DOCUMENT_HOST = 'http://document.quillon.example/';
const MAX_INCLUDE_DEPTH = 16;
const MAX_INCLUDES = 200;
const content = document.getElementById('content');

function documentName() {
  const holder = document.getElementById('quillon-document-name');
  return holder ? holder.textContent : '';
}

// Whether UTF-16 text explains the bytes, by the rules the Markdown page
// uses: line breaks as byte pairs with a zero, else the share of zero bytes
// at even and odd offsets. Returns 'utf-16le', 'utf-16be' or ''.
function detectUtf16(bytes) {
  let little = 0;
  let big = 0;
  for (let i = 0; i + 1 < bytes.length; i += 2) {
    const a = bytes[i];
    const b = bytes[i + 1];
    if (b === 0 && (a === 0x0A || a === 0x0D)) little++;
    if (a === 0 && (b === 0x0A || b === 0x0D)) big++;
    if (little > 0 && big > 0) break;
  }
  if (little > 0 && big === 0) return 'utf-16le';
  if (big > 0 && little === 0) return 'utf-16be';
  let even = 0;
  let odd = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 0) { if (i % 2) odd++; else even++; }
  }
  const half = bytes.length / 2;
  if (even / half < 0.1 && odd / half > 0.7) return 'utf-16le';
  if (odd / half < 0.1 && even / half > 0.7) return 'utf-16be';
  return '';
}

// Text files arrive in whatever encoding they were saved in: a byte-order
// mark decides, else UTF-8 when the bytes are valid UTF-8 without zero
// bytes, else UTF-16 when its patterns show, else the common Windows code
// page.
function decodeText(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes[0] === 0xFF && bytes[1] === 0xFE) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xFE && bytes[1] === 0xFF) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  const hasZero = bytes.indexOf(0) >= 0;
  if (!hasZero) {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);  // drops a UTF-8 mark
    } catch (e) {
      return new TextDecoder('windows-1252').decode(bytes);
    }
  }
  const utf16 = detectUtf16(bytes);
  return new TextDecoder(utf16 || 'utf-8').decode(bytes);
}

function urlOf(relativePath) {
  return DOCUMENT_HOST + relativePath.split('/').map(encodeURIComponent).join('/');
}

async function fetchText(relativePath) {
  const response = await fetch(urlOf(relativePath), { cache: 'no-store', credentials: 'omit' });
  if (!response.ok) throw new Error(response.status === 404 ? 'the file was not found' : `the request failed (${response.status} ${response.statusText})`);
  return decodeText(await response.arrayBuffer());
}

// The path of an include target relative to the document's folder, or null
// when it is remote, absolute, or leaves the folder.
function resolveInclude(fromPath, target) {
  if (/^[a-z][a-z0-9+.-]*:/i.test(target) || /^[\\/]/.test(target) || target.includes('\0')) return null;
  const parts = fromPath.split('/').slice(0, -1);
  for (const part of target.split(/[\\/]/)) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (parts.length === 0) return null;
      parts.pop();
    } else {
      parts.push(part);
    }
  }
  return parts.length ? parts.join('/') : null;
}

// "lines=1..5;8" and "tag=name" / "tags=a;!b" of an include, applied to its
// lines.
function selectLines(text, attributes) {
  const lines = text.split(/\r?\n/);
  if (attributes.lines) {
    const wanted = [];
    for (const range of String(attributes.lines).split(/[;,]/)) {
      const m = /^\s*(\d+)\s*(?:\.\.\s*(-?\d+)?)?\s*$/.exec(range);
      if (!m) continue;
      const from = Number(m[1]);
      const to = m[2] === undefined ? (range.includes('..') ? lines.length : from) : Number(m[2]) < 0 ? lines.length : Number(m[2]);
      for (let n = from; n <= to && n <= lines.length; n++) wanted.push(lines[n - 1]);
    }
    return wanted.join('\n');
  }
  const tagList = attributes.tag ?? attributes.tags;
  if (tagList) {
    const tags = String(tagList).split(/[;,]/).map((t) => t.trim()).filter(Boolean);
    const include = tags.filter((t) => !t.startsWith('!'));
    const exclude = tags.filter((t) => t.startsWith('!')).map((t) => t.slice(1));
    const open = [];
    const kept = [];
    for (const line of lines) {
      const marker = /\b(tag|end)::([\w-]+)\[\]/.exec(line);
      if (marker) {
        if (marker[1] === 'tag') open.push(marker[2]);
        else open.splice(open.lastIndexOf(marker[2]), 1);
        continue;
      }
      const inIncluded = include.length === 0 || open.some((t) => include.includes(t));
      const inExcluded = open.some((t) => exclude.includes(t));
      if (inIncluded && !inExcluded) kept.push(line);
    }
    return kept.join('\n');
  }
  return text;
}

// Includes read through the document host, in the document's folder and
// below only; nothing else is read.
function includeRegistry(documentPath) {
  let count = 0;
  return Extensions.create('quillon-includes', function () {
    this.includeProcessor(function () {
      this.handles(() => true);
      this.process(async (doc, reader, target, attributes) => {
        const from = reader.file ? String(reader.file) : documentPath;
        const path = resolveInclude(from, target);
        const refuse = (why) => reader.pushInclude(
          `[.quillon-include-refused]\nUnresolved directive in ${from} - include::${target}[] (${why})`,
          null, from, 1, {});
        if (path === null) return refuse('outside the document\u2019s folder');
        if (reader.includeStack.length >= MAX_INCLUDE_DEPTH) return refuse('includes nested too deeply');
        if (++count > MAX_INCLUDES) return refuse('too many includes');
        let text;
        try {
          text = await fetchText(path);
        } catch (e) {
          if ('optional-option' in attributes) return undefined;
          return refuse(e.message);
        }
        reader.pushInclude(selectLines(text, attributes), path, path, 1, attributes);
        return undefined;
      });
    });
  });
}

function showMessage(name, reason) {
  const box = document.createElement('div');
  box.className = 'quillon-notice';
  const title = document.createElement('p');
  title.className = 'quillon-notice-title';
  title.textContent = name ? `Cannot show “${name}”` : 'Cannot show this document';
  const detail = document.createElement('p');
  detail.textContent = reason;
  box.append(title, detail);
  content.replaceChildren(box);
}

// AsciiMath (the default of ":stem:") arrives as \$...\$; it becomes TeX for
// KaTeX, on its own line in a stem block.
async function asciiMathToTex(root) {
  const texts = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let t = walker.nextNode(); t; t = walker.nextNode()) if (t.data.includes('\\$')) texts.push(t);
  if (texts.length === 0) return;
  const { default: AsciiMathParser } = await import(`${ASSETS_HOST}asciimath/asciimath2tex.mjs`);
  const parser = new AsciiMathParser();
  for (const t of texts) {
    if (t.parentNode.closest('code, pre')) continue;
    const display = !!t.parentNode.closest('.stemblock');
    t.data = t.data.replace(/\\\$([\s\S]+?)\\\$/g, (m, math) => {
      let tex;
      try { tex = parser.parse(math.trim()); } catch (e) { return m; }
      return display ? `\\[${tex}\\]` : `\\(${tex}\\)`;
    });
  }
}

async function show() {
  const name = documentName();
  document.title = name;
  let text;
  try {
    text = await fetchText(name);
  } catch (e) {
    showMessage(name, `Quillon could not read it from its folder: ${e.message}.`);
    return;
  }
  const logger = new MemoryLogger();
  LoggerManager.setLogger(logger);
  const doc = await load(text, {
    safe: 'secure',
    extension_registry: includeRegistry(name),
    attributes: { showtitle: '', sectanchors: '' },
  });
  const html = await doc.convert();
  // Parsed inertly: nothing in it loads or runs before it is made safe.
  const holder = document.createElement('template');
  holder.innerHTML = html;
  window.QuillonPage.neutraliseRefresh(holder.content);
  await asciiMathToTex(holder.content);
  content.replaceChildren(holder.content);
  document.body.className = doc.getDoctype() || 'article';  // the style sheet sets books apart
  const title = doc.getDocumentTitle({ sanitize: true });
  if (title) document.title = title;
  await window.QuillonPage.enhance(content, {
    assetsHost: ASSETS_HOST,
    codeLanguage: (code) => (code.dataset.lang || '').toLowerCase(),
    emptyText: 'This document is empty.',
  });
  // Problems the converter noticed in the document are for whoever wants
  // to look; they are not failures of the page.
  logger.getMessages().forEach((m) => console.warn(`asciidoctor: ${m.getSeverity()}: ${m.getText()}`));
}

show().catch((e) => {
  showMessage(documentName(), `The AsciiDoc converter stopped: ${e && e.message ? e.message : e}.`);
  console.error(e);
}).finally(() => document.documentElement.setAttribute('data-quillon', 'ready'));
