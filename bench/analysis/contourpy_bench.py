#!/usr/bin/python3
"""Times contourpy's serial algorithm on the grid and levels of isoline_bench.cpp."""
import time

import contourpy
import numpy as np

N = 1000
x = np.linspace(0.0, 1.0, N)
X, Y = np.meshgrid(x, x)
Z = np.sin(6 * X) * np.cos(5 * Y) + 0.5 * np.sin(17 * X * Y) + 0.3 * X - 0.2 * Y
levels = [-1.4 + k * 0.15 for k in range(20)]


def best(fn, repeat=5):
    """Fastest of a few runs: wall and CPU milliseconds (CPU time is fair on a busy machine)."""
    wall, cpu = [], []
    for _ in range(repeat):
        t, c = time.perf_counter(), time.process_time()
        fn()
        wall.append(time.perf_counter() - t)
        cpu.append(time.process_time() - c)
    return f"{min(wall) * 1000:.1f} ms wall, {min(cpu) * 1000:.1f} ms CPU"


def lines():
    gen = contourpy.contour_generator(x, x, Z, name="serial",
                                      line_type=contourpy.LineType.ChunkCombinedOffset)
    for level in levels:
        gen.lines(level)


def filled():
    gen = contourpy.contour_generator(x, x, Z, name="serial",
                                      fill_type=contourpy.FillType.ChunkCombinedOffsetOffset)
    for lower, upper in zip(levels[:-1], levels[1:]):
        gen.filled(lower, upper)


print(f"contourpy {contourpy.__version__} serial, {N} x {N}, {len(levels)} levels")
print(f"lines:  {best(lines)}")
print(f"filled: {best(filled)} ({len(levels) - 1} bands)")
