"""Writes the PNG kinds that pngjs cannot write, for the browser test's own-image cases.

    python3 write_png_kinds.py FOLDER

Each file's rows cycle through the five row filters. The kinds: palette-trns.png (8-bit palette,
a transparency chunk shorter than the palette), grey-2bit-key.png (2-bit grey, one grey level
transparent) and interlaced-rgb-key.png (8-bit RGB, Adam7 interlaced, one colour transparent,
with a gamma chunk that a reader must not apply).
"""

import struct
import sys
import zlib
from pathlib import Path

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(rows, bpp):
    """The rows' bytes, row y filtered with filter y % 5."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for y, row in enumerate(rows):
        kind = y % 5
        out.append(kind)
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            out.append((x - predictor) & 0xFF)
        previous = row
    return bytes(out)


def packed(samples, depth):
    """One row's samples packed at depth bits (8 or less), padded to a whole byte."""
    if depth == 8:
        return bytes(samples)
    out = bytearray((len(samples) * depth + 7) // 8)
    for i, s in enumerate(samples):
        bit = i * depth
        out[bit // 8] |= s << (8 - depth - bit % 8)
    return bytes(out)


def png_file(width, height, depth, colour, channels, pixel, extra=b"", interlace=False):
    """pixel(x, y) gives a pixel's samples; extra holds the chunks between IHDR and IDAT."""
    bpp = max(1, channels * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = b""
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        rows = [packed([s for x in xs for s in pixel(x, y)], depth) for y in ys]
        data += filtered(rows, bpp)
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def palette_trns():
    palette = bytes(v for i in range(40) for v in ((i * 37) & 255, (i * 91) & 255, (200 - i * 5) & 255))
    alpha = bytes((i * 29) & 255 for i in range(17))  # entries 17 and up stay opaque
    return png_file(45, 31, 8, 3, 1, lambda x, y: [(x + 2 * y) % 40],
                    chunk(b"PLTE", palette) + chunk(b"tRNS", alpha))


def grey_2bit_key():
    return png_file(45, 31, 2, 0, 1, lambda x, y: [(x // 3 + y) % 4],
                    chunk(b"tRNS", struct.pack(">H", 1)))


def interlaced_rgb_key():
    key = (40, 200, 120)

    def pixel(x, y):
        return key if (x + y) % 7 == 0 else ((x * 5) & 255, (y * 8) & 255, (x * y) & 255)

    extra = chunk(b"gAMA", struct.pack(">I", 100000)) + chunk(b"tRNS", struct.pack(">HHH", *key))
    return png_file(45, 31, 8, 2, 3, pixel, extra, interlace=True)


KINDS = {
    "palette-trns.png": palette_trns,
    "grey-2bit-key.png": grey_2bit_key,
    "interlaced-rgb-key.png": interlaced_rgb_key,
}

if __name__ == "__main__":
    folder = Path(sys.argv[1])
    for name, make in KINDS.items():
        (folder / name).write_bytes(make())
