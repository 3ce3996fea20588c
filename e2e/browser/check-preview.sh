#!/usr/bin/env bash
# Runs the preview command and checks that it wrote a PNG of a page: the
# file starts with the PNG signature and is wider than it is empty.
set -euo pipefail
preview=$1 document=$2 out=$3
shift 3
rm -f "$out"
"$preview" "$document" "$out" "$@"
[ -s "$out" ] || { echo "no PNG written at $out"; exit 1; }
signature=$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')
[ "$signature" = 89504e470d0a1a0a ] || { echo "$out is not a PNG ($signature)"; exit 1; }
width=$(od -An -tu1 -j16 -N4 "$out" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
height=$(od -An -tu1 -j20 -N4 "$out" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
echo "preview: ${width}x${height} PNG at $out"
[ "$width" -ge 600 ] && [ "$height" -ge 600 ]
