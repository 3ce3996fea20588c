#!/usr/bin/env python3
"""Text loading against its peers, on the same files in the same run.

ReadTextFileAsUtf8 on a 100 MB UTF-16 file (with and without a mark) beside
`iconv -f UTF-16LE -t UTF-8`, and on a 100 MB UTF-8 file beside `cat` (and
`dd` reading the file as one block, the cost of holding it whole, and the
least that holding it whole costs: one read into fresh memory); peak
memory against the file size; and the growth of the settings load time from a
file to one ten times its size.

Usage: text-loading.py <text-loading program> [--megabytes N] [--runs N]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import best_of, megabytes  # noqa: E402

# A paragraph of mostly ASCII prose with some two-, three- and four-byte
# characters, as a Markdown document in any language might hold.
PARAGRAPH = ('## Überblick\n\nThe quick brown fox jumps over the lazy dog; '
             'naïve café façade, Ærøskøbing, 東京 and 北京, emoji \U0001F600 too.\n'
             '- item one\r\n- item two with `code` and **bold** text\n\n')


def write_text(path, encoding, size, mark=b''):
    unit = PARAGRAPH.encode(encoding)
    with open(path, 'wb') as out:
        out.write(mark)
        out.write(unit * (size // len(unit)))


def write_settings(path, sections):
    with open(path, 'w', encoding='utf-8', newline='') as out:
        for s in range(sections):
            out.write(f'[Section {s}]\r\n; comment line {s}\r\n')
            for k in range(20):
                out.write(f'Key{k} = value {s}.{k} with a\\=escaped part ; not a comment\r\n')
            out.write('\r\n')


def write_files(folder, size):
    write_text(os.path.join(folder, 'utf16-mark.md'), 'utf-16-le', size, b'\xff\xfe')
    write_text(os.path.join(folder, 'utf16-plain.md'), 'utf-16-le', size)
    write_text(os.path.join(folder, 'utf8.md'), 'utf-8', size)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == '--write':
        write_files(sys.argv[2], int(sys.argv[3]))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument('program')
    parser.add_argument('--megabytes', type=int, default=100)
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    for tool in ('iconv', 'cat'):
        if not shutil.which(tool):
            raise SystemExit(f'{tool} not found')

    size = args.megabytes * 1024 * 1024
    folder = tempfile.mkdtemp(prefix='quillon-text-bench-')
    try:
        utf16_mark = os.path.join(folder, 'utf16-mark.md')
        utf16_plain = os.path.join(folder, 'utf16-plain.md')
        utf8 = os.path.join(folder, 'utf8.md')
        # The files are written by a child process: the programs measured
        # below start as forks of this one and inherit its resident memory
        # into their peak figure, so this process never holds a large buffer.
        subprocess.run([sys.executable, os.path.abspath(__file__), '--write', folder, str(size)], check=True)

        # The conversion must agree with iconv's before its speed counts.
        converted = os.path.join(folder, 'iconv.out')
        with open(converted, 'wb') as out:
            subprocess.run(['iconv', '-f', 'UTF-16LE', '-t', 'UTF-8', utf16_plain], stdout=out, check=True)
        ours = subprocess.run([args.program, 'read', utf16_plain], capture_output=True, check=True)
        if int(ours.stdout) != os.path.getsize(converted):
            raise SystemExit('ReadTextFileAsUtf8 and iconv disagree on the UTF-16 file')
        os.remove(converted)

        print(f'{args.megabytes} MB files, best of {args.runs} runs (wall seconds, peak memory)')
        rows = []

        def run(label, command, path):
            seconds, peak, cpu = best_of(args.runs, command, path)
            file_size = os.path.getsize(path)
            rows.append((label, seconds, peak / file_size))
            print(f'  {label:<34} {seconds:8.3f} s  cpu {cpu:7.3f} s  peak {megabytes(peak):7.1f} MB '
                  f'({peak / file_size:4.2f}x file)')
            return seconds, peak / file_size

        mark16, mark16_memory = run('ReadTextFileAsUtf8 UTF-16 (mark)', [args.program, 'read', utf16_mark],
                                    utf16_mark)
        plain16, plain16_memory = run('ReadTextFileAsUtf8 UTF-16 (no mark)', [args.program, 'read', utf16_plain],
                                      utf16_plain)
        iconv16, _ = run('iconv -f UTF-16LE -t UTF-8', ['iconv', '-f', 'UTF-16LE', '-t', 'UTF-8'], utf16_plain)
        read8, read8_memory = run('ReadTextFileAsUtf8 UTF-8', [args.program, 'read', utf8], utf8)
        cat8, _ = run('cat', ['cat'], utf8)
        # cat streams through a small buffer; dd with one block as large as
        # the file holds it whole in memory, as the loader must.
        whole8, _ = run('dd, the file in one block', ['dd', 'of=/dev/null', f'bs={os.path.getsize(utf8)}', 'count=1',
                                                     'iflag=fullblock', 'status=none'], utf8)
        # The least any loader that holds the file whole pays on this machine:
        # one read into fresh memory, with huge pages, no zero fill, no scan.
        # Its ratio to cat is the cost of fresh memory here, which the loader
        # cannot avoid.
        floor8, _ = run('floor: one read into fresh memory', [args.program, 'floor', utf8], utf8)

        small = os.path.join(folder, 'small.ini')
        large = os.path.join(folder, 'large.ini')
        write_settings(small, 1000)
        write_settings(large, 10000)
        def load_seconds(path):
            best = None
            for _ in range(max(args.runs, 5)):
                out = subprocess.run([args.program, 'settings', path], capture_output=True, text=True,
                                     check=True).stdout.split()
                best = float(out[0]) if best is None else min(best, float(out[0]))
            return best

        small_seconds = load_seconds(small)
        large_seconds = load_seconds(large)
        growth = large_seconds / small_seconds
        size_growth = os.path.getsize(large) / os.path.getsize(small)

        print('ratios (target):')
        print(f'  UTF-16 with mark / iconv      {mark16 / iconv16:5.2f}  (<= 1.00)')
        print(f'  UTF-16 without mark / iconv   {plain16 / iconv16:5.2f}  (<= 1.00)')
        print(f'  UTF-8 / cat                   {read8 / cat8:5.2f}  (<= 2.00)')
        print(f'  UTF-8 / dd in one block       {read8 / whole8:5.2f}')
        print(f'  UTF-8 / floor                 {read8 / floor8:5.2f}')
        print(f'  floor / cat                   {floor8 / cat8:5.2f}  (the cost of fresh memory)')
        print(f'  peak memory / file size       {max(mark16_memory, plain16_memory, read8_memory):5.2f}  (<= 3.00)')
        print(f'  settings load time, {size_growth:.1f}x larger file  {growth:5.2f}  (<= 11.00; '
              f'{small_seconds * 1000:.1f} ms for {megabytes(os.path.getsize(small)):.1f} MB, '
              f'{large_seconds * 1000:.1f} ms for {megabytes(os.path.getsize(large)):.1f} MB)')
    finally:
        shutil.rmtree(folder)


if __name__ == '__main__':
    main()
