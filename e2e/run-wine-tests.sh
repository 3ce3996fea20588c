#!/usr/bin/env bash
# Runs the Windows-side settings host under Wine (64-bit loader) against the
# win64 build's Quillon-Win64.dll, in a fresh Wine prefix with its own Xvfb
# display. Usage: run-wine-tests.sh <win64 build folder> <folder for the run>
set -euo pipefail

win64=${1:?usage: run-wine-tests.sh WIN64_BUILD_DIR RUN_PARENT_DIR}
parent=${2:?usage: run-wine-tests.sh WIN64_BUILD_DIR RUN_PARENT_DIR}
host="$win64/e2e/wine-settings-host.exe"
dll="$win64/shell/Quillon-Win64.dll"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

for needed in "$host" "$dll"; do
  if [ ! -f "$needed" ]; then
    echo "FAIL: $needed is missing: build the win64 preset first (cmake --preset win64 && cmake --build --preset win64)"
    exit 1
  fi
done
for tool in "$wine" "$wineserver" Xvfb; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool not found: run scripts/bootstrap.sh (packages wine64, xvfb)"
    exit 1
  fi
done

mkdir -p "$parent"
parent=$(realpath "$parent")
work=$(mktemp -d "$parent/wine-run.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko install prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
cleanup() {
  status=$?
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "(the run's files are kept in $work)"
  fi
}
trap cleanup EXIT

# Xvfb picks a free display number and reports it.
display_file="$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"

# The first start of a prefix is slow.
if ! timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "FAIL: wineboot could not create the prefix in $WINEPREFIX"
  cat "$work/wineboot.log"
  exit 1
fi
"$wineserver" -w || true

to_windows() { printf 'Z:%s' "${1//\//\\}"; }
timeout 120 "$wine" "$(to_windows "$(realpath "$host")")" \
  "$(to_windows "$(realpath "$dll")")" "$(to_windows "$work")\\t"
