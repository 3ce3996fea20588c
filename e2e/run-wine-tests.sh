#!/usr/bin/env bash
# Runs the Windows-side test hosts under Wine (64-bit loader) against the
# win64 build's Quillon-Win64.dll, all in one fresh Wine prefix with its own
# Xvfb display: the settings host, then the browser host's groups against
# the stand-in runtime (the main cases, each route to the runtime, and the
# open-show-close cycles).
#
# Usage: run-wine-tests.sh WIN64_BUILD_DIR RUN_PARENT_DIR [PLUGIN_FILES_DIR [FIND_RECORD]]
#   PLUGIN_FILES_DIR  what ships beside the DLL (default: plugin-files/ of the source tree)
#   FIND_RECORD       where the main group writes the searches it made, for the browser test
# QUILLON_WINE_GROUPS (space-separated) runs only some of: settings main standin
# route-loader route-override route-hklm route-hkcu route-none cycles.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-session.sh"

win64=${1:?usage: run-wine-tests.sh WIN64_BUILD_DIR RUN_PARENT_DIR [PLUGIN_FILES_DIR [FIND_RECORD]]}
parent=${2:?usage: run-wine-tests.sh WIN64_BUILD_DIR RUN_PARENT_DIR [PLUGIN_FILES_DIR [FIND_RECORD]]}
plugin_files=${3:-$here/../plugin-files}
find_record=${4:-}
settings_host="$win64/e2e/wine-settings-host.exe"
browser_host="$win64/e2e/wine-browser-host.exe"
standin="$win64/e2e/standin/quillon-standin.dll"
dll="$win64/shell/Quillon-Win64.dll"

for needed in "$settings_host" "$browser_host" "$standin" "$dll"; do
  if [ ! -f "$needed" ]; then
    echo "FAIL: $needed is missing: build the win64 preset first (cmake --preset win64 && cmake --build --preset win64)"
    exit 1
  fi
done

mkdir -p "$parent"
StartWineSession "$(mktemp -d "$(realpath "$parent")/wine-run.XXXXXX")"
work=$wine_session_folder
W() { ToWindowsPath "$(realpath "$1")"; }

groups=${QUILLON_WINE_GROUPS:-settings main standin route-loader route-override route-hklm route-hkcu route-none cycles}
wanted() { [[ " $groups " == *" $1 "* ]]; }

failed=()
if wanted settings; then
  echo "== settings"
  timeout 120 "$wine" "$(W "$settings_host")" "$(W "$dll")" "$(W "$work")\\t" || failed+=(settings)
fi

# Plug-in folders: the DLL with the files that ship beside it, with or
# without the stand-in as the loader DLL.
cp "$standin" "$work/quillon-standin.dll"
for layout in with-loader bare; do
  mkdir -p "$work/plugin-$layout"
  cp -r "$plugin_files/." "$work/plugin-$layout/"
  cp "$dll" "$work/plugin-$layout/"
done
cp "$standin" "$work/plugin-with-loader/WebView2Loader.dll"

run_group() {
  local group=$1 layout=$2 seconds=$3; shift 3
  wanted "$group" || return 0
  mkdir -p "$work/$group"
  echo "== $group"
  timeout "$seconds" "$wine" "$(W "$browser_host")" "$group" "$(W "$work/plugin-$layout")" "$(W "$work/$group")" "$@" \
    || failed+=("$group")
}
record_arg=()
if [ -n "$find_record" ]; then
  mkdir -p "$(dirname "$find_record")"
  rm -f "$find_record"
  touch "$find_record"
  record_arg=("$(W "$find_record")")
fi
run_group main with-loader 300 "${record_arg[@]}"
run_group standin bare 60
for route in route-loader route-override route-hklm route-hkcu route-none; do
  layout=bare
  [ "$route" = route-loader ] && layout=with-loader
  run_group "$route" "$layout" 120
done
run_group cycles with-loader 600

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAIL: ${failed[*]}"
  exit 1
fi
echo "PASS: every Wine host and group"
