#!/usr/bin/env python3
"""How rendering time grows on the engine's pathological inputs.

For each case of mdengine/tests/pathological-inputs.txt (deep nesting,
openers that never close, backtick runs, nested brackets, HTML blocks whose
end is not at a line start) renders a small and a ten times larger input with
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

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mdengine', 'tests', 'pathological-inputs.txt')
LIMIT = 12.0


def unescape(field):
    return field.replace('\\\\', '\0').replace('\\n', '\n').replace('\0', '\\').encode()


def read_cases(path):
    """The engine's table of pathological inputs: (name, head, opener, middle, closer)."""
    cases = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                fields = (line.split('\t') + [''] * 5)[:5]
                cases.append((fields[0],) + tuple(unescape(x) for x in fields[1:]))
    return cases


def write_input(path, case, size):
    _, head, opener, middle, closer = case
    repeats = (size - len(head) - len(middle)) // (len(opener) + len(closer))
    with open(path, 'wb') as f:
        f.write(head + opener * repeats + middle + closer * repeats)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('render')
    parser.add_argument('--megabytes', type=float, default=1)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--timeout', type=float, default=60, help='seconds allowed for one run')
    parser.add_argument('--cases', default=CASES, help='table of inputs (the engine test\'s)')
    parser.add_argument('--words', default='--all-block --all-span', help='renderer option words')
    args = parser.parse_args()
    small = int(args.megabytes * 1024 * 1024)
    command = [args.render] + args.words.split()
    worst = 0.0
    failures = 0
    print(f'quillon-render {args.words}; processor time, best of {args.runs}')
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'input.md')
        for title, patterns in (('pathological inputs', read_cases(args.cases)),):
            print(f'{title:34} {megabytes(small):6.1f} MB   {megabytes(10 * small):6.1f} MB   ratio')
            for case in patterns:
                name = case[0]
                times = []
                for size in (small, 10 * small):
                    write_input(path, case, size)
                    result = best_of(args.runs, command, path, timeout=args.timeout)
                    times.append(result[2] if result else None)
                    if result is None:
                        break
                if None in times:
                    shown = [f'{t:8.3f} s' if t is not None else f'>{args.timeout:6.0f} s ' for t in times]
                    shown += ['         -'] * (2 - len(shown))
                    print(f'  {name:32} {shown[0]} {shown[1]}      -  TIMED OUT')
                    failures += 1
                    continue
                ratio = times[1] / max(times[0], 1e-3)
                worst = max(worst, ratio)
                flag = ''
                if ratio > LIMIT:
                    flag = '  OVER THE LIMIT'
                    failures += 1
                print(f'  {name:32} {times[0]:8.3f} s {times[1]:8.3f} s {ratio:6.2f}x{flag}')
    print(f'worst ratio {worst:.2f}x for 10x the input (limit {LIMIT:g}x); {failures} pattern(s) over the limit')


if __name__ == '__main__':
    main()
