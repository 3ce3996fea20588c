// Finishing touches of the Markdown page, run once the body is parsed:
// colours for fenced code, typeset math, header anchors and in-page links.
// The page has a <base> on the document's folder, so a plain "#id" link
// would leave the page; clicks on such links scroll within it instead.
(function () {
  'use strict';

  var root = document.querySelector('.markdown-body') || document.body;

  // SmartyPants runs over the whole HTML, math included: it turns quotes,
  // dashes and dots into typographic characters and a doubled backslash
  // into a single one. Give TeX back what was written. Row breaks are
  // restored inside \begin..\end environments only, where a backslash
  // before a space or line end is a lost "\\" (an even run of backslashes
  // is left alone, so math that SmartyPants did not touch stays as it is).
  var SMARTY_TO_TEX = [
    [/\u2019/g, "'"], [/\u2018/g, '`'], [/\u201D/g, "''"], [/\u201C/g, '``'],
    [/\u2014/g, '---'], [/\u2013/g, '--'], [/\u2026/g, '...']
  ];
  var ENVIRONMENT = /\\begin\{([a-zA-Z*]+)\}[\s\S]*?\\end\{\1\}/g;
  var LONE_BACKSLASH_BEFORE_SPACE = /(^|[^\\])((?:\\\\)*)\\(?=\s)/g;

  function texFromSmarty(tex) {
    var s = SMARTY_TO_TEX.reduce(function (t, r) { return t.replace(r[0], r[1]); }, tex);
    return s.replace(ENVIRONMENT, function (env) {
      return env.replace(LONE_BACKSLASH_BEFORE_SPACE, '$1$2\\\\');
    });
  }

  function typesetMath() {
    if (typeof window.renderMathInElement !== 'function') return;
    window.renderMathInElement(root, {
      delimiters: [
        { left: '\\[', right: '\\]', display: true },
        { left: '\\(', right: '\\)', display: false }
      ],
      throwOnError: false,
      strict: 'ignore',
      preProcess: texFromSmarty
    });
  }

  function highlightCode() {
    var hljs = window.hljs;
    if (!hljs) return;
    root.querySelectorAll('pre > code[class*="language-"]').forEach(function (code) {
      var m = /(?:^|\s)language-(\S+)/.exec(code.className);
      var lang = m && hljs.getLanguage(m[1]) ? m[1] : null;
      if (!lang) return;  // unknown or missing language: leave the text plain
      code.innerHTML = hljs.highlight(code.textContent, { language: lang, ignoreIllegals: true }).value;
      code.classList.add('hljs');
      code.parentNode.setAttribute('data-lang', hljs.getLanguage(lang).name || lang);
    });
  }

  function addHeaderAnchors() {
    root.querySelectorAll('h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]').forEach(function (h) {
      var a = document.createElement('a');
      a.className = 'anchor';
      a.href = '#' + h.id;
      a.setAttribute('aria-label', 'Link to this section');
      h.insertBefore(a, h.firstChild);
    });
  }

  // "Getting started!" -> "getting-started", as most Markdown sites name
  // their header anchors, so links written for them work here too.
  function slug(text) {
    return text.trim().toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').replace(/\s/g, '-');
  }

  function findTarget(fragment) {
    var name = fragment;
    try { name = decodeURIComponent(fragment); } catch (e) { /* keep it as written */ }
    if (name === '' || name === 'top') return document.body;
    var el = document.getElementById(name) || document.getElementsByName(name)[0];
    if (el) return el;
    var wanted = slug(name);
    return Array.prototype.find.call(root.querySelectorAll('h1, h2, h3, h4, h5, h6'), function (h) {
      return slug(h.textContent) === wanted;
    }) || null;
  }

  function onClick(event) {
    if (event.defaultPrevented || event.button !== 0) return;
    var link = event.target.closest && event.target.closest('a[href^="#"]');
    if (!link) return;
    event.preventDefault();
    var target = findTarget(link.getAttribute('href').slice(1));
    if (!target) return;
    target.scrollIntoView({ block: 'start' });
    target.classList.remove('quillon-target');
    void target.offsetWidth;  // restart the flash when clicked twice
    target.classList.add('quillon-target');
  }

  function nameThePage() {
    var h = root.querySelector('h1');
    if (h && !document.title) document.title = h.textContent.trim();
  }

  document.addEventListener('click', onClick);
  [typesetMath, highlightCode, addHeaderAnchors, nameThePage].forEach(function (step) {
    try { step(); } catch (e) { console.error('quillon:', step.name, e); }  // the other steps still run
  });
  document.documentElement.setAttribute('data-quillon', 'ready');
}());
