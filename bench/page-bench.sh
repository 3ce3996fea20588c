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
#
# Everything runs twice: with glibc's allocator as it comes, and with its
# mmap threshold fixed at 128 KiB. The default raises that threshold as large
# blocks are freed, after which freed blocks of up to 32 MiB stay in the heap
# and in the resident size, and the next render reuses their pages; with the
# threshold fixed every large block is mapped when allocated and unmapped when
# freed (as the Windows heap does with large blocks), so the peak resident
# size follows the live data and every run pays for its fresh pages.
set -euo pipefail
plugin="$(cd "$(dirname "$0")/../plugin-files" && pwd)"
bench="${1:?usage: page-bench.sh PAGE_BENCH DOCUMENT}"
document="${2:?usage: page-bench.sh PAGE_BENCH DOCUMENT}"

run() {
  "$bench" --plugin-folder "$plugin" --repeat 5 "$document" | tail -n +3
  # Peak memory, each in a process of its own.
  for smartypants in 0 1; do
    "$bench" --plugin-folder "$plugin" --memory "$smartypants" "$document" | tail -n 2
  done
}

"$bench" --plugin-folder "$plugin" --memory 0 "$document" | head -n 2
echo "== glibc allocator as it comes"
run
echo "== glibc mmap threshold fixed at 128 KiB"
GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072 run
