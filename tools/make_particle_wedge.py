#!/usr/bin/env python3
"""Writes resources/particle_wedge.dds: the sprite of a wind particle.

64 x 64 uncompressed RGBA (bytes R, G, B, A). Row 0 is the tail (texture
coordinate v = 0, the trailing point), row 63 the head (v = 1, the leading
point). The wedge is white, so the particle's colour tints it; it widens and
brightens from a transparent tail to an opaque head.
"""
import struct
import sys

SIZE = 64


def pixel(x, y):
    v = (y + 0.5) / SIZE                  # 0 tail .. 1 head
    across = abs((x + 0.5) / SIZE - 0.5) * 2.0   # 0 centre .. 1 edge
    half_width = 0.15 + 0.85 * v
    if across > half_width:
        return (255, 255, 255, 0)
    edge = min(1.0, (half_width - across) * SIZE / 2.0)  # a pixel of soft edge
    alpha = (v ** 1.5) * edge
    return (255, 255, 255, int(round(255 * alpha)))


def dds(width, height, data):
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, 0x100F, height, width, width * 4, 0, 0)
    header += b"\0" * 44
    header += struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
    header += struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return header + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/particle_wedge.dds"
    data = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            data += bytes(pixel(x, y))
    with open(out, "wb") as f:
        f.write(dds(SIZE, SIZE, bytes(data)))


if __name__ == "__main__":
    main()
