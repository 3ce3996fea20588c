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

nm=node_modules
if [ ! -d "$nm/katex" ] || [ ! -d "$nm/@highlightjs/cdn-assets" ] || [ ! -d "$nm/@asciidoctor/core" ]; then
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

# The AsciiDoc converter (browser build) and its default style sheet.
cp "$nm/@asciidoctor/core/build/browser/index.js" dist/asciidoctor/asciidoctor.js
cp "$nm/@asciidoctor/core/data/asciidoctor-default.css" dist/asciidoctor/asciidoctor.css
