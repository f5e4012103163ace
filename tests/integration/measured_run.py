"""measured_run.py LOG STARTED STOP SECONDS MAX_MB -- PROGRAM [ARGUMENT ...]

Runs PROGRAM with its output (both streams) in LOG and tells what its start cost: the seconds
until LOG first has a line that matches the regular expression STARTED, and the peak resident
memory of PROGRAM and of every process it started and waited for (wait4's account). With STOP
"term" the program is sent SIGTERM once it has started; with "exit" it is left to end by
itself. It fails when the program has not started or ended within SECONDS (it is then killed),
ends with a status other than 0, or when MAX_MB is not 0 and the peak goes past it. Prints one
line: "started in S s, peak N MB".
"""

import os
import re
import signal
import subprocess
import sys
import time


def main(argv):
    if len(argv) < 7 or argv[6] != "--":
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    log, started, stop, seconds, max_mb = argv[1:6]
    program = argv[7:]
    pattern = re.compile(started)
    with open(log, "wb") as out:
        child = subprocess.Popen(program, stdout=out, stderr=subprocess.STDOUT)
    begun = time.monotonic()
    deadline = begun + float(seconds)
    start_seconds = None
    status = None
    while status is None:
        waited, code, usage = os.wait4(child.pid, os.WNOHANG)
        if waited:
            status = os.waitstatus_to_exitcode(code)
            break
        if start_seconds is None:
            with open(log, "rb") as lines:
                if any(pattern.search(line.decode(errors="replace")) for line in lines):
                    start_seconds = time.monotonic() - begun
                    if stop == "term":
                        child.send_signal(signal.SIGTERM)
        if time.monotonic() > deadline:
            child.kill()
            os.wait4(child.pid, 0)
            print(f"no end within {seconds} s (started: {start_seconds is not None})")
            return 1
        time.sleep(0.02)
    if start_seconds is None:
        with open(log, "rb") as lines:
            if any(pattern.search(line.decode(errors="replace")) for line in lines):
                start_seconds = time.monotonic() - begun
    peak_mb = usage.ru_maxrss / 1024  # kilobytes on Linux
    summary = f"started in {start_seconds:.2f} s" if start_seconds is not None else "never started"
    summary += f", peak {peak_mb:.0f} MB"
    print(summary)
    if start_seconds is None:
        print(f"no line matched {started!r}")
        return 1
    if status != 0:
        print(f"ended with status {status}")
        return 1
    if float(max_mb) and peak_mb > float(max_mb):
        print(f"the peak went past {max_mb} MB")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
