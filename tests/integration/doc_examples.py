#!/usr/bin/env python3
"""doc_examples.py SOURCE_DIR BUILD_DIR WORK_DIR [PAGE...]

Runs every `sh` block of README.md and docs/*.md (or of the PAGEs given) as a user would run
it from the repository's root, against the programs of BUILD_DIR, and fails when one fails.

A block runs under `bash -e -o pipefail` in a copy of the root made of links, whose `build`
is BUILD_DIR, as it would in a fresh shell: none of the variables the examples use is set
($CORVANE_DEVICE_DIR, $OUT, $XDG_DATA_HOME, a Bluetooth bus, a display), $HOME is an empty
folder of its own (so the default device directory is too), and no service runs. Each block
gives its device directory and its folders itself, and starts the service it asks; what it
leaves running in its process group is ended with it. A block is left out when a line of it is
one of the marks below, or when it calls scripts/run, scripts/test, scripts/setup or
scripts/fuzz (this test is itself part of scripts/test, and they set up and build).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

MARKS = ("# needs a display", "# needs the network", "# takes minutes")
SCRIPTS = re.compile(r"(^|[\s;&|(])scripts/(run|test|setup|fuzz)\b")
BLOCK_SECONDS = 90


def blocks(page):
    """The page's sh blocks as (first line number, text)."""
    found, lines, start = [], None, 0
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if lines is None:
            if line.strip() == "```sh":
                lines, start = [], number + 1
        elif line.strip().startswith("```"):
            found.append((start, "\n".join(lines) + "\n"))
            lines = None
        else:
            lines.append(line)
    if lines is not None:
        raise SystemExit(f"{page}:{start}: a block that is never closed")
    return found


def why_left_out(text):
    for line in text.splitlines():
        code, _, comment = line.partition("#")
        if any(("#" + comment).strip().startswith(mark) for mark in MARKS):
            return ("#" + comment).strip()
        if SCRIPTS.search(code):
            return "calls " + SCRIPTS.search(code).group(0).strip()
    return None


def linked_root(source, build, root):
    """A folder that looks like the repository's root, with BUILD_DIR as its build/."""
    root.mkdir(parents=True)
    for entry in source.iterdir():
        if not entry.name.startswith("build") and entry.name != ".git":
            (root / entry.name).symlink_to(entry)
    (root / "build").symlink_to(build)


# What a shell that a user opens has not set: the examples set what they use themselves.
UNSET = ("DISPLAY", "WAYLAND_DISPLAY", "CORVANE_DEVICE_DIR", "OUT", "XDG_DATA_HOME",
         "CORVANE_BLUETOOTH_BUS", "DBUS_SYSTEM_BUS_ADDRESS", "CORVANE_SERVICE_BASE_URL",
         "CORVANE_API_SECRET", "CORVANE_PRIVATE_KEY", "CORVANE_CA_FILE", "CORVANE_RESOURCES_DIR")


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    source, build, work = (Path(a).resolve() for a in sys.argv[1:4])
    pages = [Path(p) for p in sys.argv[4:]] or [source / "README.md",
                                                *sorted((source / "docs").glob("*.md"))]
    shutil.rmtree(work, ignore_errors=True)
    root = work / "root"
    linked_root(source, build, root)

    env = {k: v for k, v in os.environ.items() if k not in UNSET}
    env.update(CORVANE_AUDIO_DRIVER="dummy")
    failed, ran, left_out = [], 0, 0
    for page in pages:
        for line, text in blocks(page):
            name = page.relative_to(source) if page.is_relative_to(source) else page
            where = f"{name}:{line}"
            reason = why_left_out(text)
            if reason:
                print(f"left out {where} ({reason})")
                left_out += 1
                continue
            # A home and a temporary folder of its own, as a fresh account's.
            home, temporary = work / f"home-{ran}", work / f"tmp-{ran}"
            home.mkdir()
            temporary.mkdir()
            ran += 1
            started = time.monotonic()
            # A process group of its own, so that what a block leaves running ends with it.
            run = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", text], cwd=root,
                                   env={**env, "HOME": str(home), "TMPDIR": str(temporary)},
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
            try:
                output, _ = run.communicate(timeout=BLOCK_SECONDS)
                status = run.returncode
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                output, _ = run.communicate()
                status = f"still running after {BLOCK_SECONDS} s"
            try:
                os.killpg(run.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            seconds = time.monotonic() - started
            if status != 0:
                failed.append(where)
                print(f"FAILED {where} (status {status}, {seconds:.1f} s):\n{text}"
                      f"--- its output:\n{output}---")
            else:
                print(f"ran {where} ({seconds:.1f} s)")
    print(f"{ran} examples ran, {left_out} left out, {len(failed)} failed")
    if failed:
        return 1
    if ran == 0:
        print("no example ran: the pages have no sh block this test can run")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
