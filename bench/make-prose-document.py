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

from benchlib import add_size_option, write_repeated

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
    add_size_option(parser)
    args = parser.parse_args()
    texts = list(documents(args.folders))
    size = write_repeated(args.output, texts, args.megabytes, trailing=b'\n',
                          when_none=f'no Markdown files below {" ".join(args.folders)}')
    print(f'{args.output}: {size} bytes from {len(texts)} files')


if __name__ == '__main__':
    main()
