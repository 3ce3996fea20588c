#!/usr/bin/env bash
# The plug-in's ListLoadNextW of a large Markdown document against
# BuildMarkdownPage of the same file in the same process, under Wine with the
# stand-in browser runtime. Prints figures only; it judges nothing.
#
#   bench/shell-bench.sh WIN64_BUILD_DIR DOCUMENT [REPEAT]     (or: ninja bench_shell)
#
# WIN64_BUILD_DIR is the win64 build (Quillon-Win64.dll, the stand-in and
# shell-bench.exe); DOCUMENT the document, made by make-mixed-document.py.
# The settings and the template are the shipped ones in plugin-files/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/e2e/wine-session.sh"
win64=$(realpath "${1:?usage: shell-bench.sh WIN64_BUILD_DIR DOCUMENT [REPEAT]}")
document=$(realpath "${2:?usage: shell-bench.sh WIN64_BUILD_DIR DOCUMENT [REPEAT]}")
repeat=${3:-5}
for needed in "$win64/e2e/shell-bench.exe" "$win64/e2e/standin/quillon-standin.dll" "$win64/shell/Quillon-Win64.dll"; do
  [ -f "$needed" ] || { echo "shell-bench: $needed is missing: build the win64 preset first" >&2; exit 1; }
done

StartWineSession "$(mktemp -d "${TMPDIR:-/tmp}/quillon-shell-bench.XXXXXX")"
session=$wine_session_folder
mkdir -p "$session/plugin" "$session/settings"
cp -r "$root/plugin-files/." "$session/plugin/"
cp "$win64/shell/Quillon-Win64.dll" "$session/plugin/"
cp "$win64/e2e/standin/quillon-standin.dll" "$session/plugin/WebView2Loader.dll"
unset QUILLON_RUNTIME_LOG
"$wine" "$(ToWindowsPath "$win64/e2e/shell-bench.exe")" "$(ToWindowsPath "$session/plugin")" \
  "$(ToWindowsPath "$session/settings")" "$(ToWindowsPath "$document")" "$repeat"
