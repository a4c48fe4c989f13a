#!/usr/bin/env python3
"""Writes the palette and colour-map files of the resource directory.

Image palettes (256 colours each, index = scaled pixel value):
  I-00.bin .. W-00.bin   binary palettes, palette 0 of each image family
  I-01.rgb .. W-09.rgb   text colour maps, palettes 1-9 of each family
  BD-2E.rgb              99 "value r g b" entries (brightness temperature, K)
Colour maps of the contour schemes: RainbowSmall24.rgb, BlueGreenYellowRed.rgb,
WhiteGreen.rgb, WhiteBlue.rgb, WhiteYellowOrangeRed.rgb, WhiteGray.rgb,
MatlabHsv.rgb.

Run: python3 tools/make_palettes.py resources
"""
import colorsys
import os
import struct
import sys


def clamp(v):
    return max(0, min(255, int(round(v))))


def ramp(stops, n):
    """n colours interpolated linearly through (position 0..1, (r, g, b)) stops."""
    out = []
    for i in range(n):
        t = i / (n - 1) if n > 1 else 0.0
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if t <= p1 or (p1, c1) == stops[-1]:
                f = 0.0 if p1 == p0 else min(1.0, max(0.0, (t - p0) / (p1 - p0)))
                out.append(tuple(clamp(a + (b - a) * f) for a, b in zip(c0, c1)))
                break
    return out


def bands(colours, n=256):
    """n entries cut into equal bands of the given colours."""
    return [colours[min(len(colours) - 1, i * len(colours) // n)] for i in range(n)]


def grey(n=256, gamma=1.0, invert=False):
    out = []
    for i in range(n):
        t = (i / (n - 1)) ** gamma
        if invert:
            t = 1.0 - t
        out.append((clamp(255 * t),) * 3)
    return out


def hsv_cycle(n, start=0.0, span=1.0):
    return [tuple(clamp(255 * c) for c in colorsys.hsv_to_rgb((start + span * i / n) % 1.0, 1, 1))
            for i in range(n)]


def grey_then(colours, split, n=256):
    """Grey ramp below index `split`, then the colour ramp above it."""
    base = grey(split)
    return base + ramp(colours, n - split)


JET = [(0.0, (0, 0, 128)), (0.125, (0, 0, 255)), (0.375, (0, 255, 255)),
       (0.625, (255, 255, 0)), (0.875, (255, 0, 0)), (1.0, (128, 0, 0))]

# Reflectivity colours in 5 dBZ classes from below 5 dBZ to 70 dBZ and above.
RADAR = [(0, 0, 0), (1, 160, 246), (0, 236, 236), (0, 216, 0), (1, 144, 0),
         (255, 255, 0), (231, 192, 0), (255, 144, 0), (255, 0, 0), (214, 0, 0),
         (192, 0, 0), (255, 0, 240), (150, 0, 180), (173, 144, 240), (255, 255, 255),
         (255, 255, 255)]


def infrared():
    return [
        grey(),                                                     # 0 plain
        grey(invert=True),                                          # 1 inverted
        grey_then([(0, (0, 0, 255)), (0.33, (0, 255, 0)), (0.66, (255, 255, 0)),
                   (1, (255, 0, 0))], 176),                         # 2 cold tops coloured
        bands([(40, 40, 40), (90, 90, 90), (140, 140, 140), (190, 190, 190), (230, 230, 230),
               (0, 0, 0), (255, 255, 255), (120, 120, 120), (60, 60, 60)]),  # 3 stepped
        ramp(JET, 256),                                             # 4 rainbow
        ramp([(0, (0, 0, 40)), (0.5, (60, 120, 220)), (1, (255, 255, 255))], 256),  # 5 blue
        grey_then([(0, (255, 255, 0)), (0.5, (255, 128, 0)), (1, (255, 0, 0))], 200),  # 6 warm
        ramp([(0, (0, 0, 0)), (0.3, (0, 90, 0)), (0.5, (0, 200, 200)), (0.7, (255, 255, 0)),
              (0.85, (255, 0, 0)), (1, (255, 255, 255))], 256),     # 7 cloud top colour
        hsv_cycle(256, 0.66, -0.66),                                # 8 hue
        grey_then([(0, (0, 255, 255)), (0.25, (0, 200, 0)), (0.5, (255, 255, 0)),
                   (0.75, (255, 0, 0)), (1, (255, 0, 255))], 160),  # 9 banded enhancement
    ]


def radar():
    smooth = ramp([(i / (len(RADAR) - 2), c) for i, c in enumerate(RADAR[:-1])], 256)
    return [
        bands(RADAR),                                               # 0 standard classes
        smooth,                                                     # 1 smooth
        grey(),                                                     # 2 grey
        ramp([(0, (255, 255, 255)), (0.3, (120, 220, 120)), (0.6, (255, 255, 0)),
              (1, (200, 0, 0))], 256),                              # 3 precipitation
        ramp([(0, (0, 120, 0)), (0.45, (180, 255, 180)), (0.5, (255, 255, 255)),
              (0.55, (255, 180, 180)), (1, (140, 0, 0))], 256),     # 4 diverging
        ramp(JET, 256),                                             # 5 rainbow
        bands(RADAR[:1] + RADAR[3:13]),                             # 6 no weak echoes
        ramp([(0, (0, 0, 0)), (0.5, (0, 80, 255)), (1, (255, 255, 255))], 256),  # 7 blue
        hsv_cycle(256, 0.7, -0.7),                                  # 8 hue
        bands(RADAR[::2]),                                          # 9 10 dBZ classes
    ]


def visible():
    return [
        grey(),                                                     # 0 plain
        grey(gamma=0.5),                                            # 1 brightened
        grey(gamma=0.7),                                            # 2 slightly brightened
        grey(gamma=1.5),                                            # 3 darkened
        grey(invert=True),                                          # 4 inverted
        ramp([(0, (20, 10, 0)), (0.5, (160, 120, 70)), (1, (255, 245, 225))], 256),  # 5 sepia
        ramp([(0, (0, 10, 40)), (0.5, (110, 140, 190)), (1, (255, 255, 255))], 256),  # 6 blue
        ramp([(0, (0, 0, 0)), (0.1, (0, 0, 0)), (0.9, (255, 255, 255)),
              (1, (255, 255, 255))], 256),                          # 7 contrast stretch
        bands([(i * 32, i * 32, i * 32) for i in range(8)] + [(255, 255, 255)]),  # 8 steps
        ramp([(0, (20, 60, 20)), (0.4, (140, 120, 70)), (0.7, (210, 210, 200)),
              (1, (255, 255, 255))], 256),                          # 9 land and cloud
    ]


def water_vapour():
    return [
        grey(),                                                     # 0 plain
        grey(invert=True),                                          # 1 inverted
        ramp([(0, (120, 60, 0)), (0.35, (230, 200, 80)), (0.55, (255, 255, 255)),
              (0.8, (80, 150, 255)), (1, (0, 0, 140))], 256),       # 2 dry brown, moist blue
        ramp([(0, (0, 0, 0)), (0.5, (0, 120, 120)), (1, (230, 255, 255))], 256),  # 3 teal
        ramp(JET, 256),                                             # 4 rainbow
        grey_then([(0, (0, 255, 0)), (0.5, (0, 0, 255)), (1, (255, 0, 255))], 170),  # 5 moist
        grey(gamma=0.6),                                            # 6 brightened
        ramp([(0, (255, 255, 255)), (0.5, (60, 140, 60)), (1, (0, 30, 0))], 256),  # 7 green
        hsv_cycle(256, 0.1, 0.6),                                   # 8 hue
        bands([(90, 40, 0), (170, 110, 40), (220, 190, 120), (245, 245, 245), (170, 200, 255),
               (90, 130, 255), (20, 50, 200), (0, 0, 120)]),        # 9 stepped
    ]


def bd_curve():
    """99 entries: (threshold K, colour) after the cloud-top BD enhancement."""
    out = []
    for i in range(99):
        t = 180 + 2 * i      # 180 K .. 376 K
        c = t - 273          # deg C
        if c > 9:
            g = clamp(110 - (c - 9) * 1.2)
            col = (g, g, g)
        elif c > -31:
            g = clamp(110 + (9 - c) * 2.5)
            col = (g, g, g)
        elif c > -42:
            col = (130, 130, 130)     # medium grey
        elif c > -54:
            col = (190, 190, 190)     # light grey
        elif c > -64:
            col = (70, 70, 70)        # dark grey
        elif c > -70:
            col = (0, 0, 0)           # black
        elif c > -76:
            col = (255, 255, 255)     # white
        elif c > -81:
            col = (100, 100, 100)     # cold dark grey
        else:
            col = (160, 160, 160)     # cold medium grey
        out.append((t, col))
    return out


def write_bin(path, description, colours):
    desc = description.encode("ascii")[:11].ljust(11, b" ")
    with open(path, "wb") as f:
        f.write(b"March" + struct.pack("<i", 15) + desc + struct.pack("<15i", *([0] * 15)))
        for i, (r, g, b) in enumerate(colours, 1):
            f.write(struct.pack("<4i", i, b, g, r))


def write_ncl(path, colours):
    with open(path, "w", newline="\n") as f:
        f.write("ncolors=%d\n# r g b\n" % len(colours))
        for r, g, b in colours:
            f.write("%3d %3d %3d\n" % (r, g, b))


def main(out):
    families = {"I": infrared(), "R": radar(), "V": visible(), "W": water_vapour()}
    names = {"I": "infrared", "R": "radar", "V": "visible", "W": "watervapour"}
    for key, palettes in families.items():
        assert len(palettes) == 10 and all(len(p) == 256 for p in palettes), key
        write_bin(os.path.join(out, key + "-00.bin"), names[key], palettes[0])
        for n in range(1, 10):
            write_ncl(os.path.join(out, "%s-%02d.rgb" % (key, n)), palettes[n])
    with open(os.path.join(out, "BD-2E.rgb"), "w", newline="\n") as f:
        for t, (r, g, b) in bd_curve():
            f.write("%d %d %d %d\n" % (t, r, g, b))
    maps = {
        "RainbowSmall24.rgb": hsv_cycle(24, 0.8, -0.8),
        "BlueGreenYellowRed.rgb": ramp([(0, (0, 0, 200)), (0.33, (0, 200, 80)),
                                        (0.66, (255, 230, 0)), (1, (220, 0, 0))], 21),
        "WhiteGreen.rgb": ramp([(0, (255, 255, 255)), (1, (0, 100, 0))], 254),
        "WhiteBlue.rgb": ramp([(0, (255, 255, 255)), (1, (0, 30, 160))], 254),
        "WhiteYellowOrangeRed.rgb": ramp([(0, (255, 255, 255)), (0.33, (255, 240, 60)),
                                          (0.66, (255, 140, 0)), (1, (190, 0, 0))], 254),
        "WhiteGray.rgb": ramp([(0, (255, 255, 255)), (1, (40, 40, 40))], 85),
        "MatlabHsv.rgb": hsv_cycle(64),
    }
    for name, colours in maps.items():
        write_ncl(os.path.join(out, name), colours)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources")
