"""Running a command on a file and measuring it: wall time, processor time
and peak memory, with an optional bound on the wall time; and writing the
large documents the benchmarks read."""
import os
import signal
import subprocess
import time


def measure(command, input_path, output_path=os.devnull, timeout=None):
    """Runs `command` with stdin from input_path and stdout to output_path.

    Returns (wall seconds, peak resident set in bytes, exit status, processor
    seconds: user plus system). A run killed at `timeout` seconds has the
    status None."""
    with open(input_path, 'rb') as stdin, open(output_path, 'wb') as stdout:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        timed_out = False
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG if timeout else 0)
            if pid:
                break
            if time.perf_counter() - start > timeout:
                os.kill(process.pid, signal.SIGKILL)
                timed_out = True
                timeout = None
            time.sleep(0.002)
        seconds = time.perf_counter() - start
    process.returncode = None if timed_out else os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss * 1024, process.returncode, usage.ru_utime + usage.ru_stime


def best_of(runs, command, input_path, timeout=None):
    """The shortest wall time of `runs` runs, the largest peak memory seen and
    the shortest processor time (steadier than wall time on a busy machine).
    None when a run outlasted `timeout`."""
    results = []
    for _ in range(runs):
        result = measure(command, input_path, timeout=timeout)
        if result[2] is None:
            return None
        if result[2] != 0:
            raise SystemExit(f'{" ".join(command)} exited with status {result[2]}')
        results.append(result)
    return min(r[0] for r in results), max(r[1] for r in results), min(r[3] for r in results)


def megabytes(count):
    return count / (1024 * 1024)


def add_size_option(parser):
    """The --megabytes option of the document builders: the size to reach."""
    parser.add_argument('--megabytes', type=float, default=20)


def write_repeated(output_path, texts, size_megabytes, trailing, when_none):
    """Writes `texts` to output_path in turn, each without the characters in
    `trailing` at its end and followed by a blank line, repeating the
    sequence until at least `size_megabytes` MiB are written; stops right
    after the text that reaches the size. Returns the bytes written. Exits
    with the message `when_none`, writing nothing, when there are no texts."""
    if not texts:
        raise SystemExit(when_none)
    target = int(size_megabytes * 1024 * 1024)
    size = 0
    with open(output_path, 'wb') as out:
        while size < target:
            for text in texts:
                piece = text.rstrip(trailing) + b'\n\n'
                out.write(piece)
                size += len(piece)
                if size >= target:
                    break
    return size
