#!/usr/bin/env bash
# The preview command on a document whose page is larger than a child
# process's default output buffer and than the plug-in hands over as a
# string, and taller than one picture: the first screen, and the whole page
# with --full.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
preview=$1 out=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
python3 - "$folder/long.md" <<'PY'
import sys
with open(sys.argv[1], 'w') as f:
    n = 0
    while f.tell() < 1_400_000:
        n += 1
        f.write(f"## Part {n}\n\nText of part {n} with `code`, *emphasis* and a [link](#part-{n}).\n\n"
                f"```python\nprint({n})\n```\n\n| a | b |\n|---|---|\n| {n} | {n * 2} |\n\n")
PY
"$here/check-preview.sh" "$preview" "$folder/long.md" "$out"
"$here/check-preview.sh" "$preview" "$folder/long.md" "${out%.png}-full.png" --full
height=$(od -An -tu1 -j20 -N4 "${out%.png}-full.png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
echo "whole page: $height pixels high"
[ "$height" -gt 10000 ]
