#!/usr/bin/env bash
# quillon-render reads a file by mapping it when its size is not a whole
# number of pages, and by reading it otherwise, as it reads standard input:
# every way gives the same HTML, for sizes on both sides of a page and for a
# file with a zero byte (the renderer stops there).
#   quillon-render-test.sh PATH_TO_QUILLON_RENDER
set -uo pipefail
tool="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
page=$(getconf PAGESIZE)
failures=0
unit='Text *em* [l](u "t") `c`\n\n# Head\n\n- a\n- b\n\n'
for size in 1 $((page - 1)) "$page" $((page + 1)) $((2 * page)) $((5 * page + 7)); do
  python3 -c "import sys; u=b'$unit'.decode('unicode_escape').encode(); sys.stdout.buffer.write((u * ($size // len(u) + 1))[:$size])" > input.md
  "$tool" --all-block --all-span input.md > from-file.html || { echo "FAIL: status $? for $size bytes"; failures=$((failures + 1)); }
  "$tool" --all-block --all-span < input.md > from-stdin.html
  if ! cmp -s from-file.html from-stdin.html || [ ! -s from-file.html ]; then
    echo "FAIL: file and standard input differ for $size bytes"
    failures=$((failures + 1))
  fi
done
printf 'before\0after\n' > zero.md
if [ "$("$tool" zero.md)" != "<p>before</p>" ]; then
  echo "FAIL: the text does not end at the zero byte"
  failures=$((failures + 1))
fi
: > empty.md
if [ -n "$("$tool" empty.md)" ]; then
  echo "FAIL: an empty file renders as something"
  failures=$((failures + 1))
fi
"$tool" missing.md 2>/dev/null
status=$?
if [ "$status" != 5 ]; then
  echo "FAIL: a missing file gives status $status, not 5"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "quillon-render: all checks passed"
exit "$failures"
