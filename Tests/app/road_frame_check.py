#!/usr/bin/env python3
"""Checks the frame dumps of the road frame case.

    road_frame_check.py background PNG
        The picture is of one colour, not black: prints it as R,G,B (0-255).
    road_frame_check.py drawn PNG BACKGROUND
        The picture is not of one colour, and BACKGROUND (R,G,B) is its most common colour.
    road_frame_check.py cursors PNG BACKGROUND CURSOR... [quad=X0,Y0,X1,Y1,R,G,B]... [skip=X0,Y0,X1,Y1]...
                       [probe=X,Y,R,G,B | probe=X,Y,background]...
        Each CURSOR is X,Y,SIZE,R,G,B: the square of SIZE pixels whose top left pixel is (X, Y) has
        that colour (each channel within 2) in every pixel; every pixel outside the squares is
        BACKGROUND (R,G,B) exactly; the picture is not black. A quad is a rectangle between two
        corners given as fractions of the picture (a projected quad, so in either order): every
        pixel whose centre lies 2 pixels or more inside it has its colour (within 2), pixels within
        2 of its edges may be anything, and the rest is checked as above. The pixels whose centres
        lie in a skipped rectangle (fractions too) are not checked. A probe is one pixel, checked
        wherever it lies (a skipped rectangle included): its colour within 2, or BACKGROUND exactly.
    road_frame_check.py shadow BEFORE_PNG AFTER_PNG BACKGROUND LIT=X,Y SHADOW=X,Y
        Two pixels of a lit floor, before and after a shadow falls on one of them: in BEFORE_PNG
        both are lit (neither BACKGROUND nor black) and equal (each channel within 2); in AFTER_PNG
        the LIT pixel is unchanged (within 2) and each channel of the SHADOW pixel is at most a
        quarter of the LIT pixel's.

Prints the first fault and exits with 1; exits with 0 when the picture is as described.
"""

import math
import struct
import sys
import zlib

TOLERANCE = 2


def read_png(path):
    """The picture's width, height and rows of (r, g, b) tuples (8-bit RGB or RGBA only)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    width = height = channels = None
    compressed = b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"unsupported PNG form: depth {depth}, colour type {colour}, interlace {interlace}")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError("no IHDR chunk")
    raw = zlib.decompress(compressed)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{len(raw)} bytes of pixels for {width} x {height}")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise ValueError(f"row {y} has filter {kind}")
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def numbers(text, count, kind=int):
    values = [kind(v) for v in text.split(",")]
    if len(values) != count:
        raise ValueError(f"'{text}' is not {count} numbers")
    return values


EDGE = 2
SKIP = "skip"


def pixel_box(corners, width, height, grow):
    """The pixels (x0, y0, x1, y1, ends exclusive) whose centres lie in the rectangle of the two
    corners (fractions of the picture) grown by `grow` pixels on each side."""
    x0, y0, x1, y1 = corners
    left, right = sorted((x0 * width, x1 * width))
    top, bottom = sorted((y0 * height, y1 * height))
    return (max(0, math.ceil(left - grow - 0.5)), max(0, math.ceil(top - grow - 0.5)),
            min(width, math.floor(right + grow - 0.5) + 1), min(height, math.floor(bottom + grow - 0.5) + 1))


def quad(text):
    values = text.split(",")
    if len(values) != 7:
        raise ValueError(f"'{text}' is not four corner fractions and a colour")
    return [float(v) for v in values[:4]] + [int(v) for v in values[4:]]


def probe(text):
    """A probe's pixel and its colour, None for the background."""
    values = text.split(",")
    if len(values) == 3 and values[2] == "background":
        return int(values[0]), int(values[1]), None
    if len(values) != 5:
        raise ValueError(f"'{text}' is not a pixel and a colour or 'background'")
    x, y, r, g, b = (int(v) for v in values)
    return x, y, (r, g, b)


def check_probes(rows, width, height, background, probes):
    for x, y, colour in probes:
        if not (0 <= x < width and 0 <= y < height):
            return f"the probe ({x}, {y}) lies outside the {width} x {height} picture"
        pixel = rows[y][x]
        if colour is None and pixel != tuple(background):
            return f"probe ({x}, {y}) is {pixel}, not the background {tuple(background)}"
        if colour is not None and any(abs(p - w) > TOLERANCE for p, w in zip(pixel, colour)):
            return f"probe ({x}, {y}) is {pixel}, not {colour} within {TOLERANCE}"
    return None


def check(path, background, cursors, quads=(), skips=(), probes=()):
    width, height, rows = read_png(path)
    if all(pixel == (0, 0, 0) for row in rows for pixel in row):
        return "the picture is black"
    fault = check_probes(rows, width, height, background, probes)
    if fault is not None:
        return fault
    inside = [[None] * width for _ in range(height)]
    for corners in skips:
        x0, y0, x1, y1 = pixel_box(corners, width, height, 0)
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = SKIP
    for *corners, r, g, b in quads:
        x0, y0, x1, y1 = pixel_box(corners, width, height, EDGE)
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = SKIP
        x0, y0, x1, y1 = pixel_box(corners, width, height, -EDGE)
        if x0 >= x1 or y0 >= y1:
            return f"the quad {corners} has no pixel {EDGE} inside its edges"
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = (r, g, b)
    for x0, y0, size, *colour in cursors:
        if x0 < 0 or y0 < 0 or x0 + size > width or y0 + size > height:
            return f"the cursor square at ({x0}, {y0}) of {size} does not fit the {width} x {height} picture"
        for y in range(y0, y0 + size):
            for x in range(x0, x0 + size):
                inside[y][x] = tuple(colour)
    for y in range(height):
        for x in range(width):
            pixel = rows[y][x]
            wanted = inside[y][x]
            if wanted == SKIP:
                continue
            if wanted is None and pixel != tuple(background):
                return f"pixel ({x}, {y}) is {pixel}, outside the cursors, not the background {tuple(background)}"
            if wanted is not None and any(abs(p - w) > TOLERANCE for p, w in zip(pixel, wanted)):
                return f"pixel ({x}, {y}) is {pixel}, in a cursor square or quad, not its colour {wanted} within {TOLERANCE}"
    return None


def one_colour(path):
    """The colour of a picture of one colour, or the fault."""
    _, _, rows = read_png(path)
    colours = {pixel for row in rows for pixel in row}
    if len(colours) != 1:
        return None, f"{len(colours)} colours, not one"
    colour = colours.pop()
    if colour == (0, 0, 0):
        return None, "the picture is black"
    return colour, None


def drawn(path, background):
    """None when the picture has more than one colour and BACKGROUND is the most common; else the fault."""
    _, _, rows = read_png(path)
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    if len(counts) == 1:
        return f"the picture is of one colour, {next(iter(counts))}"
    common = max(counts, key=counts.get)
    if common != tuple(background):
        return f"its most common colour is {common}, not the background {tuple(background)}"
    return None


def shadow(before_path, after_path, background, lit, shadowed):
    """None when the lit pixel keeps its colour and the shadowed one darkens as described; else the fault."""
    pictures = []
    for path in (before_path, after_path):
        width, height, rows = read_png(path)
        for x, y in (lit, shadowed):
            if not (0 <= x < width and 0 <= y < height):
                return f"the pixel ({x}, {y}) lies outside the {width} x {height} picture {path}"
        pictures.append((rows[lit[1]][lit[0]], rows[shadowed[1]][shadowed[0]]))
    (lit_before, shadow_before), (lit_after, shadow_after) = pictures
    for name, pixel in (("lit", lit_before), ("shadow", shadow_before)):
        if pixel == tuple(background) or pixel == (0, 0, 0):
            return f"the {name} pixel {pixel} shows no lit floor"
    if any(abs(a - b) > TOLERANCE for a, b in zip(lit_before, shadow_before)):
        return f"the shadow pixel {shadow_before} differs from the lit pixel {lit_before} (a shadow too early?)"
    if any(abs(a - b) > TOLERANCE for a, b in zip(lit_before, lit_after)):
        return f"{after_path}: the lit pixel changed from {lit_before} to {lit_after}"
    if any(4 * s > l for s, l in zip(shadow_after, lit_after)):
        return f"{after_path}: the shadow pixel {shadow_after} is not at most a quarter of the lit pixel {lit_after}"
    return None


def main(argv):
    if len(argv) < 3 or argv[1] not in ("background", "drawn", "cursors", "shadow") or \
            (argv[1] in ("drawn", "cursors") and len(argv) < 4) or (argv[1] == "shadow" and len(argv) != 7):
        print(__doc__.strip(), file=sys.stderr)
        return 1
    try:
        if argv[1] == "background":
            colour, fault = one_colour(argv[2])
            if colour is not None:
                print(",".join(str(c) for c in colour))
        elif argv[1] == "shadow":
            named = dict(text.split("=", 1) for text in argv[5:] if "=" in text)
            if sorted(named) != ["LIT", "SHADOW"]:
                raise ValueError("shadow takes LIT=X,Y and SHADOW=X,Y")
            fault = shadow(argv[2], argv[3], numbers(argv[4], 3), numbers(named["LIT"], 2), numbers(named["SHADOW"], 2))
        elif argv[1] == "drawn":
            fault = drawn(argv[2], numbers(argv[3], 3))
        else:
            background = numbers(argv[3], 3)
            rest = argv[4:]
            cursors = [numbers(text, 6) for text in rest if "=" not in text]
            quads = [quad(text[5:]) for text in rest if text.startswith("quad=")]
            skips = [numbers(text[5:], 4, float) for text in rest if text.startswith("skip=")]
            probes = [probe(text[6:]) for text in rest if text.startswith("probe=")]
            if any("=" in text and not text.startswith(("quad=", "skip=", "probe=")) for text in rest):
                raise ValueError("only quad=, skip= and probe= are named arguments")
            fault = check(argv[2], background, cursors, quads, skips, probes)
    except (OSError, ValueError, zlib.error) as error:
        fault = str(error)
    if fault is not None:
        print(f"{argv[2]}: {fault}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
