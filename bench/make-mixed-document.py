#!/usr/bin/env python3
"""Builds a mixed Markdown document of a given size from the conformance inputs.

Every distinct input.md below the cases folder is taken once, in path order,
and the sequence repeats until the size is reached; documents are separated
by a blank line. Zero bytes are dropped, since the plug-in's renderer stops
at the first one while other renderers read on.

    make-mixed-document.py CASES_DIR OUTPUT [--megabytes 20]
"""
import argparse
import hashlib
import os

from benchlib import add_size_option, write_repeated


def distinct_inputs(cases):
    seen = set()
    for root, dirs, files in os.walk(cases):
        dirs.sort()
        if 'input.md' in files:
            with open(os.path.join(root, 'input.md'), 'rb') as f:
                text = f.read().replace(b'\0', b'')
            digest = hashlib.sha1(text).digest()
            if text.strip() and digest not in seen:
                seen.add(digest)
                yield text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('cases')
    parser.add_argument('output')
    add_size_option(parser)
    args = parser.parse_args()
    inputs = list(distinct_inputs(args.cases))
    size = write_repeated(args.output, inputs, args.megabytes, trailing=b'\r\n',
                          when_none=f'no input.md below {args.cases}')
    print(f'{args.output}: {size} bytes from {len(inputs)} distinct inputs')


if __name__ == '__main__':
    main()
