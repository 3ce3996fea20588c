#!/usr/bin/env bash
# Lays out dist/: the two DLLs beside the files that ship with the plug-in,
# and the third-party files the page templates load, taken from the npm
# packages that package-lock.json pins (scripts/bootstrap.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf dist
mkdir -p dist
cp build/win32/shell/Quillon-Win32.dll build/win64/shell/Quillon-Win64.dll dist/
cp -r plugin-files/. dist/
# What both pages share sits in each page's own folder (each has a host).
rm -r dist/shared
for page in markdown asciidoctor; do
  cp plugin-files/shared/* "dist/$page/"
done

nm=node_modules
if [ ! -d "$nm/katex" ] || [ ! -d "$nm/@highlightjs/cdn-assets" ] || [ ! -d "$nm/@asciidoctor/core" ] ||
   [ ! -d "$nm/mermaid" ] || [ ! -d "$nm/asciimath2tex" ]; then
  echo "assemble-dist: npm packages missing; run scripts/bootstrap.sh" >&2
  exit 1
fi

# Code colours, for both pages: the browser build with the common languages
# and, for a Windows tool, PowerShell and batch files joined to it; one theme
# for each colour scheme.
hl=$nm/@highlightjs/cdn-assets
for page in markdown asciidoctor; do
  mkdir -p "dist/$page/highlight"
  cat "$hl/highlight.min.js" "$hl/languages/powershell.min.js" "$hl/languages/dos.min.js" \
    > "dist/$page/highlight/highlight.min.js"
  cp "$hl/styles/github.min.css" \
     "$hl/styles/github-dark.min.css" \
     "$hl/LICENSE" "dist/$page/highlight/"
done

# Math typesetting, for both pages: KaTeX, its auto-render extension and the
# fonts its style sheet names.
for page in markdown asciidoctor; do
  mkdir -p "dist/$page/katex/contrib" "dist/$page/katex/fonts"
  cp "$nm/katex/dist/katex.min.js" "$nm/katex/dist/katex.min.css" "$nm/katex/LICENSE" "dist/$page/katex/"
  cp "$nm/katex/dist/contrib/auto-render.min.js" "dist/$page/katex/contrib/"
  cp "$nm"/katex/dist/fonts/* "dist/$page/katex/fonts/"
done

# Diagrams, for both pages: the browser build of mermaid, loaded only by a
# page that has a diagram.
for page in markdown asciidoctor; do
  mkdir -p "dist/$page/mermaid"
  cp "$nm/mermaid/dist/mermaid.min.js" "$nm/mermaid/LICENSE" "dist/$page/mermaid/"
done

# AsciiMath (the AsciiDoc default for stem) to TeX, for KaTeX.
mkdir -p dist/asciidoctor/asciimath
cp "$nm/asciimath2tex/dist/asciimath2tex.mjs" "$nm/asciimath2tex/LICENSE" dist/asciidoctor/asciimath/

# The AsciiDoc converter (browser build) and its default style sheet.
cp "$nm/@asciidoctor/core/build/browser/index.js" dist/asciidoctor/asciidoctor.js
# The style sheet without its import of web fonts: the page loads nothing
# from outside, and its font lists fall back to the system's fonts.
grep -v '^@import "https://' "$nm/@asciidoctor/core/data/asciidoctor-default.css" > dist/asciidoctor/asciidoctor.css
