#!/usr/bin/env bash
# Builds the product: both plug-in DLLs and the plug-in folder in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
scripts/assemble-dist.sh
echo "dist/ holds the plug-in folder:"
ls -1 dist
