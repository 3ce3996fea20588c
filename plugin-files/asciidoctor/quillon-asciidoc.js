// The AsciiDoc page: fetches the document from the document host by the
// name the page carries, converts it in the browser, colours its source
// blocks, typesets its LaTeX math and keeps in-page links inside the page (its <base> points at the
// document's folder, so a plain "#id" link would leave it).
import { load, LoggerManager, MemoryLogger } from 'http://asciidoctor.quillon.example/asciidoctor.js';

const DOCUMENT_HOST = 'http://document.quillon.example/';
const content = document.getElementById('content');

function documentName() {
  const holder = document.getElementById('quillon-document-name');
  return holder ? holder.textContent : '';
}

// Text files arrive in whatever encoding they were saved in: a byte-order
// mark decides, else UTF-8 when the bytes are valid UTF-8, else the common
// Windows code page.
function decodeText(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes[0] === 0xFF && bytes[1] === 0xFE) return new TextDecoder('utf-16le').decode(bytes);
  if (bytes[0] === 0xFE && bytes[1] === 0xFF) return new TextDecoder('utf-16be').decode(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);  // drops a UTF-8 mark
  } catch (e) {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

async function fetchDocument(name) {
  const response = await fetch(DOCUMENT_HOST + encodeURIComponent(name), { cache: 'no-store' });
  if (!response.ok) throw new Error(response.status === 404 ? 'the file was not found' : `the request failed (${response.status} ${response.statusText})`);
  return decodeText(await response.arrayBuffer());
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

// Source blocks: colour the text with highlight.js; callout markers inside
// the code are set aside as private-use tokens and put back afterwards.
function highlightSource(root) {
  const hljs = window.hljs;
  if (!hljs) return;
  root.querySelectorAll('pre > code[data-lang]').forEach((code) => {
    const lang = code.dataset.lang;
    if (!hljs.getLanguage(lang)) return;
    const kept = [];
    Array.from(code.children).forEach((el) => {
      kept.push(el.outerHTML);
      el.replaceWith('\uE000' + String.fromCharCode(0xE100 + kept.length - 1) + '\uE001');
    });
    const html = hljs.highlight(code.textContent, { language: lang, ignoreIllegals: true }).value;
    code.innerHTML = html.replace(/\uE000([\uE100-\uF8FF])\uE001/g, (m, c) => kept[c.charCodeAt(0) - 0xE100]);
    code.classList.add('hljs');
  });
}

// LaTeX math (":stem: latexmath"): the converter leaves \( \) and \[ \]
// around it; KaTeX typesets it. AsciiMath is left as written.
function typesetMath(root) {
  if (typeof window.renderMathInElement !== 'function') return;
  window.renderMathInElement(root, {
    delimiters: [
      { left: '\\[', right: '\\]', display: true },
      { left: '\\(', right: '\\)', display: false },
    ],
    throwOnError: false,
    strict: 'ignore',
  });
}

function findTarget(fragment) {
  let id = fragment;
  try { id = decodeURIComponent(fragment); } catch (e) { /* keep it as written */ }
  if (id === '' || id === 'top') return document.body;
  return document.getElementById(id) || document.getElementsByName(id)[0] || null;
}

function onClick(event) {
  if (event.defaultPrevented || event.button !== 0) return;
  const link = event.target.closest && event.target.closest('a[href^="#"]');
  if (!link) return;
  event.preventDefault();
  const target = findTarget(link.getAttribute('href').slice(1));
  if (target) target.scrollIntoView({ block: 'start' });
}

async function show() {
  const name = documentName();
  document.title = name;
  let text;
  try {
    text = await fetchDocument(name);
  } catch (e) {
    showMessage(name, `Quillon could not read it from its folder: ${e.message}.`);
    return;
  }
  const logger = new MemoryLogger();
  LoggerManager.setLogger(logger);
  const doc = await load(text, {
    safe: 'secure',
    attributes: { showtitle: '', sectanchors: '' }
  });
  const html = await doc.convert();
  const body = document.createElement('div');
  body.innerHTML = html;
  highlightSource(body);
  typesetMath(body);
  content.replaceChildren(...body.childNodes);
  document.body.className = doc.getDoctype() || 'article';  // the style sheet sets books apart
  const title = doc.getDocumentTitle({ sanitize: true });
  if (title) document.title = title;
  // Problems the converter noticed in the document are for whoever wants
  // to look; they are not failures of the page.
  logger.getMessages().forEach((m) => console.warn(`asciidoctor: ${m.getSeverity()}: ${m.getText()}`));
}

document.addEventListener('click', onClick);
show().catch((e) => {
  showMessage(documentName(), `The AsciiDoc converter stopped: ${e && e.message ? e.message : e}.`);
  console.error(e);
}).finally(() => document.documentElement.setAttribute('data-quillon', 'ready'));
