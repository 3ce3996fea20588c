#!/usr/bin/env bash
# Writes a PNG of what the plug-in shows for a document:
#
#   scripts/preview.sh DOCUMENT OUT.png [--dark] [--full]
#
# The page comes from quillon-page with the plug-in folder in dist/ (run
# scripts/build.sh first) and is rendered by headless Chromium with the
# three virtual hosts served from their folders. --dark renders it as the
# system's dark mode shows it. The picture is the first screen; --full takes
# the whole page (up to 16000 pixels). Pages of any size and length work.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
  echo "usage: scripts/preview.sh DOCUMENT OUT.png [--dark] [--full]" >&2
  exit 2
fi
export QUILLON_PAGE=${QUILLON_PAGE:-$here/../build/native/tools/quillon-page}
if [ ! -x "$QUILLON_PAGE" ]; then
  echo "preview: building quillon-page" >&2
  (cd "$here/.." && cmake --preset native >/dev/null && cmake --build --preset native --target quillon-page >/dev/null)
fi
mkdir -p "$(dirname "$2")"
exec node "$here/preview.mjs" "$@"
