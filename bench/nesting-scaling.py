#!/usr/bin/env python3
"""How rendering time grows with deeply nested and with unclosed input.

For each pattern (a run of '>', '[', '*', nested list markers, ... and
openers that never close) renders a small and a ten times larger input with
quillon-render under the default nesting limit, and prints both processor
times and their ratio. Nesting is bounded by the limit and no scan may go
back over the text, so time should grow about linearly: a ratio above 12 is
flagged, and a run longer than the timeout is cut off and flagged.

    nesting-scaling.py QUILLON_RENDER [--megabytes 1] [--runs 3] [--timeout 60]
"""
import argparse
import os
import tempfile

from benchlib import best_of, megabytes

NESTING = [
    ('blockquote markers', b'>'),
    ('quote markers with spaces', b'> '),
    ('open brackets', b'['),
    ('stars', b'*'),
    ('underscores', b'_'),
    ('backticks', b'`'),
    ('list markers', b'- '),
    ('ordered list markers', b'1. '),
    ('mixed containers', b'> - 1. '),
    ('html blocks', b'<div>'),
    ('brackets and stars', b'[*'),
    ('brackets and underscores', b'[_'),
]
UNCLOSED = [
    ('link destinations', b'[a]('),
    ('image destinations', b'![a]('),
    ('reference links', b'[a]['),
    ('tags', b'<a '),
    ('autolinks', b'<http://'),
    ('comments', b'<!--'),
    ('superscripts', b'^('),
    ('double quotes', b'"'),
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
    parser.add_argument('--timeout', type=float, default=60, help='seconds allowed for one run')
    parser.add_argument('--words', default='--all-block --all-span', help='renderer option words')
    args = parser.parse_args()
    small = int(args.megabytes * 1024 * 1024)
    command = [args.render] + args.words.split()
    worst = 0.0
    failures = 0
    print(f'quillon-render {args.words}; processor time, best of {args.runs}')
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'input.md')
        for title, patterns in (('nesting', NESTING), ('unclosed openers', UNCLOSED)):
            print(f'{title:28} {megabytes(small):6.1f} MB   {megabytes(10 * small):6.1f} MB   ratio')
            for name, unit in patterns:
                times = []
                for size in (small, 10 * small):
                    write_input(path, unit, size)
                    result = best_of(args.runs, command, path, timeout=args.timeout)
                    times.append(result[2] if result else None)
                    if result is None:
                        break
                if None in times:
                    shown = [f'{t:8.3f} s' if t is not None else f'>{args.timeout:6.0f} s ' for t in times]
                    shown += ['         -'] * (2 - len(shown))
                    print(f'  {name:26} {shown[0]} {shown[1]}      -  TIMED OUT')
                    failures += 1
                    continue
                ratio = times[1] / max(times[0], 1e-3)
                worst = max(worst, ratio)
                flag = ''
                if ratio > LIMIT:
                    flag = '  OVER THE LIMIT'
                    failures += 1
                print(f'  {name:26} {times[0]:8.3f} s {times[1]:8.3f} s {ratio:6.2f}x{flag}')
    print(f'worst ratio {worst:.2f}x for 10x the input (limit {LIMIT:g}x); {failures} pattern(s) over the limit')


if __name__ == '__main__':
    main()
