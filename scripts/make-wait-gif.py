#!/usr/bin/env python3
"""Draws the data grid's waiting animation (grid/Wait.gif): twelve dots on a ring, the bright one
going round, on a transparent background. Plain Python, no imaging library: each frame is written
with 8-bit LZW codes and a clear code every 120 pixels, which every GIF reader accepts."""
import math
import struct
import sys

SIZE = 40
FRAMES = 12
DELAY = 8  # hundredths of a second per frame
DOTS = 12
# Palette: 0 transparent, then the shades of the dots, from faint to bright.
SHADES = [(0xFF, 0xFF, 0xFF)] + [(0x30 + (0xC0 - 0x30) * (DOTS - 1 - i) // (DOTS - 1),) * 3 for i in range(DOTS)]
MIN_CODE = 7


def frame_pixels(step):
    pixels = bytearray(SIZE * SIZE)
    centre = (SIZE - 1) / 2
    for d in range(DOTS):
        angle = 2 * math.pi * d / DOTS
        cx = centre + 14 * math.sin(angle)
        cy = centre - 14 * math.cos(angle)
        shade = 1 + (step - d) % DOTS  # 1 bright (the leading dot) .. DOTS faint
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 3.2 ** 2:
                    pixels[y * SIZE + x] = shade
    return pixels


def lzw(pixels):
    clear, end = 1 << MIN_CODE, (1 << MIN_CODE) + 1
    codes = []
    for i, p in enumerate(pixels):
        if i % 120 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    data = bytes(codes)  # every code is 8 bits wide
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return bytes([MIN_CODE]) + blocks + b"\x00"


def main(path):
    palette = b"".join(bytes(c) for c in SHADES)
    palette += b"\x00" * (3 * (1 << MIN_CODE) - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0xF0 | (MIN_CODE - 1), 0, 0) + palette
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, DELAY, 0, 0)  # restore background, index 0 transparent
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0) + lzw(frame_pixels(step))
    out += b"\x3B"
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "grid/Wait.gif")
