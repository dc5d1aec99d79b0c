#!/usr/bin/env python3
"""Prints "WIDTH HEIGHT COLOURS" of a 24-bit PNG screenshot: its size and how many distinct
pixel colours it holds (a blank window has one or two). Exit 1 when the file is not such a PNG."""
import struct
import sys
import zlib


def main() -> int:
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a PNG file", file=sys.stderr)
        return 1
    pos, width, height, depth, kind, idat = 8, 0, 0, 0, 0, b""
    while pos + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {2: 3, 6: 4}.get(kind)
    if depth != 8 or channels is None:
        print(f"unexpected PNG format: depth {depth}, colour type {kind}", file=sys.stderr)
        return 1
    raw = zlib.decompress(idat)
    stride = width * channels
    colours, previous = set(), bytearray(stride)
    for y in range(height):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        line = unfilter(row[0], bytearray(row[1:]), previous, channels)
        colours.update(bytes(line[x:x + 3]) for x in range(0, stride, channels))
        previous = line
    print(width, height, len(colours))
    return 0


def unfilter(kind: int, line: bytearray, prior: bytearray, bpp: int) -> bytearray:
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        if kind == 1:
            line[i] = (line[i] + a) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + b) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 0xFF
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
    return line


if __name__ == "__main__":
    sys.exit(main())
