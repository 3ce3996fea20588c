#!/usr/bin/env python3
"""How rendering time grows with deeply nested input.

For each pattern (a run of '>', '[', '*', nested list markers, ...) renders a
small and a ten times larger input with quillon-render, default nesting
limit, and prints both times and their ratio. Nesting is bounded by the
limit, so time should grow about linearly: a ratio above 12 is flagged.

    nesting-scaling.py QUILLON_RENDER [--megabytes 1] [--runs 3]
"""
import argparse
import os
import tempfile

from benchlib import best_of, megabytes

PATTERNS = [
    ('blockquote markers', b'>'),
    ('quote markers with spaces', b'> '),
    ('open brackets', b'['),
    ('stars', b'*'),
    ('underscores', b'_'),
    ('backticks', b'`'),
    ('list markers', b'- '),
    ('ordered list markers', b'1. '),
    ('mixed containers', b'> - 1. '),
    ('link openers', b'[a]('),
    ('html openers', b'<div>'),
]
LIMIT = 12.0


def write_input(path, unit, size):
    with open(path, 'wb') as f:
        f.write(unit * (size // len(unit)) + b' x\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('render')
    parser.add_argument('--megabytes', type=float, default=1)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--words', default='--all-block --all-span', help='renderer option words')
    args = parser.parse_args()
    small = int(args.megabytes * 1024 * 1024)
    command = [args.render] + args.words.split()
    worst = 0.0
    print(f'{"pattern":28} {megabytes(small):6.1f} MB   {megabytes(10 * small):6.1f} MB   ratio')
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'input.md')
        for name, unit in PATTERNS:
            times = []
            for size in (small, 10 * small):
                write_input(path, unit, size)
                times.append(best_of(args.runs, command, path)[0])
            ratio = times[1] / max(times[0], 1e-6)
            worst = max(worst, ratio)
            flag = '' if ratio <= LIMIT else '  OVER THE LIMIT'
            print(f'{name:28} {times[0]:8.3f} s {times[1]:8.3f} s {ratio:6.2f}x{flag}')
    print(f'worst ratio {worst:.2f}x for 10x the input (limit {LIMIT:g}x)')


if __name__ == '__main__':
    main()
