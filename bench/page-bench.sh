#!/usr/bin/env bash
# BuildMarkdownPage on a 20 MB Markdown document: total time against the
# engine's own render under the same options, and peak memory against the
# document's size. Prints figures only; it judges nothing.
#
#   bench/page-bench.sh BUILD_DIR [DOCUMENT]
#
# BUILD_DIR is a native build holding bench/page-bench. Without DOCUMENT a
# 20 MB document is made from the shared Markdown conformance inputs. The
# settings and template are the shipped ones in plugin-files/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:?usage: bench/page-bench.sh BUILD_DIR [DOCUMENT]}"
bench="$build/bench/page-bench"
[ -x "$bench" ] || { echo "page-bench: build the page-bench target in $build first" >&2; exit 2; }

document="${2:-}"
if [ -z "$document" ]; then
  document="$build/bench/page-bench-20mb.md"
  [ -s "$document" ] || python3 "$here/make-page-bench-document.py" "$document"
fi

"$bench" --plugin-folder "$root/plugin-files" --repeat 5 "$document"
for smartypants in 0 1; do
  "$bench" --plugin-folder "$root/plugin-files" --memory "$smartypants" "$document" | tail -n 2
done
