#!/usr/bin/env python3
"""Builds a prose Markdown document of a given size from the documentation
installed on this machine.

Every Markdown file (*.md, *.markdown, and their .gz forms) below the given
folders is taken once, in path order, and the sequence repeats until the size
is reached; files are separated by a blank line. Files holding zero bytes or
that are not UTF-8 are left out.

    make-prose-document.py OUTPUT [--megabytes 20] [FOLDER...]
        (folders default to /usr/share/doc and /usr/lib/node_modules)
"""
import argparse
import gzip
import os
import sys

SUFFIXES = ('.md', '.markdown', '.md.gz', '.markdown.gz')


def documents(folders):
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(root, name)
                try:
                    opener = gzip.open if name.endswith('.gz') else open
                    with opener(path, 'rb') as f:
                        text = f.read()
                    text.decode('utf-8')
                except (OSError, UnicodeDecodeError):
                    continue
                if text.strip() and b'\0' not in text:
                    yield text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('output')
    parser.add_argument('folders', nargs='*', default=['/usr/share/doc', '/usr/lib/node_modules'])
    parser.add_argument('--megabytes', type=float, default=20)
    args = parser.parse_args()
    texts = list(documents(args.folders))
    if not texts:
        sys.exit(f'no Markdown files below {" ".join(args.folders)}')
    target = int(args.megabytes * 1024 * 1024)
    size = 0
    with open(args.output, 'wb') as out:
        while size < target:
            for text in texts:
                piece = text.rstrip(b'\n') + b'\n\n'
                out.write(piece)
                size += len(piece)
                if size >= target:
                    break
    print(f'{args.output}: {size} bytes from {len(texts)} files')


if __name__ == '__main__':
    main()
