#!/usr/bin/env bash
# Lays out dist/: the two DLLs beside the files that ship with the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf dist
mkdir -p dist
cp build/win32/shell/Quillon-Win32.dll build/win64/shell/Quillon-Win64.dll dist/
cp -r plugin-files/. dist/
