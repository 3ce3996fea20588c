"""Running a command on a file and measuring it: wall time and peak memory."""
import os
import subprocess
import time


def measure(command, input_path, output_path=os.devnull):
    """Runs `command` with stdin from input_path and stdout to output_path.

    Returns (seconds, peak resident set in bytes, exit status)."""
    with open(input_path, 'rb') as stdin, open(output_path, 'wb') as stdout:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss * 1024, process.returncode


def best_of(runs, command, input_path):
    """The fastest of `runs` runs, and the largest peak memory seen."""
    results = [measure(command, input_path) for _ in range(runs)]
    for _, _, status in results:
        if status != 0:
            raise SystemExit(f'{" ".join(command)} exited with status {status}')
    return min(r[0] for r in results), max(r[1] for r in results)


def megabytes(count):
    return count / (1024 * 1024)
