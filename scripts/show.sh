#!/usr/bin/env bash
# Shows a document the way the plug-in shows it to a user, on Linux:
#
#   scripts/show.sh [DOCUMENT] [OUT.png] [--dark]
#
# Builds what it needs first (scripts/build.sh: packages, both DLLs and the
# plug-in folder in dist/, with the stand-in browser runtime and the small
# host from the win64 build; quillon-page for the browser harness), runs
# Quillon-Win64.dll under Wine in that host (ListSetDefaultParams, ListLoadW,
# the message loop, ListCloseWindow) with the stand-in runtime as
# "WebView2Loader.dll", then replays what the runtime received (the
# virtual-host mappings and the page or the address) in headless Chromium
# and writes a PNG, light or, with --dark, as the system's dark mode shows
# it. DOCUMENT defaults to the bundled sample, OUT.png to build/show/NAME.png.
# QUILLON_SHOW_NO_BUILD=1 skips the build (for the tests, which run after a
# full build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/e2e/wine-session.sh"

dark=()
positional=()
for argument in "$@"; do
  case "$argument" in
    --dark) dark=(--dark) ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) positional+=("$argument") ;;
  esac
done
document=$(realpath "${positional[0]:-$root/e2e/browser/fixtures/sample.md}")
name=$(basename "$document")
out=${positional[1]:-$root/build/show/${name%.*}${dark:+-dark}.png}
[ -f "$document" ] || { echo "show: no such document: $document" >&2; exit 2; }

if [ "${QUILLON_SHOW_NO_BUILD:-0}" != 1 ]; then
  echo "show: building (scripts/build.sh)" >&2
  "$root/scripts/build.sh" >/dev/null
  (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target quillon-page >/dev/null)
fi
win64=$root/build/win64
for needed in "$win64/e2e/wine-show-host.exe" "$win64/e2e/standin/quillon-standin.dll" "$root/dist/Quillon-Win64.dll"; do
  [ -f "$needed" ] || { echo "show: $needed is missing (run scripts/build.sh)" >&2; exit 1; }
done
export QUILLON_PAGE=${QUILLON_PAGE:-$root/build/native/tools/quillon-page}

# One Wine prefix for every demo run, kept under build/.
StartWineSession "$root/build/show-wine" 1
session=$wine_session_folder
rm -rf "$session/plugin" "$session/settings" "$session/runtime.jsonl"* "$session/ready" "$session/hold"
mkdir -p "$session/plugin" "$session/settings"
cp -r "$root/dist/." "$session/plugin/"
cp "$win64/e2e/standin/quillon-standin.dll" "$session/plugin/WebView2Loader.dll"
export QUILLON_RUNTIME_LOG
QUILLON_RUNTIME_LOG=$(ToWindowsPath "$session/runtime.jsonl")

timeout 300 "$wine" "$(ToWindowsPath "$win64/e2e/wine-show-host.exe")" "$(ToWindowsPath "$session/plugin")" \
  "$(ToWindowsPath "$session/settings")" "$(ToWindowsPath "$document")" \
  "$(ToWindowsPath "$session/ready")" "$(ToWindowsPath "$session/hold")" &
host_pid=$!
while [ ! -f "$session/ready" ] && kill -0 "$host_pid" 2>/dev/null; do sleep 0.2; done
status=0
if [ -f "$session/ready" ]; then
  node "$root/scripts/show.mjs" "$session/runtime.jsonl" "$WINEPREFIX" "$out" "${dark[@]}" || status=$?
else
  echo "show: the host ended before the page was shown" >&2
  status=1
fi
touch "$session/hold"
wait "$host_pid" || status=$?
exit "$status"
