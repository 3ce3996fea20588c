#!/usr/bin/env python3
"""Renders one large mixed document with quillon-render and with cmark-gfm.

quillon-render runs with every block and span extension, cmark-gfm with its
table, strikethrough and autolink extensions; both read the same file from
standard input and write to /dev/null. Prints the best time of each, the
speed ratio, and quillon-render's peak memory against the budget of the
input plus three times the output.

    render-vs-cmark.py QUILLON_RENDER DOCUMENT [--runs 3] [--cmark cmark-gfm]
"""
import argparse
import os
import shutil
import sys
import tempfile

from benchlib import best_of, measure, megabytes

SPEED_TARGET = 4.0
SPEED_AIM = 6.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('render')
    parser.add_argument('document')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--cmark', default='cmark-gfm')
    args = parser.parse_args()

    ours = [args.render, '--all-block', '--all-span']
    peer = [args.cmark, '-e', 'table', '-e', 'strikethrough', '-e', 'autolink']
    if not shutil.which(args.cmark):
        sys.exit(f'{args.cmark} not found')

    input_size = os.path.getsize(args.document)
    with tempfile.NamedTemporaryFile() as rendered:
        status = measure(ours, args.document, rendered.name)[2]
        if status != 0:
            sys.exit(f'quillon-render exited with status {status}')
        output_size = os.path.getsize(rendered.name)

    our_time, our_peak, our_cpu = best_of(args.runs, ours, args.document)
    peer_time, peer_peak, peer_cpu = best_of(args.runs, peer, args.document)
    ratio = peer_time / our_time
    cpu_ratio = peer_cpu / our_cpu
    budget = input_size + 3 * output_size

    print(f'input {megabytes(input_size):.1f} MB, quillon output {megabytes(output_size):.1f} MB, best of {args.runs}')
    print(f'  {"":48} {"wall":>9} {"cpu":>9} {"MB/s":>7} {"peak":>9}')
    for name, wall, cpu, peak in (('quillon-render --all-block --all-span', our_time, our_cpu, our_peak),
                                  ('cmark-gfm -e table -e strikethrough -e autolink', peer_time, peer_cpu, peer_peak)):
        print(f'  {name:48} {wall:7.3f} s {cpu:7.3f} s {megabytes(input_size) / wall:7.1f} '
              f'{megabytes(peak):6.1f} MB')
    verdict = 'meets the aim' if ratio >= SPEED_AIM else 'meets the target' if ratio >= SPEED_TARGET else 'BELOW TARGET'
    print(f'speed ratio cmark-gfm/quillon: {ratio:.2f}x wall, {cpu_ratio:.2f}x cpu '
          f'(target {SPEED_TARGET:g}x, aim {SPEED_AIM:g}x): {verdict}')
    within = 'within' if our_peak <= budget else 'OVER'
    print(f'peak memory {megabytes(our_peak):.1f} MB, budget input + 3 x output = {megabytes(budget):.1f} MB '
          f'({our_peak / budget:.2f} of it): {within}')


if __name__ == '__main__':
    main()
