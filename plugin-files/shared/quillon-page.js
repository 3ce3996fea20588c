// What both pages (Markdown and AsciiDoc) do to a shown document once it is
// in the page: the notice of blocked remote images and style sheets, in-page
// links that stay in the page and answer to other renderers' heading names,
// task lists, alerts, copy buttons, wide tables and code in boxes of their
// own, and the costly work (code colours, math, diagrams) done only for what
// comes near the view, in slices short enough to keep the page responsive.
//
// The page carries a content policy: this file runs from the assets host,
// and nothing it adds runs code of the document's.
(function () {
  'use strict';

  // The hosts a page may load from; everything else is remote.
  var OWN_HOSTS = ['document.quillon.example', 'markdown.quillon.example', 'asciidoctor.quillon.example', 'page.quillon.example'];
  var SLICE_MS = 12;          // longest stretch of work before yielding
  var NEAR_VIEW_PX = 1200;    // how far ahead of the view work starts

  // ---- Time slices -------------------------------------------------------

  var jobs = [];
  var nextJob = 0;
  var sliceScheduled = false;
  var idleWaiters = [];

  function runSlice() {
    sliceScheduled = false;
    var end = performance.now() + SLICE_MS;
    while (nextJob < jobs.length && performance.now() < end) {
      var job = jobs[nextJob];
      jobs[nextJob++] = null;
      try { job(); } catch (e) { console.error('quillon:', e); }
    }
    if (nextJob < jobs.length) {
      scheduleSlice();
    } else {
      jobs = [];
      nextJob = 0;
      var waiters = idleWaiters;
      idleWaiters = [];
      waiters.forEach(function (w) { w(); });
    }
  }

  function scheduleSlice() {
    if (sliceScheduled) return;
    sliceScheduled = true;
    setTimeout(runSlice, 0);
  }

  function later(job) {
    jobs.push(job);
    scheduleSlice();
  }

  // Resolves once every job queued so far (and those they queue) has run.
  function whenIdle() {
    return new Promise(function (resolve) {
      if (nextJob >= jobs.length && !sliceScheduled) resolve();
      else idleWaiters.push(resolve);
    });
  }

  // ---- Libraries -------------------------------------------------------------

  // The code-colour, math and diagram libraries come from the assets host,
  // each loaded the first time a document needs it: evaluating one takes
  // tens of milliseconds, which a page should neither spend in one piece
  // with its own start nor spend at all on a document without code or math.
  var libraries = {};
  var loadsInFlight = [];

  function loadLibrary(assetsHost, file, name) {
    if (!libraries[file]) {
      libraries[file] = window[name] ? Promise.resolve(window[name]) : new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = assetsHost + file;
        script.onload = function () {
          if (window[name]) resolve(window[name]);
          else reject(new Error(file + ' did not load'));
        };
        script.onerror = function () { reject(new Error(file + ' could not be loaded')); };
        document.head.appendChild(script);
      });
    }
    return libraries[file];
  }

  // Queues `work(library)` once the library is there, or `otherwise()` when
  // it cannot be loaded.
  function withLibrary(assetsHost, file, name, work, otherwise) {
    loadsInFlight.push(loadLibrary(assetsHost, file, name).then(function (library) {
      later(function () { work(library); });
    }, function (e) {
      console.error('quillon:', e);
      if (otherwise) later(otherwise);
    }));
  }

  // Resolves once no work is queued and no library is on its way.
  function whenSettled() {
    return whenIdle().then(function () {
      if (!loadsInFlight.length) return null;
      var waiting = loadsInFlight;
      loadsInFlight = [];
      return Promise.all(waiting).then(whenSettled);
    });
  }

  // ---- Work near the view --------------------------------------------------

  // Work waits by the top-level block of the document that holds its
  // element. The blocks are in document order, so those near the view are
  // found by a binary search on their positions: a look costs the same in a
  // document of any length, and it lays out nothing that is off screen.
  // Changing a large document anywhere costs a pass over all of it, so
  // nothing else is changed until it comes near the view. A small document
  // gets all its work at once.
  var SMALL_DOCUMENT_BLOCKS = 400;
  var blocksParent = null;
  var everythingAtOnce = true;
  var workByBlock = new Map();
  var passScheduled = false;

  // A large page keeps most of its blocks in parts (div.quillon-part, among
  // the top-level blocks) that the browser lays out only near the view; the
  // blocks of a part count as top-level blocks.
  function isPart(element) {
    return element.parentNode === blocksParent && element.classList.contains('quillon-part');
  }

  function blockOf(element) {
    var block = element;
    while (block && block.parentNode !== blocksParent && !(block.parentNode && isPart(block.parentNode))) {
      block = block.parentNode;
    }
    return block;
  }

  function countBlocks(root) {
    var n = 0;
    for (var el = root.firstElementChild; el; el = el.nextElementSibling) {
      n += el.classList.contains('quillon-part') ? el.childElementCount : 1;
    }
    return n;
  }

  function whenNearView(element, work) {
    var block = everythingAtOnce ? null : blockOf(element);
    if (!block) {
      later(work);
      return;
    }
    var list = workByBlock.get(block);
    if (list) list.push(work);
    else workByBlock.set(block, [work]);
    schedulePass();
  }

  function afterNextFrame(f) {
    requestAnimationFrame(function () { setTimeout(f, 0); });
  }

  function schedulePass() {
    if (passScheduled || workByBlock.size === 0) return;
    passScheduled = true;
    // Just after a frame, when the layout is fresh and positions cost
    // nothing to read.
    afterNextFrame(function () {
      passScheduled = false;
      runNearView();
    });
  }

  function runNearView() {
    nearView(blocksParent.children, -NEAR_VIEW_PX, window.innerHeight + NEAR_VIEW_PX);
  }

  // Hands on the work of the blocks between `top` and `bottom`; false once
  // a block below `bottom` has been seen.
  function nearView(blocks, top, bottom) {
    var lo = 0;
    var hi = blocks.length;
    while (lo < hi) {  // the first block whose bottom is below `top`
      var mid = (lo + hi) >> 1;
      if (blocks[mid].getBoundingClientRect().bottom < top) lo = mid + 1;
      else hi = mid;
    }
    for (var i = lo; i < blocks.length; i++) {
      if (blocks[i].getBoundingClientRect().top > bottom) return false;
      if (isPart(blocks[i])) {
        if (!nearView(blocks[i].children, top, bottom)) return false;
        continue;
      }
      var list = workByBlock.get(blocks[i]);
      if (list) {
        workByBlock.delete(blocks[i]);
        list.forEach(later);
      }
    }
    return true;
  }

  window.addEventListener('scroll', schedulePass, { passive: true });
  window.addEventListener('resize', schedulePass);

  // ---- Remote images and style sheets -------------------------------------

  function isRemote(url) {
    if (!url) return false;
    var u;
    try { u = new URL(url, document.baseURI); } catch (e) { return false; }
    if (u.protocol === 'data:' || u.protocol === 'blob:' || u.protocol === 'about:') return false;
    return !(u.protocol === 'http:' && OWN_HOSTS.indexOf(u.hostname) >= 0);
  }

  function anyRemoteInSrcset(srcset) {
    return (srcset || '').split(',').some(function (part) {
      return isRemote(part.trim().split(/\s+/)[0]);
    });
  }

  // Counts what the content policy keeps out, marks blocked images so that
  // they show their text, and puts a short notice in front of the document.
  // Adds the remote images and style sheets under `container` to `counts`
  // ({ images, styles }) and marks the images. An element already counted
  // (for a container around this one) is not counted again.
  var counted = new WeakSet();
  function firstCount(el) {
    if (counted.has(el)) return false;
    counted.add(el);
    return true;
  }

  function countBlocked(container, counts) {
    container.querySelectorAll('img, picture source, input[type="image"], video[poster]').forEach(function (el) {
      if (!firstCount(el)) return;
      var remote = isRemote(el.getAttribute('src')) || anyRemoteInSrcset(el.getAttribute('srcset')) ||
        isRemote(el.getAttribute('poster'));
      if (!remote) return;
      if (el.tagName !== 'SOURCE') counts.images++;
      if (el.tagName === 'IMG') el.classList.add('quillon-blocked');
    });
    container.querySelectorAll('svg image').forEach(function (el) {
      if (firstCount(el) && isRemote(el.getAttribute('href') || el.getAttribute('xlink:href'))) counts.images++;
    });
    container.querySelectorAll('link[rel~="stylesheet" i]').forEach(function (el) {
      if (firstCount(el) && isRemote(el.getAttribute('href'))) counts.styles++;
    });
    container.querySelectorAll('style').forEach(function (el) {
      if (firstCount(el) && /@import\s+(url\()?\s*['"]?(https?:)?\/\//i.test(el.textContent)) counts.styles++;
    });
  }

  // The notice of what was blocked under `root` (and in the page's head),
  // placed first in `noticeParent`; null when nothing was.
  function reportBlocked(root, noticeParent) {
    var counts = { images: 0, styles: 0 };
    countBlocked(root, counts);
    return showBlockedNotice(counts, noticeParent);
  }

  function showBlockedNotice(counts, noticeParent) {
    if (document.head) countBlocked(document.head, counts);
    var images = counts.images;
    var styles = counts.styles;
    if (images + styles === 0) return null;
    var parts = [];
    if (images) parts.push(images + (images === 1 ? ' remote image' : ' remote images'));
    if (styles) parts.push(styles + (styles === 1 ? ' remote style sheet' : ' remote style sheets'));
    var notice = document.createElement('p');
    notice.className = 'quillon-blocked-notice';
    notice.setAttribute('role', 'note');
    notice.dataset.images = String(images);
    notice.dataset.styles = String(styles);
    notice.textContent = parts.join(' and ') + ' not loaded';
    notice.title = 'Quillon loads nothing from outside the document\u2019s folder. ' +
      'The page template (loader.html in the plug-in folder) says how to allow remote images.';
    noticeParent.insertBefore(notice, noticeParent.firstChild);
    return notice;
  }

  // A refresh or redirect written in the document: made inert before the
  // nodes reach the page (a content policy does not stop it).
  function neutraliseRefresh(root) {
    root.querySelectorAll('meta').forEach(function (m) { m.remove(); });
    root.querySelectorAll('base').forEach(function (b) { b.remove(); });
  }

  // ---- Headings and in-page links ------------------------------------------

  // "Getting started!" -> "getting-started", as the common Markdown sites
  // name headings; repeated names get "-1", "-2", ...
  function slug(text) {
    return text.trim().toLowerCase().replace(/[^\p{L}\p{M}\p{N}\s_-]/gu, '').replace(/\s/g, '-');
  }

  var slugTargets = null;
  function headingsBySlug(root) {
    if (slugTargets) return slugTargets;
    slugTargets = new Map();
    var seen = new Map();
    root.querySelectorAll('h1, h2, h3, h4, h5, h6').forEach(function (h) {
      var base = slug(h.textContent);
      var count = seen.get(base) || 0;
      seen.set(base, count + 1);
      var name = count ? base + '-' + count : base;
      if (!slugTargets.has(name)) slugTargets.set(name, h);
      if (!slugTargets.has(base)) slugTargets.set(base, h);
    });
    return slugTargets;
  }

  function findTarget(root, fragment) {
    var name = fragment;
    try { name = decodeURIComponent(fragment); } catch (e) { /* keep it as written */ }
    if (name === '' || name === 'top') return document.body;
    return document.getElementById(name) || document.getElementsByName(name)[0] ||
      headingsBySlug(root).get(name) || headingsBySlug(root).get(slug(name)) || null;
  }

  // The page's base is the document's folder, so a plain "#id" link would
  // leave the page; such clicks scroll within it instead.
  function keepLinksInPage(root) {
    document.addEventListener('click', function (event) {
      if (event.defaultPrevented || event.button !== 0) return;
      var link = event.target.closest && event.target.closest('a[href^="#"]');
      if (!link) return;
      event.preventDefault();
      var target = findTarget(root, link.getAttribute('href').slice(1));
      if (!target) return;
      target.scrollIntoView({ block: 'start' });
      target.classList.remove('quillon-target');
      void target.offsetWidth;  // restart the flash when clicked twice
      target.classList.add('quillon-target');
    });
  }

  function addHeadingAnchor(h) {
    if (h.querySelector(':scope > a.anchor')) return;
    var a = document.createElement('a');
    a.className = 'anchor';
    a.href = '#' + h.id;
    a.setAttribute('aria-label', 'Link to this section');
    h.insertBefore(a, h.firstChild);
  }

  // ---- Task lists and alerts -------------------------------------------------

  var TASK = /^\[([ xX])\][ \t\u00A0]/;

  // "[ ] text" or "[x] text" opening a list item: a checkbox.
  function makeTask(text) {
    var m = TASK.exec(text.data);
    if (!m) return;
    var holder = text.parentNode;
    var item = holder.tagName === 'LI' ? holder : holder.tagName === 'P' && holder.parentNode.tagName === 'LI' &&
      holder.parentNode.firstElementChild === holder ? holder.parentNode : null;
    if (!item || holder.firstChild !== text) return;
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.disabled = true;
    box.checked = m[1] !== ' ';
    box.className = 'task-list-item-checkbox';
    text.data = text.data.slice(m[0].length);
    holder.insertBefore(box, text);
    holder.insertBefore(document.createTextNode(' '), text);
    item.classList.add('task-list-item');
    if (item.parentNode) item.parentNode.classList.add('contains-task-list');
  }

  var ALERT = /^\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\][ \t]*(?:\n|$)/i;
  var ALERT_TITLES = { note: 'Note', tip: 'Tip', important: 'Important', warning: 'Warning', caution: 'Caution' };

  // "> [!NOTE]" on the first line of a quote: a callout.
  function makeAlert(text) {
    var p = text.parentNode;
    var quote = p && p.parentNode;
    if (!quote || p.tagName !== 'P' || quote.tagName !== 'BLOCKQUOTE' || quote.firstElementChild !== p || p.firstChild !== text) return;
    var m = ALERT.exec(text.data);
    if (!m) return;
    var kind = m[1].toLowerCase();
    text.data = text.data.slice(m[0].length);
    if (text.data === '' && text.nextSibling && text.nextSibling.tagName === 'BR') text.nextSibling.remove();
    if (p.textContent.trim() === '' && p.children.length === 0) p.remove();
    var title = document.createElement('p');
    title.className = 'quillon-alert-title';
    title.textContent = ALERT_TITLES[kind];
    quote.insertBefore(title, quote.firstChild);
    quote.classList.add('quillon-alert', 'quillon-alert-' + kind);
  }

  // ---- Math ------------------------------------------------------------------

  var MATH = /\\\(([\s\S]+?)\\\)|\\\[([\s\S]+?)\\\]/g;
  var NO_MATH_INSIDE = 'code, pre, script, style, textarea, kbd, samp';

  function typesetText(katex, text, prepare) {
    if (!text.parentNode) return;
    var data = text.data;
    var fragment = document.createDocumentFragment();
    var last = 0;
    MATH.lastIndex = 0;
    var m;
    while ((m = MATH.exec(data)) !== null) {
      if (m.index > last) fragment.appendChild(document.createTextNode(data.slice(last, m.index)));
      var display = m[2] !== undefined;
      var tex = prepare(display ? m[2] : m[1]);
      var span = document.createElement('span');
      try {
        katex.render(tex, span, { displayMode: display, throwOnError: false, strict: 'ignore' });
      } catch (e) {
        span.textContent = m[0];
      }
      fragment.appendChild(span);
      last = MATH.lastIndex;
    }
    if (last === 0) return;
    if (last < data.length) fragment.appendChild(document.createTextNode(data.slice(last)));
    text.parentNode.replaceChild(fragment, text);
  }

  function hasMath(data) {
    return (data.indexOf('\\(') >= 0 && data.indexOf('\\)') >= 0) || (data.indexOf('\\[') >= 0 && data.indexOf('\\]') >= 0);
  }

  // ---- Code: colours, copy buttons, diagrams, wide boxes ---------------------

  function highlightCode(hljs, code, lang) {
    if (!hljs.getLanguage(lang)) return;
    // Elements inside the code (callout markers) are set aside as private-use
    // tokens and put back after colouring.
    var kept = [];
    Array.prototype.slice.call(code.children).forEach(function (el) {
      kept.push(el.outerHTML);
      el.replaceWith('\uE000' + String.fromCharCode(0xE100 + kept.length - 1) + '\uE001');
    });
    var html = hljs.highlight(code.textContent, { language: lang, ignoreIllegals: true }).value;
    code.innerHTML = kept.length === 0 ? html : html.replace(/\uE000([\uE100-\uF8FF])\uE001/g, function (m, c) {
      return kept[c.charCodeAt(0) - 0xE100];
    });
    code.classList.add('hljs');
    code.parentNode.setAttribute('data-lang', hljs.getLanguage(lang).name || lang);
  }

  function copyText(text, done) {
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(function () { done(true); }, function () { done(false); });
      return;
    }
    // Outside a secure context: copy a selection of a scratch element.
    var scratch = document.createElement('textarea');
    scratch.value = text;
    scratch.setAttribute('readonly', '');
    scratch.className = 'quillon-copy-scratch';
    document.body.appendChild(scratch);
    var selection = document.getSelection();
    var kept = selection.rangeCount ? selection.getRangeAt(0) : null;
    scratch.select();
    var ok = false;
    try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
    scratch.remove();
    if (kept) { selection.removeAllRanges(); selection.addRange(kept); }
    done(ok);
  }

  function addCopyButton(pre) {
    if (pre.querySelector(':scope > .quillon-copy')) return;
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'quillon-copy';
    button.textContent = 'Copy';
    button.title = 'Copy the code';
    button.addEventListener('click', function () {
      var code = pre.querySelector('code') || pre;
      var text = Array.prototype.filter.call(code.childNodes, function (n) { return n !== button; })
        .map(function (n) { return n.textContent; }).join('');
      copyText(text, function (ok) {
        button.textContent = ok ? 'Copied' : 'Copy failed';
        setTimeout(function () { button.textContent = 'Copy'; }, 1500);
      });
    });
    pre.classList.add('quillon-has-copy');
    pre.appendChild(button);
  }

  // Tables and code wider than the text column scroll in a box of their own,
  // which grows into the room beside the column on wide windows. Boxes are
  // measured in batches, once a frame: all writes, one layout, all reads.
  var measured = new Set();  // every box looked at, for a new look on resizing
  var toWiden = new Set();
  var widenScheduled = false;

  function widen(el) {
    measured.add(el);
    toWiden.add(el);
    if (widenScheduled) return;
    widenScheduled = true;
    afterNextFrame(function () {
      widenScheduled = false;
      var batch = Array.from(toWiden);
      toWiden.clear();
      widenBatch(batch);
    });
  }

  function widenBatch(els) {
    // Code that does not overflow its box fits the column as it stands
    // (read while the layout is fresh, before anything is changed).
    els = els.filter(function (el) {
      return el.isConnected && (el.tagName !== 'PRE' || el.classList.contains('quillon-widened') || el.scrollWidth > el.clientWidth);
    });
    if (els.length === 0) return;
    // The width each would take without the column's limit (a table wraps
    // its cells to fit, so its scroll width does not tell).
    // Where each sits in the column as it stands, then the width it would
    // take without the column's limit (a table wraps its cells to fit, so
    // its scroll width does not tell): two layouts for the whole batch.
    els.forEach(function (el) {
      el.classList.remove('quillon-widened');
      el.style.marginLeft = '';
      el.style.width = '';
      el.style.maxWidth = '';
    });
    var columns = els.map(function (el) { return el.getBoundingClientRect(); });
    els.forEach(function (el) {
      el.style.maxWidth = 'none';
      el.style.width = 'max-content';
      el.style.boxSizing = 'border-box';
    });
    var view = document.documentElement.clientWidth;
    var needs = els.map(function (el) { return el.getBoundingClientRect().width; });
    els.forEach(function (el, i) {
      var margin = 16;
      var column = columns[i];
      var width = Math.min(needs[i], view - 2 * margin, 1600);
      el.style.width = '';
      el.style.maxWidth = '';
      el.style.boxSizing = '';
      if (width <= column.width + 1) return;
      var left = column.left + column.width / 2 - width / 2;
      left = Math.max(margin, Math.min(left, view - margin - width));
      el.style.width = width + 'px';
      el.style.maxWidth = 'none';
      el.style.marginLeft = (left - column.left) + 'px';
      el.classList.add('quillon-widened');
    });
  }

  var resizeTimer = 0;
  window.addEventListener('resize', function () {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () { widenBatch(Array.from(measured)); }, 100);
  });

  var mermaidLoading = null;
  var diagramCount = 0;
  function loadMermaid(assetsHost) {
    if (!mermaidLoading) {
      mermaidLoading = loadLibrary(assetsHost, 'mermaid/mermaid.min.js', 'mermaid').then(function (mermaid) {
        var dark = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches;
        mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: dark ? 'dark' : 'default' });
        return mermaid;
      }, function () {
        throw new Error('the diagram library could not be loaded');
      });
    }
    return mermaidLoading;
  }

  var pendingDiagrams = 0;
  var diagramsDone = [];
  function drawDiagram(pre, source, assetsHost) {
    pendingDiagrams++;
    loadMermaid(assetsHost).then(function (mermaid) {
      return mermaid.render('quillon-diagram-' + (++diagramCount), source);
    }).then(function (result) {
      var figure = document.createElement('div');
      figure.className = 'quillon-diagram';
      figure.innerHTML = result.svg;
      pre.replaceWith(figure);
    }, function (e) {
      pre.classList.add('quillon-diagram-error');
      pre.title = 'The diagram could not be drawn: ' + (e && e.message ? e.message : e);
    }).then(function () {
      if (--pendingDiagrams === 0) { diagramsDone.forEach(function (f) { f(); }); diagramsDone = []; }
    });
  }

  // ---- The whole -------------------------------------------------------------

  // Enhances the document under `root`. Options: assetsHost (URL of the
  // page's own files, ending in "/"), codeLanguage(code) -> language name or
  // "" for a code block, prepareTex(tex) -> tex, tasks, alerts, anchors
  // (booleans), emptyText, growing (the document is still arriving in parts:
  // each is handed to enhanceAdded, and grown() says that all are in).
  // Returns a promise that settles when the work of the first view is done.
  var enhanced = null;
  function enhance(root, options) {
    enhanced = {
      root: root,
      options: options,
      prepareTex: options.prepareTex || function (t) { return t; },
      blocked: { images: 0, styles: 0 },
    };
    keepLinksInPage(root);
    blocksParent = root;
    everythingAtOnce = !options.growing && countBlocks(root) < SMALL_DOCUMENT_BLOCKS;

    registerWork(root);
    if (!options.growing) finishWhole();

    // The first view's work: the registrations above, then one frame for the
    // look at what is near the view, then that work.
    return whenIdle().then(function () {
      schedulePass();
      return new Promise(function (resolve) { requestAnimationFrame(function () { setTimeout(resolve, 0); }); });
    }).then(whenSettled).then(function () {
      return pendingDiagrams ? new Promise(function (resolve) { diagramsDone.push(resolve); }) : null;
    });
  }

  // A part that has joined a growing document.
  function enhanceAdded(part) {
    if (!enhanced) return;
    slugTargets = null;
    registerWork(part);
  }

  // A growing document is whole: what looks at all of it.
  function grown() {
    if (enhanced) finishWhole();
    return whenSettled();
  }

  function finishWhole() {
    var root = enhanced.root;
    if (root.children.length === 0 && !root.textContent.trim()) {
      var empty = document.createElement('p');
      empty.className = 'quillon-empty';
      empty.textContent = enhanced.options.emptyText || 'This document is empty.';
      root.appendChild(empty);
    }
    later(function () { showBlockedNotice(enhanced.blocked, root); });
  }

  // Registers the work of the elements under `container` with the view.
  function registerWork(container) {
    var options = enhanced.options;
    var prepareTex = enhanced.prepareTex;
    var blocked = enhanced.blocked;
    later(function () { countBlocked(container, blocked); });
    // Code blocks: colours, a copy button, diagrams; all near the view.
    var blocks = container.querySelectorAll('pre');
    var i = 0;
    function registerBlocks() {
      var end = i + 500;
      for (; i < blocks.length && i < end; i++) {
        (function (pre) {
          var code = pre.querySelector(':scope > code');
          var lang = code ? options.codeLanguage(code) : '';
          if (lang === 'mermaid') {
            var source = code.textContent;
            whenNearView(pre, function () { drawDiagram(pre, source, options.assetsHost); });
            return;
          }
          var finish = function () {
            addCopyButton(pre);
            widen(pre);
          };
          whenNearView(pre, !code || !lang ? finish : function () {
            withLibrary(options.assetsHost, 'highlight/highlight.min.js', 'hljs', function (hljs) {
              highlightCode(hljs, code, lang);
              finish();
            }, finish);
          });
        })(blocks[i]);
      }
      if (i < blocks.length) later(registerBlocks);
    }
    later(registerBlocks);

    var tables = container.querySelectorAll('table');
    var t = 0;
    function registerTables() {
      var end = t + 500;
      for (; t < tables.length && t < end; t++) {
        (function (table) { whenNearView(table, function () { widen(table); }); })(tables[t]);
      }
      if (t < tables.length) later(registerTables);
    }
    later(registerTables);

    if (options.anchors) {
      var headings = container.querySelectorAll('h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]');
      var h = 0;
      var anchorSlice = function () {
        var end = h + 1000;
        for (; h < headings.length && h < end; h++) {
          (function (heading) { whenNearView(heading, function () { addHeadingAnchor(heading); }); })(headings[h]);
        }
        if (h < headings.length) later(anchorSlice);
      };
      later(anchorSlice);
    }

    // One walk over the text, in slices: task items and alerts at once, math
    // near the view.
    // The walk covers what the container holds now: parts that join a
    // growing document later are walked on their own.
    var tops = Array.prototype.slice.call(container.childNodes);
    var topIndex = 0;
    var walker = null;
    function nextText() {
      for (;;) {
        if (walker) {
          var next = walker.nextNode();
          if (next) return next;
          walker = null;
        }
        if (topIndex >= tops.length) return null;
        var top = tops[topIndex++];
        if (top.nodeType === Node.TEXT_NODE) return top;
        if (top.nodeName === 'NOSCRIPT') continue;  // parts still to come
        walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
      }
    }
    function walkSlice() {
      var end = performance.now() + SLICE_MS;
      var text;
      var n = 0;
      while ((text = nextText()) !== null) {
        var data = text.data;
        var first = data.charCodeAt(0);
        if (first === 91 /* [ */ && (options.tasks || options.alerts)) {
          (function (x) {
            whenNearView(x.parentNode, function () {
              if (options.tasks) makeTask(x);
              if (options.alerts) makeAlert(x);
            });
          })(text);
        }
        if (data.indexOf('\\') >= 0 && hasMath(data) && !text.parentNode.closest(NO_MATH_INSIDE)) {
          var holder = text.parentNode.closest('p, li, td, th, dd, dt, h1, h2, h3, h4, h5, h6, blockquote, div') || text.parentNode;
          (function (x) {
            whenNearView(holder, function () {
              withLibrary(options.assetsHost, 'katex/katex.min.js', 'katex', function (katex) {
                typesetText(katex, x, prepareTex);
              });
            });
          })(text);
        }
        if ((++n & 31) === 0 && performance.now() > end) {
          later(walkSlice);
          return;
        }
      }
    }
    later(walkSlice);
  }

  window.QuillonPage = {
    enhance: enhance,
    enhanceAdded: enhanceAdded,
    grown: grown,
    neutraliseRefresh: neutraliseRefresh,
    reportBlocked: reportBlocked,
    slug: slug,
    whenSettled: whenSettled,
  };
}());
