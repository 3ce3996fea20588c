#!/usr/bin/env bash
# BuildMarkdownPage on the 20 MB mixed document: total time against the
# engine's own render under the same options, and peak memory against the
# document's size. Prints figures only; it judges nothing.
#
#   bench/page-bench.sh PAGE_BENCH DOCUMENT     (or: ninja bench_page)
#
# PAGE_BENCH is the built bench/page-bench program; DOCUMENT the document,
# made by make-mixed-document.py. The settings and the template are the
# shipped ones in plugin-files/.
set -euo pipefail
plugin="$(cd "$(dirname "$0")/../plugin-files" && pwd)"
bench="${1:?usage: page-bench.sh PAGE_BENCH DOCUMENT}"
document="${2:?usage: page-bench.sh PAGE_BENCH DOCUMENT}"

"$bench" --plugin-folder "$plugin" --repeat 5 "$document"
# Peak memory, each in a process of its own.
for smartypants in 0 1; do
  "$bench" --plugin-folder "$plugin" --memory "$smartypants" "$document" | tail -n 2
done
