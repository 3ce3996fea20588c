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

  try { nameThePage(); } catch (e) { console.error('quillon:', e); }
  var page = window.QuillonPage;
  var done = page ? page.enhance(root, {
    assetsHost: 'http://markdown.quillon.example/',
    codeLanguage: codeLanguage,
    tasks: true,
    alerts: true,
    anchors: true,
    emptyText: 'This document is empty.',
  }) : Promise.resolve();
  done.catch(function (e) { console.error('quillon:', e); }).then(function () {
    document.documentElement.setAttribute('data-quillon', 'ready');
  });
}());
