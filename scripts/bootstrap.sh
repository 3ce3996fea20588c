#!/usr/bin/env bash
# Installs everything a fresh Debian machine lacks for building and testing
# Quillon. Idempotent: installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ make pkg-config time
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xvfb xauth
  clang libclang-rt-14-dev
  cmark-gfm libmd4c-dev libmd4c-html0-dev
  chromium fonts-dejavu-core
  nodejs npm
)

# A Node.js installed from elsewhere (as on the project's machines) brings its
# own npm, and Debian's npm package conflicts with it.
if command -v npm >/dev/null 2>&1; then
  kept=()
  for p in "${packages[@]}"; do [ "$p" = npm ] || kept+=("$p"); done
  packages=("${kept[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Front-end assets and the browser-test driver, pinned by package-lock.json.
if [ -f package-lock.json ]; then
  stamp=node_modules/.quillon-lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi
