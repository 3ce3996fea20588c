#!/usr/bin/env python3
"""Writes a Markdown benchmark document of about 20 MB.

It strings together one input of every case of the shared conformance groups
"classic" and "features" (blank lines between them), over and over, until the
size is reached: a mix of ordinary prose, lists, tables, code, links,
footnotes and HTML, as a large real document would hold.

    make-page-bench-document.py OUTPUT [SIZE_BYTES] [CONFORMANCE_DIR]
"""
import pathlib
import sys


def main() -> None:
    output = pathlib.Path(sys.argv[1])
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000_000
    here = pathlib.Path(__file__).resolve().parent
    conformance = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else here.parent.parent / "shared" / "conformance"

    pieces = []
    seen = set()
    for group in ("classic", "features"):
        for case in sorted((conformance / "markdown" / group).iterdir()):
            name = case.name.rsplit("--", 1)[0]
            if name in seen or not (case / "input.md").is_file():
                continue
            seen.add(name)
            pieces.append((case / "input.md").read_bytes().replace(b"\0", b""))
    if not pieces:
        sys.exit(f"no conformance inputs under {conformance}")

    chunk = b"\n\n".join(pieces) + b"\n\n"
    with output.open("wb") as out:
        written = 0
        while written < size:
            out.write(chunk)
            written += len(chunk)
    print(f"{output}: {written} bytes from {len(pieces)} inputs")


if __name__ == "__main__":
    main()
