#!/usr/bin/env python3
"""Writes backdrop.png, the layer the gallery composites a ring over: 240 x 160 pixels of
20-pixel squares, slate blue and half-transparent orange, in an 8-bit RGBA PNG. Only the
standard library: the picture is checked in, and this says how it was made."""
import struct
import zlib

WIDTH, HEIGHT, SQUARE = 240, 160, 20
SLATE = (70, 90, 130, 255)
ORANGE = (240, 150, 40, 128)


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


rows = b""
for y in range(HEIGHT):
    rows += b"\0"  # no filter
    for x in range(WIDTH):
        rows += bytes(SLATE if (x // SQUARE + y // SQUARE) % 2 == 0 else ORANGE)

with open("backdrop.png", "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
    out.write(chunk(b"IEND", b""))
