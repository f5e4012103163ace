#!/usr/bin/env python3
"""Makes the pixel faces the app draws with, as TrueType faces whose outlines are whole pixels.

Two kinds of face come out of here:

* Faces of our own, from the pixel-glyph sources in resources/fonts/src/*.txt, written to
  resources/fonts/<Name>.ttf (committed). A source names the family and gives each glyph as an
  8 x 16 grid of '#' (ink) and '.' (none), 14 rows above the baseline and 2 below, one grid
  per code point:

      family Corvane Zero
      glyph 0030
      ........
      ...##...

  Such a face has the metrics of Unifont (a 16-pixel em, ascent 14, descent 2, every glyph 8
  pixels wide), so that a glyph of it sits in a line of Unifont text where Unifont's would.

* Strikes: the bitmaps of an installed face at the one size it is designed at, listed in
  resources/fonts/strikes.txt, written to DIR/<Name>.ttf (made here at build time, into the
  build folder's fonts/strikes/, from the Debian packages scripts/setup installs; never into
  the source tree). A bitmap face (PCF) gives its own bitmaps; an outline face drawn on a
  pixel grid is rasterised once, without anti-aliasing, at its design size. Where a rasterised
  glyph comes out muddled (an outline whose dots are not all on the grid, so that strokes come
  out one and two pixels wide), it is drawn again by hand in resources/fonts/redrawn.txt,
  which replaces the strike's own:

      strike Corvane Dot 16
      glyph 0034 13
      .....#..

  after `glyph`, the code point and how many pixels the first row lies above the baseline;
  the glyph starts at the pen and keeps the strike's advance.

Every face has an em of as many pixels as its grid, each pixel PIXEL units square, and its
outlines are the ink's runs as rectangles. Drawn without anti-aliasing at a whole multiple of
its grid, every glyph pixel covers the same whole number of screen pixels.

    build.py              rewrite every face of our own whose source changed
    build.py --check      exit 1 when a face of our own is missing, stale or has no source
    build.py --strikes DIR
                          make into DIR the strikes that are missing there or older than
                          their sources (needs python3-freetype)

Python 3 standard library only, and freetype-py for the strikes.
"""

import os
import pathlib
import struct
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
FONTS = ROOT / "resources" / "fonts"
STRIKE_LIST = FONTS / "strikes.txt"
REDRAWN = FONTS / "redrawn.txt"

PIXEL = 4  # font units to a pixel

# The cell of the faces of our own.
CELL_WIDTH = 8
CELL_HEIGHT = 16
ROWS_ABOVE_BASELINE = 14


class Glyph:
    """A glyph's ink as rows of booleans, top row first; `top` is the number of pixels its
    first row lies above the baseline and `left` how far right of the pen its first column
    starts. `advance` is in pixels."""

    def __init__(self, rows, left, top, advance):
        self.rows = rows
        self.left = left
        self.top = top
        self.advance = advance


class Face:
    def __init__(self, family, grid, ascent, descent, glyphs):
        self.family = family
        self.grid = grid  # pixels to the em
        self.ascent = ascent  # pixels above the baseline of the line box
        self.descent = descent  # pixels below it
        self.glyphs = glyphs  # code point -> Glyph


# Faces of our own.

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
    return Face(family, CELL_HEIGHT, ROWS_ABOVE_BASELINE, CELL_HEIGHT - ROWS_ABOVE_BASELINE,
                {code: Glyph([[c == "#" for c in row] for row in rows], 0, ROWS_ABOVE_BASELINE,
                             CELL_WIDTH)
                 for code, rows in sorted(glyphs.items())})


# Strikes.

def read_redrawn():
    """{family: {code: (top, rows)}} from redrawn.txt."""
    redrawn = {}
    glyphs = None
    rows = None
    for number, raw in enumerate(REDRAWN.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#") and not set(line) <= {"#", "."}:
            continue
        words = line.split()
        if words[0] == "strike":
            glyphs = redrawn.setdefault(line[len("strike"):].strip(), {})
        elif words[0] == "glyph" and len(words) == 3 and glyphs is not None:
            rows = []
            glyphs[int(words[1], 16)] = (int(words[2]), rows)
        elif rows is not None and set(line) <= {"#", "."}:
            rows.append([c == "#" for c in line])
        else:
            raise SystemExit(f"{REDRAWN}:{number}: not understood")
    return redrawn

def read_strike_list():
    """[(family, grid, source path, (dx, dy))] from strikes.txt:
    `Family Name = GRID /path/to/face [DX,DY]`."""
    strikes = []
    for number, raw in enumerate(STRIKE_LIST.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        family, _, rest = line.partition("=")
        parts = rest.split()
        try:
            if not family.strip() or len(parts) not in (2, 3):
                raise ValueError
            shift = tuple(int(v) for v in parts[2].split(",")) if len(parts) == 3 else (0, 0)
            if len(shift) != 2:
                raise ValueError
            strikes.append((family.strip(), int(parts[0]), pathlib.Path(parts[1]), shift))
        except ValueError:
            raise SystemExit(f"{STRIKE_LIST}:{number}: not 'Family = GRID /path/to/face [DX,DY]'")
    return strikes


def read_strike(family, grid, source, shift):
    import freetype  # python3-freetype; only the strikes need it

    face = freetype.Face(str(source))
    if face.is_scalable:
        face.set_pixel_sizes(0, grid)
        # The outline moved by `shift` font units, so that its dots fall on the pixel grid and
        # each pixel is inked when the dot over it covers its centre.
        face.set_transform(freetype.Matrix(0x10000, 0, 0, 0x10000),
                           freetype.Vector(round(shift[0] * grid * 64 / face.units_per_EM),
                                           round(shift[1] * grid * 64 / face.units_per_EM)))
        flags = (freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO
                 | freetype.FT_LOAD_NO_HINTING)
    else:
        sizes = [round(s.size / 64) for s in face.available_sizes]
        if grid not in sizes:
            raise SystemExit(f"{source} has no {grid}-pixel strike (it has {sizes})")
        face.select_size(sizes.index(grid))
        flags = freetype.FT_LOAD_DEFAULT
    ascent = round(face.size.ascender / 64)
    descent = round(-face.size.descender / 64)
    glyphs = {}
    code, index = face.get_first_char()
    while index:
        if code <= 0xFFFF:
            face.load_glyph(index, flags)
            slot = face.glyph
            bitmap = slot.bitmap
            if bitmap.pixel_mode != freetype.FT_PIXEL_MODE_MONO and bitmap.width:
                raise SystemExit(f"{source}: glyph {code:04X} is not a one-bit bitmap")
            buffer, pitch = bitmap.buffer, bitmap.pitch
            rows = [[bool(buffer[r * pitch + c // 8] & (0x80 >> (c % 8)))
                     for c in range(bitmap.width)] for r in range(bitmap.rows)]
            glyphs[code] = Glyph(rows, slot.bitmap_left, slot.bitmap_top,
                                 round(slot.advance.x / 64))
        code, index = face.get_next_char(code, index)
    for code, (top, rows) in read_redrawn().get(family, {}).items():
        if code not in glyphs:
            raise SystemExit(f"{REDRAWN}: {family} has no glyph {code:04X} to draw again")
        glyphs[code] = Glyph(rows, 0, top, glyphs[code].advance)
    return Face(family, grid, ascent, descent, glyphs)


# The TrueType file.

def rectangles(glyph):
    """The ink as rectangles (left, bottom, right, top) in pixels from the pen on the baseline:
    each row's runs, a run carried down while the rows below repeat it."""
    found = []
    open_runs = {}
    for r, row in enumerate(glyph.rows + [[]]):
        runs = set()
        x = 0
        while x < len(row):
            if not row[x]:
                x += 1
                continue
            start = x
            while x < len(row) and row[x]:
                x += 1
            runs.add((start, x))
        top = glyph.top - r
        for run in list(open_runs):
            if run not in runs:
                found.append((glyph.left + run[0], top, glyph.left + run[1], open_runs.pop(run)))
        for run in runs:
            open_runs.setdefault(run, top)
    return found


def coordinate(delta, short_flag, same_flag):
    if delta == 0:
        return same_flag, b""
    if -255 <= delta <= 255:
        return short_flag | (same_flag if delta > 0 else 0), bytes([abs(delta)])
    return 0, struct.pack(">h", delta)


def glyph_data(glyph):
    """The glyf entry of `glyph` (clockwise rectangles: TrueType's outer direction) and its box
    in units."""
    boxes = rectangles(glyph)
    if not boxes:
        return b"", (0, 0, 0, 0), 0
    points = []
    for left, bottom, right, top in boxes:
        l, b, r, t = left * PIXEL, bottom * PIXEL, right * PIXEL, top * PIXEL
        points += [(l, b), (l, t), (r, t), (r, b)]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs), min(ys), max(xs), max(ys))
    data = struct.pack(">hhhhh", len(boxes), *box)
    data += struct.pack(f">{len(boxes)}H", *range(3, 4 * len(boxes), 4))
    data += struct.pack(">H", 0)  # no instructions
    flags = bytearray()
    x_bytes = bytearray()
    y_bytes = bytearray()
    last_x = last_y = 0
    for x, y in points:
        fx, bx = coordinate(x - last_x, 0x02, 0x10)
        fy, by = coordinate(y - last_y, 0x04, 0x20)
        flags.append(0x01 | fx | fy)
        x_bytes += bx
        y_bytes += by
        last_x, last_y = x, y
    data += bytes(flags) + bytes(x_bytes) + bytes(y_bytes)
    if len(data) % 2:
        data += b"\0"
    return data, box, len(boxes)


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
    # Format 4; glyph 0 is .notdef and glyph i + 1 is the i-th code, so a run of consecutive
    # codes is one segment mapped through idDelta. Then the closing 0xFFFF segment.
    segments = []
    for i, code in enumerate(codes):
        if segments and segments[-1][1] == code - 1:
            segments[-1][1] = code
        else:
            segments.append([code, code, (i + 1 - code) & 0xFFFF])
    segments.append([0xFFFF, 0xFFFF, 1])
    count = len(segments)
    search = 2 ** (count.bit_length() - 1) * 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, count * 2, search,
                      (search // 2).bit_length() - 1, count * 2 - search)
    sub += struct.pack(f">{count}H", *(s[1] for s in segments)) + b"\0\0"
    sub += struct.pack(f">{count}H", *(s[0] for s in segments))
    sub += struct.pack(f">{count}H", *(s[2] for s in segments))
    sub += struct.pack(f">{count}H", *([0] * count))
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def build_face(face):
    units_per_em = face.grid * PIXEL
    ascent = face.ascent * PIXEL
    descent = face.descent * PIXEL
    codes = list(face.glyphs)
    glyphs = [face.glyphs[code] for code in codes]
    outlines = [(b"", (0, 0, 0, 0), 0)] + [glyph_data(g) for g in glyphs]
    advances = [0] + [g.advance * PIXEL for g in glyphs]
    glyf = bytearray()
    offsets = [0]
    for data, _, _ in outlines:
        glyf += data
        offsets.append(len(glyf))
    boxes = [box for data, box, _ in outlines if data]
    x_min = min(b[0] for b in boxes)
    y_min = min(b[1] for b in boxes)
    x_max = max(b[2] for b in boxes)
    y_max = max(b[3] for b in boxes)
    count = len(outlines)
    long_offsets = offsets[-1] > 0x1FFFE
    widest = max(advances)

    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                       units_per_em, 0, 0, x_min, y_min, x_max, y_max, 0, 8, 2,
                       1 if long_offsets else 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ascent, -descent, 0, widest,
                       min(0, x_min), 0, x_max, 1, 0, 0, 0, 0, 0, 0, 0, count)
    hmtx = b"".join(struct.pack(">Hh", advance, box[0])
                    for advance, (_, box, _) in zip(advances, outlines))
    most_contours = max(contours for _, _, contours in outlines)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, 4 * most_contours, most_contours,
                       0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    if long_offsets:
        loca = struct.pack(f">{count + 1}I", *offsets)
    else:
        loca = struct.pack(f">{count + 1}H", *(offset // 2 for offset in offsets))
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -PIXEL, PIXEL, 0, 0, 0, 0, 0)
    average = round(sum(advances[1:]) / len(codes))
    os2 = struct.pack(">HhHHHhhhhhhhhhhh", 4, average, 400, 5, 0, 32, 32, 0, 0, 32, 32, 0, 0,
                      4, 16, 0)
    os2 += bytes(10)  # panose
    os2 += struct.pack(">IIII", 1, 0, 0, 0)  # Basic Latin
    os2 += b"CRVN"
    os2 += struct.pack(">HHHhhhHH", 0x00C0, min(codes[0], 0xFFFF), min(codes[-1], 0xFFFF),
                       ascent, -descent, 0, ascent, descent)  # regular, typographic metrics
    os2 += struct.pack(">IIhhHHH", 1, 0, 32, 40, 0, codes[0], 0)

    tables = {"OS/2": os2, "cmap": cmap_table(codes), "glyf": bytes(glyf), "head": head,
              "hhea": hhea, "hmtx": hmtx, "loca": loca, "maxp": maxp,
              "name": name_table(face.family), "post": post}
    tags = sorted(tables)
    search = 2 ** (len(tags).bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), search * 16,
                         search.bit_length() - 1, len(tags) * 16 - search * 16)
    offset = len(header) + 16 * len(tags)
    directory = b""
    body = bytearray()
    head_at = 0
    for tag in tags:
        data = tables[tag]
        if tag == "head":
            head_at = offset
        directory += struct.pack(">4sIII", tag.encode(), checksum(data), offset, len(data))
        body += data + b"\0" * (-len(data) % 4)
        offset += len(data) + (-len(data) % 4)
    result = bytearray(header + directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(result))) & 0xFFFFFFFF
    result[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    return bytes(result)


def write_atomically(target, data):
    # A build stopped halfway leaves no half-written face for the next one to take as made.
    target.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=target.parent, delete=False) as out:
        out.write(data)
    os.chmod(out.name, 0o644)
    os.replace(out.name, target)


def build_own(check):
    bad = []
    for source in sorted((FONTS / "src").glob("*.txt")):
        face = read_source(source)
        target = FONTS / (face.family.replace(" ", "") + ".ttf")
        data = build_face(face)
        if target.exists() and target.read_bytes() == data:
            continue
        if check:
            bad.append(target.name)
        else:
            write_atomically(target, data)
            print(f"wrote {target.relative_to(ROOT)}")
    if bad:
        print("stale or missing: " + ", ".join(bad), file=sys.stderr)
        print("run scripts/fonts/build.py to regenerate", file=sys.stderr)
        return 1
    return 0


def make_strike(strike, folder):
    target = folder / (strike[0].replace(" ", "") + ".ttf")
    write_atomically(target, build_face(read_strike(*strike)))
    return target


def build_strikes(folder):
    newest_rule = max(pathlib.Path(__file__).stat().st_mtime, STRIKE_LIST.stat().st_mtime,
                      REDRAWN.stat().st_mtime)
    todo = []
    for strike in read_strike_list():
        family, source = strike[0], strike[2]
        if not source.exists():
            print(f"{source} is not installed: run scripts/setup", file=sys.stderr)
            return 1
        target = folder / (family.replace(" ", "") + ".ttf")
        if (not target.exists()
                or target.stat().st_mtime < max(newest_rule, source.stat().st_mtime)):
            todo.append(strike)
    if not todo:
        return 0
    try:
        import freetype  # noqa: F401
    except ImportError:
        print("the strikes need python3-freetype: run scripts/setup", file=sys.stderr)
        return 1
    from concurrent.futures import ProcessPoolExecutor
    with ProcessPoolExecutor(max_workers=min(len(todo), os.cpu_count() or 1)) as pool:
        for target in pool.map(make_strike, todo, [folder] * len(todo)):
            print(f"wrote {target}")
    return 0


def main(argv):
    if "--strikes" in argv:
        at = argv.index("--strikes")
        if at + 1 >= len(argv):
            print("--strikes needs the folder to make them into", file=sys.stderr)
            return 2
        return build_strikes(pathlib.Path(argv[at + 1]).resolve())
    return build_own("--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
