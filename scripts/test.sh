#!/usr/bin/env bash
# Runs every test: native unit and conformance tests, the fuzz run, the
# export checks of both DLLs, the end-to-end tests under Wine and the
# browser tests. One ctest run reports them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
for preset in native win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
scripts/assemble-dist.sh
ctest --preset native -j2
