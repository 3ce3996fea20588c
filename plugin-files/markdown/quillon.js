// The Markdown page, once its body is parsed: the page's title, then the
// shared finishing touches (quillon-page.js): blocked remote content counted,
// in-page links, task lists, alerts, and code colours, math and diagrams for
// what comes near the view.
(function () {
  'use strict';

  var root = document.querySelector('.markdown-body') || document.body;

  // The title: the front matter's title, else the first top-level heading,
  // else the file name the template carries.
  function nameThePage() {
    var titleRow = Array.prototype.find.call(root.querySelectorAll('.quillon-front-matter th'), function (th) {
      return th.textContent.trim().toLowerCase() === 'title';
    });
    var fromMatter = titleRow && titleRow.nextElementSibling ? titleRow.nextElementSibling.textContent.trim() : '';
    var h = root.querySelector('h1');
    var title = fromMatter || (h ? h.textContent.trim() : '');
    if (title) document.title = title;
  }

  function codeLanguage(code) {
    var m = /(?:^|\s)language-(\S+)/.exec(code.className);
    return m ? m[1].toLowerCase() : '';
  }

  // A large document comes with most of its body as text in <noscript>
  // parts (the page builder cuts it where top-level blocks start), which the
  // browser neither parses nor shows. They are built into the page one by
  // one, each after a frame, so that the page never waits long: each part
  // becomes a block of its own (div.quillon-part) that the browser lays out
  // only near the view. They are parsed inert (nothing in them runs) and
  // take the parts' places. Whatever needs the whole document takes the
  // rest at once: an in-page link, a change of the address's fragment, the
  // host's find and printing.
  var SLICE_MS = 8;
  var PX_PER_BYTE = 0.3;  // a part's height until it has been laid out
  var pending = Array.prototype.slice.call(root.querySelectorAll(':scope > noscript.quillon-later'));
  var whenComplete = [];

  function buildPart(holder) {
    var text = holder.textContent;
    var scratch = document.createElement('template');
    scratch.innerHTML = text;
    var part = document.createElement('div');
    part.className = 'quillon-part';
    part.style.containIntrinsicSize = 'auto ' + Math.round(text.length * PX_PER_BYTE) + 'px';
    part.appendChild(scratch.content);
    root.replaceChild(part, holder);
  }

  function buildUntil(deadline) {
    while (pending.length) {
      buildPart(pending.shift());
      if (performance.now() > deadline) break;
    }
    if (pending.length) return;
    var waiting = whenComplete;
    whenComplete = [];
    waiting.forEach(function (f) { f(); });
  }

  function completeNow() {
    if (pending.length) buildUntil(Infinity);
  }

  function buildSlice() {
    buildUntil(performance.now() + SLICE_MS);
    if (pending.length) requestAnimationFrame(function () { setTimeout(buildSlice, 0); });
  }

  var enhancing = null;
  function enhanceOnce() {
    if (enhancing) return enhancing;
    var page = window.QuillonPage;
    enhancing = page ? page.enhance(root, {
      assetsHost: 'http://markdown.quillon.example/',
      codeLanguage: codeLanguage,
      tasks: true,
      alerts: true,
      anchors: true,
      emptyText: 'This document is empty.',
    }) : Promise.resolve();
    enhancing.catch(function (e) { console.error('quillon:', e); }).then(function () {
      document.documentElement.setAttribute('data-quillon', 'ready');
    });
    return enhancing;
  }

  function start() {
    try { nameThePage(); } catch (e) { console.error('quillon:', e); }
    enhanceOnce();
  }
  if (pending.length) {
    whenComplete.push(start);
    window.addEventListener('click', function (event) {
      if (pending.length && event.target.closest && event.target.closest('a[href^="#"]')) {
        completeNow();
        enhanceOnce();  // its handler takes this click on its way up
      }
    }, true);
    window.addEventListener('hashchange', function () {
      if (!pending.length) return;
      completeNow();
      var name = location.hash.slice(1);
      try { name = decodeURIComponent(name); } catch (e) { /* keep it as written */ }
      var target = document.getElementById(name);
      if (target) target.scrollIntoView({ block: 'start' });
    });
    window.addEventListener('beforeprint', completeNow);
    var find = window.find;
    if (typeof find === 'function') {
      window.find = function () {
        completeNow();
        return find.apply(window, arguments);
      };
    }
    buildSlice();
  } else {
    start();
  }
}());
