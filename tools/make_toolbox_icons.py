#!/usr/bin/env python3
"""Draws the 60 button pictures of the synoptic drawing toolbox as 30x30 BMP files.

Weather symbols come from the stroke programs of mgral/mgral_data_present_weather.cpp; winds,
fronts, lines and the editing tools are drawn here. Usage: make_toolbox_icons.py <source root>
<output folder>."""
import math, os, re, struct, sys

S = 30
SS = 3  # samples per pixel along each axis

class Icon:
    def __init__(self):
        self.segs = []    # (x1, y1, x2, y2, width, rgb) in pixel units, y down
        self.polys = []   # (points, rgb) filled
        self.rings = []   # (cx, cy, r, width, rgb)
    def line(self, pts, rgb=(0, 0, 0), w=1.6):
        for a, b in zip(pts, pts[1:]):
            self.segs.append((a[0], a[1], b[0], b[1], w, rgb))
    def poly(self, pts, rgb):
        self.polys.append((pts, rgb))
    def ring(self, cx, cy, r, rgb=(0, 0, 0), w=1.6):
        self.rings.append((cx, cy, r, w, rgb))
    def disc(self, cx, cy, r, rgb=(0, 0, 0)):
        n = 24
        self.poly([(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)], rgb)

    def colour_at(self, x, y):
        c = None
        for pts, rgb in self.polys:
            if inside(pts, x, y): c = rgb
        for x1, y1, x2, y2, w, rgb in self.segs:
            if seg_dist(x, y, x1, y1, x2, y2) <= w / 2: c = rgb
        for cx, cy, r, w, rgb in self.rings:
            if abs(math.hypot(x - cx, y - cy) - r) <= w / 2: c = rgb
        return c

    def pixels(self):
        out = []
        for py in range(S):
            row = []
            for px in range(S):
                acc = [0.0, 0.0, 0.0]
                for i in range(SS):
                    for j in range(SS):
                        c = self.colour_at(px + (i + 0.5) / SS, py + (j + 0.5) / SS) or (255, 255, 255)
                        for k in range(3): acc[k] += c[k]
                row.append(tuple(int(a / (SS * SS) + 0.5) for a in acc))
            out.append(row)
        return out

def inside(poly, x, y):
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]; x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c

def seg_dist(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / l2))
    return math.hypot(px - x1 - t * dx, py - y1 - t * dy)

def write_bmp(path, px):
    row = S * 3 + (-(S * 3)) % 4
    data = b''
    for y in range(S - 1, -1, -1):
        r = b''.join(bytes((b, g, r_)) for (r_, g, b) in px[y])
        data += r + b'\0' * (row - S * 3)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, S, S, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(header + info + data)

def strokes(source):
    text = open(source, encoding='utf-8').read()
    table = {}
    for m in re.finditer(r'const int (MW\d+)\[\d+\]\[3\] = \{(.*?)\};', text, re.S):
        table[m.group(1)] = [tuple(int(v) for v in t.split(',')) for t in re.findall(r'\{([^{}]*)\}', m.group(2))]
    return table

def weather(icon, program, rgb=(0, 0, 0)):
    # The program's extent is fitted into the middle 24 x 24 pixels.
    x = y = 0.0
    marks = []  # ('line', x1, y1, x2, y2) or ('ring', x, y, r)
    for op, dx, dy in program:
        if op == 0: break
        if op == 777:
            marks.append(('ring', x, y, dx)); continue
        nx, ny = x + dx, y + dy
        if op == 888: marks.append(('line', x, y, nx, ny))
        x, y = nx, ny
    xs, ys = [], []
    for m in marks:
        if m[0] == 'ring':
            xs += [m[1] - m[3], m[1] + m[3]]; ys += [m[2] - m[3], m[2] + m[3]]
        else:
            xs += [m[1], m[3]]; ys += [m[2], m[4]]
    if not xs: return
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1)
    scale = min(0.3, 24.0 / span)
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    def at(px, py): return (S / 2 + (px - cx) * scale, S / 2 - (py - cy) * scale)
    for m in marks:
        if m[0] == 'ring':
            p = at(m[1], m[2]); icon.ring(p[0], p[1], max(m[3] * scale, 0.6), rgb, 1.4)
        else:
            icon.line([at(m[1], m[2]), at(m[3], m[4])], rgb, 1.4)

BLUE, RED, PURPLE, GREEN, MAGENTA = (0, 70, 220), (220, 30, 30), (140, 40, 160), (0, 150, 60), (200, 0, 200)

def wind(icon, scale):
    if scale == 0:
        icon.ring(15, 15, 6); icon.ring(15, 15, 2.5); return
    icon.line([(6, 24), (22, 8)])
    # barbs: full barb 2 grades, flag at 8 and above
    x, y, step = 22, 8, 3.2
    grades = scale
    if grades >= 8:
        icon.poly([(x, y), (x + 5, y + 1), (x - 2.2, y + 2.2)], (0, 0, 0)); grades -= 8; x -= 2.6; y += 2.6
    while grades >= 2:
        icon.line([(x, y), (x + 5.5, y + 1.5)]); grades -= 2; x -= 2.6; y += 2.6
    if grades == 1:
        icon.line([(x, y), (x + 3, y + 0.8)])

def front(icon, kind):
    pts = [(3, 20), (10, 15), (18, 14), (27, 9)]
    if kind == 'trough':
        icon.line(pts, (120, 70, 20), 2); return
    colour = {'warm': RED, 'cold': BLUE, 'occluded': PURPLE, 'stationary': RED}[kind]
    icon.line(pts, colour, 2)
    marks = [(6.5, 17.5, 'a'), (14, 14.5, 'b'), (22.5, 11.5, 'c')]
    for i, (x, y, _) in enumerate(marks):
        col = colour
        shape = {'warm': 'semi', 'cold': 'tri', 'occluded': 'tri' if i % 2 == 0 else 'semi',
                 'stationary': 'semi' if i % 2 == 0 else 'tri'}[kind]
        if kind == 'stationary': col = RED if shape == 'semi' else BLUE
        if shape == 'tri':
            icon.poly([(x - 3, y + 1), (x + 3, y - 1), (x - 0.5, y - 5)], col)
        else:
            icon.poly([(x + 3.2 * math.cos(a), y - 0.3 + 3.2 * math.sin(a)) for a in [math.pi * (1 + k / 12) for k in range(13)]], col)

def letters(icon, text, rgb, size=9):
    # Stick letters in a size x size box each, centred.
    shapes = {
        'H': [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, .5), (1, .5)]],
        'L': [[(0, 0), (0, 1), (1, 1)]],
        'W': [[(0, 0), (.25, 1), (.5, .4), (.75, 1), (1, 0)]],
        'C': [[(1, .1), (.7, 0), (.3, 0), (0, .3), (0, .7), (.3, 1), (.7, 1), (1, .9)]],
        'A': [[(0, 1), (.5, 0), (1, 1)], [(.22, .6), (.78, .6)]],
        'T': [[(0, 0), (1, 0)], [(.5, 0), (.5, 1)]],
        '3': [[(0, 0), (1, 0), (.4, .45), (1, .7), (.6, 1), (0, .95)]],
        '5': [[(1, 0), (0, 0), (0, .45), (.8, .45), (1, .7), (.7, 1), (0, 1)]],
        '/': [[(1, 0), (0, 1)]],
    }
    w = size * 0.7
    total = len(text) * w + (len(text) - 1) * 2
    x0 = (S - total) / 2
    y0 = (S - size) / 2
    for ch in text:
        for stroke in shapes[ch]:
            icon.line([(x0 + px * w, y0 + py * size) for px, py in stroke], rgb, 1.6)
        x0 += w + 2

def wave(icon, rgb, y=15, amp=4):
    icon.line([(3 + k, y + amp * math.sin(k / 24 * 2 * math.pi)) for k in range(0, 25)], rgb, 1.8)

def draw(code, mw):
    i = Icon()
    if 101 <= code <= 111:
        wind(i, 0 if code == 101 else code - 99)
    elif code in WEATHER:
        name, rgb = WEATHER[code]
        weather(i, mw[name], rgb)
    elif code == 131:
        i.ring(15, 15, 7, (230, 150, 0), 2)
    elif code == 132:
        i.ring(15, 15, 7); i.poly([(15, 8), (15, 22)] + [(15 + 7 * math.cos(a), 15 - 7 * math.sin(a)) for a in [-math.pi / 2 + math.pi * k / 12 for k in range(13)]], (0, 0, 0))
    elif code == 133:
        i.disc(15, 15, 7.8)
    elif code == 138:
        i.line([(8, 9), (8, 21), (22, 21)], (0, 120, 200), 2); i.line([(11, 12), (19, 12)], (0, 120, 200), 2)
    elif code == 139:
        i.line([(15 + (2 + k / 6) * math.cos(k / 3), 15 + (2 + k / 6) * math.sin(k / 3)) for k in range(40)], (0, 0, 0), 1.5)
    elif code == 140:
        i.ring(15, 15, 5, RED, 2)
        i.line([(15 + 5 * math.cos(a), 15 + 5 * math.sin(a)) for a in [-math.pi / 2 - k / 8 for k in range(12)]], RED, 2)
        i.line([(15 - 5 * math.cos(a), 15 - 5 * math.sin(a)) for a in [-math.pi / 2 - k / 8 for k in range(12)]], RED, 2)
        i.line([(15, 10), (22, 6)], RED, 2); i.line([(15, 20), (8, 24)], RED, 2)
    elif 141 <= code <= 145:
        front(i, {141: 'trough', 142: 'warm', 143: 'occluded', 144: 'stationary', 145: 'cold'}[code])
    elif code == 146:
        i.line([(4, 22), (12, 14), (20, 13), (25, 7)], GREEN, 2); i.poly([(25, 7), (18, 9), (23, 13)], GREEN)
    elif code == 147:
        i.line([(3, 18), (12, 12), (27, 10)], GREEN, 1.6); i.line([(3, 22), (12, 16), (27, 14)], GREEN, 1.6)
    elif code == 148:
        letters(i, '35', RED, 8); i.line([(3, 24), (27, 24)], RED, 1.6)
    elif code == 149:
        i.line([(3, 18), (12, 12), (27, 12)], RED, 1.8)
        for x in (8, 15, 22): i.line([(x, 13.5 if x > 12 else 14), (x, 20)], RED, 1.4)
    elif code == 150:
        i.ring(15, 15, 9, MAGENTA, 2)
    elif code == 151:
        i.poly([(5, 20), (9, 8), (20, 6), (25, 14), (19, 24)], (140, 220, 140)); i.line([(5, 20), (9, 8), (20, 6), (25, 14), (19, 24), (5, 20)], GREEN, 1.6)
    elif code == 152:
        letters(i, 'A', RED, 12)
    elif code == 153:
        letters(i, 'H/L', BLUE, 9)
    elif code == 154:
        letters(i, 'W/C', RED, 9)
    elif code == 155:
        weather(i, mw['MW95'], RED)
    elif code == 156:
        wave(i, MAGENTA, 17); i.line([(22, 3), (22, 11)], (0, 0, 0), 1.6); i.line([(18, 7), (26, 7)], (0, 0, 0), 1.6)
    elif code == 157:
        wave(i, MAGENTA, 18); i.line([(12, 16), (24, 4)], (90, 90, 90), 2.4); i.poly([(12, 16), (11, 19), (14, 17.5)], (0, 0, 0))
    elif code == 158:
        wave(i, MAGENTA, 20, 3); letters(i, '5', (0, 0, 0), 8)
    elif code == 159:
        i.ring(9, 21, 3.5); i.ring(21, 21, 3.5); i.line([(11, 18), (22, 5)]); i.line([(19, 18), (8, 5)])
    elif code == 160:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            i.line([(15, 15), (15 + 11 * dx, 15 + 11 * dy)], (0, 0, 0), 1.6)
            i.poly([(15 + 12 * dx, 15 + 12 * dy), (15 + 8 * dx - 3 * dy, 15 + 8 * dy - 3 * dx), (15 + 8 * dx + 3 * dy, 15 + 8 * dy + 3 * dx)], (0, 0, 0))
    return i

# Weather symbols of the toolbox by code: stroke program and colour.
WEATHER = {
    112: ('MW61', GREEN), 113: ('MW63', GREEN), 114: ('MW65', GREEN), 115: ('MW82', GREEN),
    116: ('MW81', GREEN), 117: ('MW97', GREEN), 118: ('MW80', GREEN), 119: ('MW66', RED),
    120: ('MW67', RED), 121: ('MW68', GREEN), 122: ('MW71', BLUE), 123: ('MW73', BLUE),
    124: ('MW75', BLUE), 125: ('MW39', BLUE), 126: ('MW85', BLUE), 127: ('MW6', (150, 100, 0)),
    128: ('MW7', (150, 100, 0)), 129: ('MW31', (150, 100, 0)), 130: ('MW30', (150, 100, 0)),
    134: ('MW10', (200, 160, 0)), 135: ('MW45', (200, 160, 0)), 136: ('MW17', RED), 137: ('MW90', GREEN),
}

NAMES = {
    101: 'wind_calm', 102: 'wind_scale3', 103: 'wind_scale4', 104: 'wind_scale5', 105: 'wind_scale6',
    106: 'wind_scale7', 107: 'wind_scale8', 108: 'wind_scale9', 109: 'wind_scale10', 110: 'wind_scale11',
    111: 'wind_scale12', 112: 'rain_light', 113: 'rain_moderate', 114: 'rain_heavy', 115: 'rain_storm',
    116: 'rain_downpour', 117: 'rain_extra_downpour', 118: 'rain_shower', 119: 'rain_freeze_light',
    120: 'rain_freeze', 121: 'rain_snow', 122: 'snow_light', 123: 'snow_moderate', 124: 'snow_heavy',
    125: 'snow_blizzard', 126: 'snow_shower', 127: 'dust', 128: 'sand', 129: 'sandstorm',
    130: 'sandstorm_light', 131: 'clear', 132: 'cloudy', 133: 'overcast', 134: 'fog_light', 135: 'fog',
    136: 'thunderstorm', 137: 'hail', 138: 'frost', 139: 'cyclostropic', 140: 'typhoon', 141: 'trough',
    142: 'front_warm', 143: 'front_occluded', 144: 'front_stationary', 145: 'front_cold', 146: 'arrow',
    147: 'doubleline', 148: 'temp_35c', 149: 'frost_line', 150: 'closed_line', 151: 'filled_area',
    152: 'label', 153: 'highlow_center', 154: 'warmcold_center', 155: 'surface', 156: 'contour_add',
    157: 'contour_modify', 158: 'contour_label', 159: 'cut', 160: 'roam',
}

def main():
    root, out = sys.argv[1], sys.argv[2]
    mw = strokes(os.path.join(root, 'mgral', 'mgral_data_present_weather.cpp'))
    os.makedirs(out, exist_ok=True)
    for code in range(101, 161):
        write_bmp(os.path.join(out, 'ws_%s.bmp' % NAMES[code]), draw(code, mw).pixels())

if __name__ == '__main__':
    main()
