#!/usr/bin/env python3
"""Renders large documents with quillon-render and with its peers, md4c and
cmark-gfm, and prints their processor times and peak memory side by side.

quillon-render runs with every block and span extension, md4c (through the
small driver md4c-render) in its GitHub dialect, cmark-gfm with its table,
strikethrough and autolink extensions; each reads the document as a file
argument and writes to /dev/null. The programs take turns, round after round,
so that a busy machine slows them alike; the best processor time (user plus
system) and the largest peak of each count. The ratios are ours over the
peer's: below 1 means ours takes less. Targets: processor time at most 0.8 of
md4c's.

    render-vs-peers.py QUILLON_RENDER DOCUMENT... [--md4c md4c-render] [--cmark cmark-gfm] [--runs 5]
"""
import argparse
import os
import shutil
import sys

from benchlib import measure, megabytes

CPU_TARGET_MD4C = 0.8


def best(runs, commands, document):
    """Best processor time, best wall time and largest peak of each command, taking turns."""
    results = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            wall, peak, status, cpu = measure(command + [document], os.devnull)
            if status != 0:
                sys.exit(f'{" ".join(command)} exited with status {status}')
            results[name].append((wall, peak, cpu))
    return {name: (min(r[0] for r in rs), max(r[1] for r in rs), min(r[2] for r in rs))
            for name, rs in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('render')
    parser.add_argument('documents', nargs='+')
    parser.add_argument('--md4c', default='md4c-render')
    parser.add_argument('--cmark', default='cmark-gfm')
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()

    commands = {'quillon-render': [args.render, '--all-block', '--all-span']}
    if shutil.which(args.md4c):
        commands['md4c'] = [args.md4c]
    if shutil.which(args.cmark):
        commands['cmark-gfm'] = [args.cmark, '-e', 'table', '-e', 'strikethrough', '-e', 'autolink']
    peers = [name for name in commands if name != 'quillon-render']

    print(f'best of {args.runs} runs taken in turns; cpu = user + system')
    for document in args.documents:
        size = os.path.getsize(document)
        figures = best(args.runs, commands, document)
        print(f'{os.path.basename(document)}: {megabytes(size):.1f} MB')
        print(f'  {"":16} {"wall":>9} {"cpu":>9} {"MB/s cpu":>9} {"peak":>9}')
        for name, (wall, peak, cpu) in figures.items():
            print(f'  {name:16} {wall:7.3f} s {cpu:7.3f} s {megabytes(size) / cpu:9.1f} {megabytes(peak):6.1f} MB')
        ours = figures['quillon-render']
        for peer in peers:
            cpu_ratio = ours[2] / figures[peer][2]
            peak_ratio = ours[1] / figures[peer][1]
            verdict = ''
            if peer == 'md4c':
                verdict = '  (target <= %.1f: %s)' % (CPU_TARGET_MD4C, 'met' if cpu_ratio <= CPU_TARGET_MD4C else 'MISSED')
            print(f'  ours / {peer:10} cpu {cpu_ratio:5.2f}x  peak {peak_ratio:5.2f}x{verdict}')
    print('The reference library is not on this machine: its ratios are not measured.')


if __name__ == '__main__':
    main()
