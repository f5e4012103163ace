#!/usr/bin/env python3
"""Turns the pixel-glyph sources in resources/fonts/src/*.txt into TrueType faces
resources/fonts/<Name>.ttf, where the app adds them to the faces it can draw with.

A source names the family and gives each glyph as an 8 x 16 grid of '#' (ink) and '.'
(none), 14 rows above the baseline and 2 below, one grid per code point:

    family Corvane Zero
    glyph 0030
    ........
    ...##...

The face has the metrics of Unifont (64 units to the em, a pixel is 4 units, ascent 56,
descent 8, every glyph 8 pixels wide), so that a glyph of it sits in a line of Unifont text
exactly where Unifont's own glyph would. Outlines are the ink's horizontal runs as
rectangles; the app draws the face without anti-aliasing.

    build.py            rewrite every face whose source changed
    build.py --check    exit 1 when a face is missing, stale or has no source

Python 3 standard library only.
"""

import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
FONTS = ROOT / "resources" / "fonts"

UNITS_PER_EM = 64
PIXEL = 4
CELL_WIDTH = 8
CELL_HEIGHT = 16
ROWS_ABOVE_BASELINE = 14
ASCENT = ROWS_ABOVE_BASELINE * PIXEL
DESCENT = (CELL_HEIGHT - ROWS_ABOVE_BASELINE) * PIXEL
ADVANCE = CELL_WIDTH * PIXEL


def read_source(path):
    family = None
    glyphs = {}
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#") and not set(line) <= {"#", "."}:
            continue
        if line.startswith("family "):
            family = line[len("family "):].strip()
        elif line.startswith("glyph "):
            current = int(line.split()[1], 16)
            glyphs[current] = []
        elif current is not None and set(line) <= {"#", "."}:
            if len(line) != CELL_WIDTH:
                raise SystemExit(f"{path}:{number}: a row is {CELL_WIDTH} wide")
            glyphs[current].append(line)
        else:
            raise SystemExit(f"{path}:{number}: not understood")
    if not family or not glyphs:
        raise SystemExit(f"{path}: needs a family and at least one glyph")
    for code, rows in glyphs.items():
        if len(rows) != CELL_HEIGHT:
            raise SystemExit(f"{path}: glyph {code:04X} needs {CELL_HEIGHT} rows")
    return family, dict(sorted(glyphs.items()))


def contours(rows):
    """Every run of ink in a row as a clockwise rectangle (TrueType's outer direction)."""
    result = []
    for r, row in enumerate(rows):
        top = (ROWS_ABOVE_BASELINE - r) * PIXEL
        bottom = top - PIXEL
        x = 0
        while x < len(row):
            if row[x] != "#":
                x += 1
                continue
            start = x
            while x < len(row) and row[x] == "#":
                x += 1
            left, right = start * PIXEL, x * PIXEL
            result.append([(left, bottom), (left, top), (right, top), (right, bottom)])
    return result


def glyph_data(rows):
    shapes = contours(rows)
    if not shapes:
        return b"", (0, 0, 0, 0)
    points = [p for shape in shapes for p in shape]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs), min(ys), max(xs), max(ys))
    data = struct.pack(">hhhhh", len(shapes), *box)
    end = -1
    for shape in shapes:
        end += len(shape)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([0x01] * len(points))  # on-curve, two-byte coordinates
    last = 0
    for x in xs:
        data += struct.pack(">h", x - last)
        last = x
    last = 0
    for y in ys:
        data += struct.pack(">h", y - last)
        last = y
    if len(data) % 2:
        data += b"\0"
    return data, box


def name_table(family):
    records = [(1, family), (2, "Regular"), (3, family + " Regular"), (4, family),
               (5, "Version 1.0"), (6, family.replace(" ", "") + "-Regular")]
    strings = b""
    entries = b""
    for name_id, text in records:
        encoded = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + entries + strings


def cmap_table(codes):
    # Format 4 with one segment per code point, then the closing 0xFFFF segment; every
    # segment maps through idDelta (glyph 0 is .notdef, glyph i + 1 is the i-th code).
    ends = list(codes) + [0xFFFF]
    starts = list(codes) + [0xFFFF]
    deltas = [(i + 1 - code) & 0xFFFF for i, code in enumerate(codes)] + [1]
    count = len(ends)
    search = 2 ** (count.bit_length() - 1) * 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, count * 2, search,
                      (search // 2).bit_length() - 1, count * 2 - search)
    sub += struct.pack(f">{count}H", *ends) + b"\0\0"
    sub += struct.pack(f">{count}H", *starts)
    sub += struct.pack(f">{count}H", *deltas)
    sub += struct.pack(f">{count}H", *([0] * count))
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def build_face(family, glyphs):
    outlines = [(b"", (0, 0, 0, 0))] + [glyph_data(rows) for rows in glyphs.values()]
    glyf = b""
    offsets = [0]
    for data, _ in outlines:
        glyf += data
        offsets.append(len(glyf))
    boxes = [box for data, box in outlines if data]
    x_min = min(b[0] for b in boxes)
    y_min = min(b[1] for b in boxes)
    x_max = max(b[2] for b in boxes)
    y_max = max(b[3] for b in boxes)
    count = len(outlines)
    codes = list(glyphs)

    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                       UNITS_PER_EM, 0, 0, x_min, y_min, x_max, y_max, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASCENT, -DESCENT, 0, ADVANCE,
                       min(0, x_min), 0, x_max, 1, 0, 0, 0, 0, 0, 0, 0, count)
    hmtx = b"".join(struct.pack(">Hh", ADVANCE, box[0]) for _, box in outlines)
    shapes = [contours(rows) for rows in glyphs.values()]
    most_points = max(sum(len(shape) for shape in glyph) for glyph in shapes)
    most_contours = max(len(glyph) for glyph in shapes)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, most_points, most_contours,
                       0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    loca = struct.pack(f">{count + 1}H", *(offset // 2 for offset in offsets))
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -4, PIXEL, 1, 0, 0, 0, 0)
    os2 = struct.pack(">HhHHHhhhhhhhhhhh", 4, ADVANCE, 400, 5, 0, 32, 32, 0, 0, 32, 32, 0, 0,
                      4, 16, 0)
    os2 += bytes(10)  # panose
    os2 += struct.pack(">IIII", 1, 0, 0, 0)  # Basic Latin
    os2 += b"CRVN"
    os2 += struct.pack(">HHHhhhHH", 0x00C0, codes[0], codes[-1], ASCENT, -DESCENT, 0, ASCENT,
                       DESCENT)  # regular, typographic metrics in use
    os2 += struct.pack(">IIhhHHH", 1, 0, 32, 40, 0, codes[0], 0)

    tables = {"OS/2": os2, "cmap": cmap_table(codes), "glyf": glyf, "head": head,
              "hhea": hhea, "hmtx": hmtx, "loca": loca, "maxp": maxp,
              "name": name_table(family), "post": post}
    tags = sorted(tables)
    search = 2 ** (len(tags).bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), search * 16,
                         search.bit_length() - 1, len(tags) * 16 - search * 16)
    offset = len(header) + 16 * len(tags)
    directory = b""
    body = b""
    head_at = 0
    for tag in tags:
        data = tables[tag]
        if tag == "head":
            head_at = offset
        directory += struct.pack(">4sIII", tag.encode(), checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    face = bytearray(header + directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(face))) & 0xFFFFFFFF
    face[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    return bytes(face)


def main(argv):
    check = "--check" in argv
    bad = []
    for source in sorted((FONTS / "src").glob("*.txt")):
        family, glyphs = read_source(source)
        target = FONTS / (family.replace(" ", "") + ".ttf")
        face = build_face(family, glyphs)
        if target.exists() and target.read_bytes() == face:
            continue
        if check:
            bad.append(target.name)
        else:
            target.write_bytes(face)
            print(f"wrote {target.relative_to(ROOT)}")
    if bad:
        print("stale or missing: " + ", ".join(bad), file=sys.stderr)
        print("run scripts/fonts/build.py to regenerate", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
