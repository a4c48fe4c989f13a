#!/usr/bin/python3
"""Traces isolines with contourpy (serial algorithm) for the isoline oracle tests.

Reads a grid file: first line "nx ny x0 dx y0 dy missing", then nx*ny values row by row
(rows along y), then a line of levels. Prints, per level, "level pieces closed length".
"""
import sys

import contourpy
import numpy as np


def main(path):
    with open(path) as f:
        header = f.readline().split()
        nx, ny = int(header[0]), int(header[1])
        x0, dx, y0, dy, missing = map(float, header[2:7])
        z = np.array(f.readline().split(), dtype=float).reshape(ny, nx)
        levels = [float(v) for v in f.readline().split()]
    x = x0 + dx * np.arange(nx)
    y = y0 + dy * np.arange(ny)
    z = np.ma.masked_equal(z, missing)
    gen = contourpy.contour_generator(x, y, z, name="serial", corner_mask=True,
                                      line_type=contourpy.LineType.Separate)
    for level in levels:
        pieces = gen.lines(level)
        closed = sum(1 for p in pieces if len(p) > 1 and np.all(p[0] == p[-1]))
        length = sum(float(np.sum(np.hypot(*np.diff(p, axis=0).T))) for p in pieces)
        print(f"{level!r} {len(pieces)} {closed} {length!r}")


if __name__ == "__main__":
    main(sys.argv[1])
