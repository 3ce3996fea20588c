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

  // A large document comes with most of its body in parts that the browser
  // neither parses nor shows (the page builder cuts it where top-level
  // blocks start): as the text of <noscript> elements in the page, or, for a
  // body too large to come with the page, in a file of the page host that a
  // <noscript> with "data-src" names, with the size in bytes of each part in
  // "data-bytes". The parts are built into the page one by one, each after
  // a frame, so that the page never waits long: each becomes a block of its
  // own (div.quillon-part) that the browser lays out only near the view.
  // They are parsed inert (nothing in them runs). Whatever needs the whole
  // document takes the rest at once: an in-page link, a change of the
  // address's fragment, the host's find and printing.
  var SLICE_MS = 8;
  var PX_PER_BYTE = 0.3;  // a part's height until it has been laid out
  var holders = Array.prototype.slice.call(root.querySelectorAll(':scope > noscript.quillon-later'));
  var pending = [];  // parts in order: { holder, text or bytes, last (the holder goes with it) }
  var partsFile = null;  // the holder whose parts are still on their way from the page host
  var whenComplete = [];

  holders.forEach(function (holder) {
    if (!holder.hasAttribute('data-src')) pending.push({ holder: holder, text: holder.textContent, last: true });
    else if (!partsFile) partsFile = holder;
    else holder.remove();
  });

  // Queues the parts of the file's bytes; a size list that does not match
  // the bytes still loses nothing.
  function queueFileParts(bytes) {
    var holder = partsFile;
    partsFile = null;
    var sizes = (holder.getAttribute('data-bytes') || '').split(/\s+/).map(Number);
    var at = 0;
    sizes.forEach(function (size) {
      if (!(size > 0) || at + size > bytes.length) return;
      pending.push({ holder: holder, bytes: bytes.subarray(at, at + size), last: false });
      at += size;
    });
    if (at < bytes.length) pending.push({ holder: holder, bytes: bytes.subarray(at), last: false });
    pending.push({ holder: holder, text: '', last: true });
  }

  function missingParts() {
    var holder = partsFile;
    partsFile = null;
    var notice = document.createElement('p');
    notice.className = 'quillon-notice';
    notice.textContent = 'The rest of this document could not be loaded.';
    root.replaceChild(notice, holder);
  }

  // The file's bytes at once, for whatever needs the whole document before
  // they have arrived. When they cannot be had at once, the fetch on its way
  // still brings them.
  function takePartsFileNow() {
    var request = new XMLHttpRequest();
    try {
      request.open('GET', partsFile.getAttribute('data-src'), false);
      request.overrideMimeType('text/plain; charset=x-user-defined');
      request.send();
    } catch (e) {
      console.error('quillon:', e);
      return;
    }
    if (request.status !== 200) return;
    var text = request.responseText;
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    queueFileParts(bytes);
  }

  var decoder = new TextDecoder();
  function buildPart(item) {
    var text = item.text !== undefined ? item.text : decoder.decode(item.bytes);
    if (text) {
      var scratch = document.createElement('template');
      scratch.innerHTML = text;
      var part = document.createElement('div');
      part.className = 'quillon-part';
      part.style.containIntrinsicSize = 'auto ' + Math.round(text.length * PX_PER_BYTE) + 'px';
      part.appendChild(scratch.content);
      root.insertBefore(part, item.holder);
      if (enhancing && window.QuillonPage) window.QuillonPage.enhanceAdded(part);
    }
    if (item.last) item.holder.remove();
  }

  function isComplete() {
    return pending.length === 0 && partsFile === null;
  }

  function buildUntil(deadline) {
    while (pending.length) {
      buildPart(pending.shift());
      if (performance.now() > deadline) break;
    }
    if (!isComplete()) return;
    var waiting = whenComplete;
    whenComplete = [];
    waiting.forEach(function (f) { f(); });
  }

  function completeNow() {
    if (partsFile) takePartsFileNow();
    buildUntil(Infinity);
  }

  var sliceScheduled = false;
  function buildSlice() {
    sliceScheduled = false;
    buildUntil(performance.now() + SLICE_MS);
    if (pending.length) scheduleSlice();
  }
  function scheduleSlice() {
    if (sliceScheduled) return;
    sliceScheduled = true;
    requestAnimationFrame(function () { setTimeout(buildSlice, 0); });
  }

  // The file is read chunk by chunk, yielding to the page between slices:
  // chunks that are already there would otherwise all be taken in one go,
  // holding the page for as long as that takes.
  function readChunks(reader, chunks) {
    return new Promise(function (resolve, reject) {
      function readSlice() {
        var end = performance.now() + SLICE_MS;
        (function readOne() {
          reader.read().then(function (step) {
            if (step.done) {
              resolve(chunks);
              return;
            }
            chunks.push(step.value);
            if (performance.now() > end) setTimeout(readSlice, 0);
            else readOne();
          }, reject);
        })();
      }
      readSlice();
    });
  }

  function joinChunks(chunks) {
    var size = chunks.reduce(function (sum, chunk) { return sum + chunk.length; }, 0);
    var bytes = new Uint8Array(size);
    var at = 0;
    chunks.forEach(function (chunk) {
      bytes.set(chunk, at);
      at += chunk.length;
    });
    return bytes;
  }

  if (partsFile) {
    var source = partsFile;
    fetch(source.getAttribute('data-src')).then(function (response) {
      if (!response.ok) throw new Error('the rest of the document: HTTP ' + response.status);
      return readChunks(response.body.getReader(), []);
    }).then(function (chunks) {
      if (partsFile !== source) return;  // taken at once meanwhile
      queueFileParts(joinChunks(chunks));
      scheduleSlice();
    }, function (e) {
      console.error('quillon:', e);
      if (partsFile !== source) return;
      missingParts();
      buildUntil(performance.now() + SLICE_MS);
    });
  }

  // The finishing touches start with the first part; each later part gets
  // them as it joins. The page is ready once the first view's work is done
  // and every part is in.
  var enhancing = null;
  function enhance() {
    var page = window.QuillonPage;
    if (!page) {
      enhancing = Promise.resolve();
    } else {
      var growing = !isComplete();
      enhancing = page.enhance(root, {
        assetsHost: 'http://markdown.quillon.example/',
        codeLanguage: codeLanguage,
        tasks: true,
        alerts: true,
        anchors: true,
        emptyText: 'This document is empty.',
        growing: growing,
      });
      if (growing) {
        var whole = new Promise(function (resolve) { whenComplete.push(function () { resolve(page.grown()); }); });
        enhancing = Promise.all([enhancing, whole]);
      }
    }
    enhancing.catch(function (e) { console.error('quillon:', e); }).then(function () {
      document.documentElement.setAttribute('data-quillon', 'ready');
    });
  }

  try { nameThePage(); } catch (e) { console.error('quillon:', e); }
  enhance();
  if (!isComplete()) {
    window.addEventListener('click', function (event) {
      if (!isComplete() && event.target.closest && event.target.closest('a[href^="#"]')) completeNow();
    }, true);
    window.addEventListener('hashchange', function () {
      if (isComplete()) return;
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
    if (pending.length) scheduleSlice();
  }
}());
