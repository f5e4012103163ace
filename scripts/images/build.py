#!/usr/bin/env python3
"""Turns the pixel-art sources in resources/images/src/*.txt into resources/images/<name>.png
(and src/<folder>/*.txt into <folder>/<name>.png, e.g. the system symbols under symbols/).
A bundle of its own (resources/extensions/<name>/) keeps its own pictures the same way, in
its images/src/ and images/.

A source is a palette and a grid, one character per pixel:

    # a comment
    palette
      . transparent
      y #ffd23f
      k #1b1c2a80      (the last two digits, when present, are the alpha)
    pixels
      ..yy..
      .yyyy.

Every row has the same length and every character is in the palette. The PNG has one pixel
per grid cell; the app scales pictures up without smoothing.

    build.py            rewrite every PNG whose source changed
    build.py --check    exit 1 when a PNG is missing, stale or has no source

Python 3 standard library only.
"""

import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
RESOURCES = ROOT / "resources"


class SourceError(Exception):
    pass


def parse_colour(text, where):
    if text == "transparent":
        return (0, 0, 0, 0)
    digits = text.lstrip("#")
    if len(digits) not in (6, 8) or any(c not in "0123456789abcdefABCDEF" for c in digits):
        raise SourceError(f"{where}: bad colour {text!r}")
    values = [int(digits[i:i + 2], 16) for i in range(0, len(digits), 2)]
    return tuple(values + [255] * (4 - len(values)))


def parse(path):
    palette = {}
    rows = []
    section = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.name}:{number}"
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line in ("palette", "pixels"):
            section = line
            continue
        if section == "palette":
            parts = line.split()
            if len(parts) != 2 or len(parts[0]) != 1:
                raise SourceError(f"{where}: a palette line is one character and a colour")
            palette[parts[0]] = parse_colour(parts[1], where)
        elif section == "pixels":
            unknown = set(line) - set(palette)
            if unknown:
                raise SourceError(f"{where}: characters not in the palette: {''.join(sorted(unknown))}")
            if rows and len(line) != len(rows[0]):
                raise SourceError(f"{where}: row of {len(line)} pixels, expected {len(rows[0])}")
            rows.append([palette[c] for c in line])
        else:
            raise SourceError(f"{where}: text before 'palette'")
    if not rows:
        raise SourceError(f"{path.name}: no pixels")
    return rows


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def build(images, check, problems):
    """Builds (or checks) the pictures of one images folder; returns the number of sources."""
    sources_dir = images / "src"
    sources = sorted(sources_dir.rglob("*.txt"))
    for source in sources:
        relative = source.relative_to(sources_dir)
        target = images / relative.parent / (source.name[:-len(".txt")] + ".png")
        try:
            data = png(parse(source))
        except SourceError as error:
            problems.append(str(error))
            continue
        current = target.read_bytes() if target.exists() else None
        if current == data:
            continue
        if check:
            problems.append(f"{target.name} is {'stale' if current else 'missing'}")
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
            print(f"wrote {target.relative_to(ROOT)}")
    names = {str(s.relative_to(sources_dir))[:-len(".txt")] for s in sources}
    for picture in sorted(images.rglob("*.png")):
        relative = picture.relative_to(images)
        if relative.parts[0] == "src":
            continue
        if str(relative)[:-len(".png")] not in names:
            problems.append(f"{relative} has no source")
    return len(sources)


def main(argv):
    check = "--check" in argv
    problems = []
    folders = [RESOURCES / "images"] + sorted(RESOURCES.glob("extensions/*/images"))
    count = sum(build(images, check, problems) for images in folders)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("run scripts/images/build.py to regenerate", file=sys.stderr)
        return 1
    print(f"{count} images up to date" if check else "done")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
