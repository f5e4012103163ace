#!/usr/bin/env python3
"""Runs one test command with a deadline shorter than CTest's own time-out, in a work folder of
its own.

    deadline.py SECONDS [--grace SECONDS] [--programs DIR] [--show DIR]... -- COMMAND...

The command runs with TMPDIR set to a fresh folder, so that everything it makes with mktemp,
tempfile or the suites' temporary directories lies there; the folder goes when the command
ends, however it ends. Processes the command left running are ended with it. Python started by
the command writes no compiled modules (into the source tree's __pycache__ folders).

When the command still runs after SECONDS, the test fails, and before anything is ended it
prints:
  - the tree of the command's processes;
  - every thread's stack of each process whose program lies under --programs (the build
    folder), as gdb shows it;
  - the programs' output kept in the work folder and in each --show folder (the files named
    *.out, *.err and *.log), the last lines of each.
Then it ends every process and removes the work folder (and each --show folder).

The deadline leaves CTest's time-out room for the stacks (--grace, the seconds between the two:
gdb gets them but ten): gdb on a large program of the sanitizer build takes seconds to read
its symbols on a busy machine.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PR_SET_CHILD_SUBREAPER = 36
SHOWN_LINES = 200
DEFAULT_GRACE = 30
# How long ending what a test left running may take: a killed program of the sanitizer build
# can take a second or more to go.
END_SECONDS = 10
# What the tests name the files that catch their programs' output.
OUTPUT_SUFFIXES = (".out", ".err", ".log")


def usage(message):
    print(f"deadline: {message}", file=sys.stderr)
    print("usage: deadline.py SECONDS [--grace SECONDS] [--programs DIR] [--show DIR]... "
          "-- COMMAND...", file=sys.stderr)
    sys.exit(2)


def parse(argv):
    if "--" not in argv:
        usage("no command after --")
    split = argv.index("--")
    options, command = argv[:split], argv[split + 1:]
    if not command or not options:
        usage("a number of seconds and a command are needed")
    try:
        seconds = float(options[0])
    except ValueError:
        usage(f"not a number of seconds: {options[0]}")
    programs, shown, grace = None, [], DEFAULT_GRACE
    rest = options[1:]
    while rest:
        if len(rest) < 2 or rest[0] not in ("--programs", "--show", "--grace"):
            usage(f"unknown option {rest[0]}")
        if rest[0] == "--programs":
            programs = os.path.realpath(rest[1])
        elif rest[0] == "--grace":
            try:
                grace = float(rest[1])
            except ValueError:
                usage(f"not a number of seconds: {rest[1]}")
        else:
            shown.append(rest[1])
        rest = rest[2:]
    return seconds, grace, programs, shown, command


def descendants(root):
    """Every live process below `root`, parents before children: (pid, parent)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The name in parentheses may hold blanks; the parent follows its state.
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":  # a zombie has ended; it waits only to be collected
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        parent = todo.pop()
        for pid in sorted(children.get(parent, [])):
            found.append((pid, parent))
            todo.append(pid)
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().split(b"\0")
        return " ".join(w.decode(errors="replace") for w in words if w) or "?"
    except OSError:
        return "(gone)"


def program_of(pid):
    try:
        return os.path.realpath(f"/proc/{pid}/exe")
    except OSError:
        return ""


def stack_of(pid, seconds):
    try:
        result = subprocess.run(
            ["gdb", "-batch", "-nx", "-p", str(pid), "-ex", "set pagination off",
             "-ex", "thread apply all bt"],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
            timeout=seconds)
        # gdb's own chatter (symbols being read, the attach) comes before the first thread.
        lines = result.stdout.splitlines()
        first = next((i for i, line in enumerate(lines) if line.startswith("Thread ")), None)
        if first is None:
            return (result.stdout + result.stderr).strip() or "gdb printed nothing"
        return "\n".join(lines[first:])
    except FileNotFoundError:
        return "gdb is not installed: no stacks"
    except subprocess.TimeoutExpired:
        return f"gdb did not finish within {seconds:.0f} s"


def looks_like_text(path):
    try:
        with open(path, "rb") as f:
            return b"\0" not in f.read(8192)
    except OSError:
        return False


def show_files(folder):
    for directory, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            path = os.path.join(directory, name)
            if (not name.endswith(OUTPUT_SUFFIXES) or not os.path.isfile(path)
                    or os.path.islink(path) or not looks_like_text(path)):
                continue
            with open(path, errors="replace") as f:
                lines = f.read().splitlines()
            cut = f", its last {SHOWN_LINES} of {len(lines)} lines" if len(lines) > SHOWN_LINES else ""
            print(f"---- {path}{cut}")
            for line in lines[-SHOWN_LINES:]:
                print(line)


def end_all(root):
    """Kills every process below `root` and waits until each has ended and been collected (at
    most END_SECONDS); their command lines, as they were."""
    ended = {}
    # A process may start another while the others are killed, and a killed one may take a while
    # to end (a sanitizer's program has terabytes of shadow memory to unmap): kill what is left
    # until nothing that came to this one is left.
    give_up = time.monotonic() + END_SECONDS
    while True:
        processes = [(pid, command_line(pid)) for pid, _ in descendants(root)]
        for pid, line in processes:
            ended.setdefault(pid, line)
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if collect() or time.monotonic() > give_up:
            return list(ended.items())
        time.sleep(0.02)


def collect():
    """Collects the ended processes that came to this one (it is their subreaper); true when
    none is left, running or not."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            return False


def report_time_out(me, seconds, grace, programs, folders, command):
    print(f"deadline: the test still ran after {seconds:g} s: {' '.join(command)}")
    processes = descendants(me)
    print("---- its processes")
    depth = {me: 0}
    for pid, parent in processes:
        depth[pid] = depth.get(parent, 0) + 1
        print(f"{'  ' * depth[pid]}{pid} {command_line(pid)}")
    chosen = [pid for pid, _ in processes
              if programs and program_of(pid).startswith(programs + os.sep)]
    stacks = {}

    def take(pid):
        stacks[pid] = stack_of(pid, max(grace - 10, 5))

    workers = [threading.Thread(target=take, args=(pid,)) for pid in chosen]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for pid in chosen:
        print(f"---- every thread's stack of {pid} {command_line(pid)}")
        print(stacks[pid])
    for folder in folders:
        show_files(folder)
    sys.stdout.flush()


def main(argv):
    seconds, grace, programs, shown, command = parse(argv)
    me = os.getpid()
    # Processes the command leaves behind come to this one, so that none is missed.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    work = tempfile.mkdtemp(prefix="corvane-test-")
    # Python run by a test leaves no compiled modules beside the scripts it loads.
    environment = dict(os.environ, TMPDIR=work, PYTHONDONTWRITEBYTECODE="1")

    def clean():
        end_all(me)
        shutil.rmtree(work, ignore_errors=True)

    # CTest ends a test that outlives its own time-out: the work folder goes all the same.
    def stopped(number, _frame):
        clean()
        sys.exit(128 + number)

    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGINT, stopped)
    try:
        child = subprocess.Popen(command, env=environment)
    except OSError as error:
        shutil.rmtree(work, ignore_errors=True)
        print(f"deadline: cannot start {command[0]}: {error}", file=sys.stderr)
        return 127
    started = time.monotonic()
    try:
        status = child.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        sys.stdout.flush()
        report_time_out(me, seconds, grace, programs, [work] + shown, command)
        clean()
        for folder in shown:
            shutil.rmtree(folder, ignore_errors=True)
        print(f"deadline: ended after {time.monotonic() - started:.0f} s")
        return 1
    left = end_all(me)
    if left:
        print("deadline: ended what the test left running: " +
              ", ".join(f"{pid} {line}" for pid, line in left))
    shutil.rmtree(work, ignore_errors=True)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
