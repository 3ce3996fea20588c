#!/usr/bin/env bash
# Builds the engine fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a build folder of its own, seeds it from the
# conformance inputs, and fuzzes for a bounded time.
#   run-fuzz.sh WORK_DIR [CASES_DIR]     (FUZZ_SECONDS overrides the 60 s)
# A crash, leak, sanitizer report or timeout fails the run; the input that
# caused it is kept as WORK_DIR/crash-* (or leak-*, timeout-*).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?usage: run-fuzz.sh WORK_DIR [CASES_DIR]}"
cases="${2:-}"
seconds="${FUZZ_SECONDS:-60}"
mkdir -p "$work/corpus" "$work/seeds"
rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*

CC="${CC_FUZZ:-clang}" CXX="${CXX_FUZZ:-clang++}" \
  cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/build" --target fuzz_engine -j2 >/dev/null

# Seeds: every conformance input under its own options, the option header
# made from its args.txt; a few fixed documents when the cases are absent.
python3 - "$cases" "$work/seeds" <<'PY'
import hashlib, os, struct, sys
cases, seeds = sys.argv[1], sys.argv[2]
EXT = {'tables': 0x1, 'fenced-code': 0x2, 'footnotes': 0x4, 'autolink': 0x8, 'strikethrough': 0x10,
       'underline': 0x20, 'highlight': 0x40, 'quote': 0x80, 'superscript': 0x100, 'math': 0x200,
       'disable-intra-emphasis': 0x800, 'space-headers': 0x1000, 'math-explicit': 0x2000,
       'disable-indented-code': 0x4000}
CATEGORY = {'block': 0x7, 'span': 0x3F8, 'flags': 0x3800, 'negative': 0x4000}
HTML = {'skip-html': 0x1, 'escape': 0x2, 'hard-wrap': 0x4, 'xhtml': 0x8}

def header(words):
    ext, html, toc, level, nesting = 0, 0, 0, 0, 16
    it = iter(words)
    for w in it:
        name = w.lstrip('-')
        if w in ('-t', '--toc-level'):
            level = int(next(it, '0'))
        elif w in ('-n', '--max-nesting'):
            nesting = int(next(it, '16'))
        elif name == 'html-toc':
            toc = 0x10
        elif name.startswith('all-') and name[4:] in CATEGORY:
            ext |= CATEGORY[name[4:]]
        elif name in EXT:
            ext |= EXT[name]
        elif name in HTML:
            html |= HTML[name]
        elif name.startswith('no-'):
            rest = name[3:]
            ext &= ~CATEGORY.get(rest, EXT.get(rest, 0))
            html &= ~HTML.get(rest, 0)
    return struct.pack('<HBbB', ext & 0xFFFF, html | toc, max(-128, min(127, level)),
                       max(0, min(255, nesting - 1)))

samples = []
if cases and os.path.isdir(cases):
    for group in sorted(os.listdir(cases)):
        for case in sorted(os.listdir(os.path.join(cases, group))):
            folder = os.path.join(cases, group, case)
            try:
                with open(os.path.join(folder, 'input.md'), 'rb') as f:
                    text = f.read()
                with open(os.path.join(folder, 'args.txt')) as f:
                    words = f.read().split()
            except OSError:
                continue
            samples.append(header(words) + text)
if not samples:
    everything = struct.pack('<HBbB', 0x7BFF, 0, 3, 15)
    samples = [everything + b'# Title\n\n*a* **b** `c` [d](e) <f@g.h> http://i.j\n\n> q\n\n- l\n\n| a |\n|---|\n| 1 |\n',
               everything + b'```\ncode\n```\n\n[^1]\n\n[^1]: note\n\n$$x$$ ~~s~~ ==h== ^s "q"\n']
for sample in samples:
    name = hashlib.sha1(sample).hexdigest()
    with open(os.path.join(seeds, name), 'wb') as f:
        f.write(sample)
PY

echo "fuzzing the engine for ${seconds}s with $(ls "$work/seeds" | wc -l) seeds"
status=0
"$work/build/fuzz_engine" "$work/corpus" "$work/seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$work/" -print_final_stats=1 >"$work/fuzz.log" 2>&1 || status=$?
# The progress lines and the dictionary libFuzzer recommends are left out.
grep -v -E '^(#[0-9]+|"|###)' "$work/fuzz.log" | tail -n 60
ls "$work" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | sed "s|^|kept: $work/|" || true
exit "$status"
