#!/usr/bin/python3
# Pixel positions of the diagram's mapping, computed apart from the C++ code.
# Arguments: widget width, height, t_min, t_max, t_min_skew, p_top, p_bottom,
# then (t, p) pairs. Prints one line "x y xs" per pair.
import math
import sys

w, h = int(sys.argv[1]), int(sys.argv[2])
t_min, t_max, t_skew, p_top, p_bottom = map(float, sys.argv[3:8])
x0, y0 = w // 20, h // 20
width, height = w - 2 * x0, h - 2 * y0
gx = width / (t_max - t_min)
gx_skew = width / (t_max - t_skew)
gy = height / (math.log(p_bottom) - math.log(p_top))
print("%d %d %d %d %.9g %.9g %.9g" % (x0, y0, width, height, gx, gx_skew, gy))
pairs = sys.argv[8:]
for i in range(0, len(pairs), 2):
    t, p = float(pairs[i]), float(pairs[i + 1])
    y = y0 + (math.log(p) - math.log(p_top)) * gy
    y_bottom = y0 + (math.log(p_bottom) - math.log(p_top)) * gy
    x = x0 + (t - t_min) * gx
    xs = x0 + (t - t_skew) * gx_skew + (y_bottom - y)
    print("%.6f %.6f %.6f" % (x, y, xs))
