#!/usr/bin/env python3
"""Draws the tool-bar and menu icons of the main window as 24x24 PNG files."""
import math, struct, sys, zlib, os

S = 24

def png(path, px):
    raw = b''.join(b'\x00' + bytes(px[y*S*4:(y+1)*S*4]) for y in range(S))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', S, S, 8, 6, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def inside(poly, x, y):
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]; x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c

class Canvas:
    def __init__(self, bg):
        self.px = [0] * (S * S * 4)
        self.fill(lambda x, y: 1.5 <= x <= 22.5 and 1.5 <= y <= 22.5 and not self.corner(x, y), bg)
    @staticmethod
    def corner(x, y):
        # Outside the rounded corners of the background square.
        cx = 5 if x < 5 else (19 if x > 19 else None)
        cy = 5 if y < 5 else (19 if y > 19 else None)
        return cx is not None and cy is not None and math.hypot(x - cx, y - cy) > 3.5
    def fill(self, test, rgb):
        for y in range(S):
            for x in range(S):
                hits = sum(test(x + dx, y + dy) for dx in (0.25, 0.75) for dy in (0.25, 0.75))
                if hits:
                    a = hits / 4
                    i = (y * S + x) * 4
                    for k in range(3): self.px[i + k] = int(self.px[i + k] * (1 - a) + rgb[k] * a)
                    self.px[i + 3] = max(self.px[i + 3], int(255 * a))
    def poly(self, pts, rgb=(255, 255, 255)): self.fill(lambda x, y: inside(pts, x, y), rgb)
    def rect(self, x0, y0, x1, y1, rgb=(255, 255, 255)): self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], rgb)
    def circle(self, cx, cy, r, rgb=(255, 255, 255), hole=0):
        self.fill(lambda x, y: hole <= math.hypot(x - cx, y - cy) <= r, rgb)
    def line(self, x0, y0, x1, y1, w=2, rgb=(255, 255, 255)):
        dx, dy = x1 - x0, y1 - y0
        L = math.hypot(dx, dy) or 1
        nx, ny = -dy / L * w / 2, dx / L * w / 2
        self.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], rgb)

BLUE, GREEN, RED, GREY, ORANGE, PURPLE, TEAL = (52, 101, 164), (78, 154, 6), (204, 0, 0), (85, 87, 83), (206, 92, 0), (117, 80, 123), (6, 152, 154)

def arrow(c, direction):
    pts = [(5, 12), (12, 5), (12, 9), (19, 9), (19, 15), (12, 15), (12, 19)]
    rot = {'left': lambda p: p, 'right': lambda p: (24 - p[0], p[1]), 'up': lambda p: (p[1], p[0]),
           'down': lambda p: (p[1], 24 - p[0])}[direction]
    c.poly([rot(p) for p in pts])

ICONS = {
    'stock-new': (BLUE, lambda c: (c.rect(7, 4, 17, 20), c.rect(8, 5, 16, 19, BLUE), c.line(12, 8, 12, 16), c.line(8, 12, 16, 12))),
    'stock-open': (ORANGE, lambda c: (c.poly([(4, 8), (9, 8), (11, 10), (20, 10), (20, 19), (4, 19)]),)),
    'stock-save': (BLUE, lambda c: (c.rect(5, 5, 19, 19), c.rect(8, 5, 16, 10, BLUE), c.rect(8, 13, 16, 19, BLUE))),
    'stock-export': (TEAL, lambda c: (c.rect(5, 7, 19, 18), c.circle(9, 11, 1.8, TEAL), c.poly([(7, 17), (12, 12), (17, 17)], TEAL))),
    'stock-quit': (RED, lambda c: (c.line(7, 7, 17, 17, 3), c.line(17, 7, 7, 17, 3))),
    'stock-undo': (GREY, lambda c: (c.circle(13, 13, 6.5, hole=4.5), c.rect(6, 13, 13, 20, GREY), c.poly([(3, 11), (9, 11), (6, 16)]))),
    'stock-redo': (GREY, lambda c: (c.circle(11, 13, 6.5, hole=4.5), c.rect(11, 13, 18, 20, GREY), c.poly([(15, 11), (21, 11), (18, 16)]))),
    'stock-copy': (GREY, lambda c: (c.rect(5, 5, 14, 15), c.rect(6, 6, 13, 14, GREY), c.rect(10, 9, 19, 19))),
    'stock-preferences': (GREY, lambda c: (c.circle(12, 12, 7, hole=3),) + tuple(c.line(12, 12, 12 + 8.5 * math.cos(a), 12 + 8.5 * math.sin(a), 3) for a in [k * math.pi / 4 for k in range(8)]) + (c.circle(12, 12, 3, GREY),)),
    'stock-home': (GREEN, lambda c: (c.poly([(4, 12), (12, 5), (20, 12)]), c.rect(7, 12, 17, 19), c.rect(10, 14, 14, 19, GREEN))),
    'stock-graphlayer': (PURPLE, lambda c: (c.poly([(4, 9), (12, 5), (20, 9), (12, 13)]), c.poly([(4, 13), (6, 12), (12, 15), (18, 12), (20, 13), (12, 17)]), c.poly([(4, 17), (6, 16), (12, 19), (18, 16), (20, 17), (12, 21)]))),
    'stock-thumbnails': (PURPLE, lambda c: (c.rect(5, 5, 11, 11), c.rect(13, 5, 19, 11), c.rect(5, 13, 11, 19), c.rect(13, 13, 19, 19))),
    'stock_channel-green': (GREEN, lambda c: (c.rect(5, 5, 19, 8), c.rect(5, 10, 19, 19), c.rect(6, 11, 18, 18, GREEN))),
    'stock_3d-effects': (BLUE, lambda c: (c.poly([(5, 9), (13, 9), (13, 19), (5, 19)]), c.poly([(5, 9), (9, 5), (18, 5), (13, 9)]), c.poly([(13, 9), (18, 5), (18, 15), (13, 19)], (200, 210, 230)))),
    'gtk-go-back': (BLUE, lambda c: arrow(c, 'left')),
    'gtk-go-forward': (BLUE, lambda c: arrow(c, 'right')),
    'gtk-go-up': (BLUE, lambda c: arrow(c, 'up')),
    'gtk-go-down': (BLUE, lambda c: arrow(c, 'down')),
    'stock-media-play': (GREEN, lambda c: (c.poly([(8, 5), (19, 12), (8, 19)]),)),
    'stock-media-stop': (RED, lambda c: (c.rect(7, 7, 17, 17),)),
    'stock_clock': (GREY, lambda c: (c.circle(12, 12, 8, hole=6.3), c.line(12, 12, 12, 7), c.line(12, 12, 16, 14))),
    'icon-search': (TEAL, lambda c: (c.circle(10, 10, 6, hole=4), c.line(14, 14, 19, 19, 3))),
    'stock-ws-toolbox': (ORANGE, lambda c: (c.rect(4, 10, 20, 19), c.rect(9, 6, 15, 10), c.rect(10, 7, 14, 10, ORANGE), c.rect(4, 13, 20, 14, ORANGE))),
    'stock-help': (BLUE, lambda c: (c.circle(12, 9, 4.5, hole=2.5), c.rect(7, 9, 12, 12, BLUE), c.rect(11, 12, 13, 16), c.circle(12, 18.5, 1.5))),
    'stock-panel-internet': (TEAL, lambda c: (c.circle(12, 12, 8, hole=6.5), c.line(4, 12, 20, 12, 1.5), c.line(12, 4, 12, 20, 1.5), c.circle(12, 12, 4.5, hole=3.3))),
    'stock-about': (BLUE, lambda c: (c.circle(12, 7, 1.8), c.rect(11, 10, 13, 19))),
    'stock-edit': (ORANGE, lambda c: (c.line(7, 17, 16, 8, 4), c.poly([(5, 19), (5.5, 15.5), (8.5, 18.5)]), c.line(16.5, 7.5, 18, 6, 4, (250, 200, 200)))),
    'talvix': (BLUE, lambda c: (c.circle(12, 12, 8, (120, 170, 220)), c.poly([(6, 9), (11, 7), (16, 10), (18, 14), (13, 17), (8, 15)], (240, 240, 230)), c.line(4, 15, 20, 8, 1.2, (40, 40, 40)))),
}

# The soundings window's own icons.
SOUNDING_ICONS = {
    'stock-justify-left': (TEAL, lambda c: tuple(c.rect(5, y, x, y + 2) for y, x in ((5, 19), (9, 14), (13, 19), (17, 12)))),
    'stock-ms-toolbox': (ORANGE, lambda c: (c.rect(4, 10, 20, 19), c.rect(9, 6, 15, 10), c.rect(10, 7, 14, 10, ORANGE), c.rect(11, 13, 13, 16, ORANGE))),
    'stock_chart-toggle-vgrid': (BLUE, lambda c: (c.line(5, 19, 19, 19, 1.5), c.line(5, 19, 5, 5, 1.5)) + tuple(c.line(x, 19, x + 5, 6, 1.2) for x in (6, 10, 14))),
    'stock_chart-toggle-axes': (BLUE, lambda c: (c.line(5, 19, 19, 19, 1.5), c.line(5, 19, 5, 5, 1.5), c.line(5, 12, 19, 12, 1.2), c.poly([(14, 9), (19, 12), (14, 15)]))),
    'computer': (GREY, lambda c: (c.rect(4, 5, 20, 16), c.rect(6, 7, 18, 14, (30, 30, 30)), c.rect(10, 16, 14, 18), c.rect(7, 18, 17, 20))),
}

# The model dataset browser's tree and layer-list icons (dialogs/images).
class Blank(Canvas):
    def __init__(self):
        self.px = [0] * (S * S * 4)

DIALOG_ICONS = {
    'stock-object2d': (BLUE, lambda c: (c.rect(5, 7, 19, 17), c.line(5, 12, 19, 12, 1, BLUE), c.line(12, 7, 12, 17, 1, BLUE))),
    'stock-object3d': (GREEN, lambda c: (c.rect(4, 10, 14, 19), c.rect(7, 7, 17, 16, (200, 230, 180)), c.rect(10, 4, 20, 13))),
    'stock-object4d': (PURPLE, lambda c: (c.rect(4, 11, 13, 19), c.rect(7, 8, 16, 16, (220, 200, 225)), c.rect(10, 5, 19, 13), c.circle(18, 18, 4, (255, 220, 120)))),
    'stock-function': (ORANGE, lambda c: (c.line(14, 5, 10, 19, 2), c.line(9, 10, 16, 10, 2), c.line(15, 5, 18, 5, 2), c.line(7, 19, 10, 19, 2))),
}

def draw_set(icons, out, blank=()):
    os.makedirs(out, exist_ok=True)
    for name, (bg, draw) in icons.items():
        c = Canvas(bg)
        c.bg = bg
        draw(c)
        png(os.path.join(out, name + '.png'), c.px)

def dnd(path, filled):
    c = Blank()
    if filled:
        c.circle(12, 12, 6, (40, 40, 40))
        c.circle(12, 12, 4.5, (255, 255, 255))
        c.circle(12, 12, 2.5, (40, 40, 40))
    else:
        c.circle(12, 12, 6, (140, 140, 140), hole=4.8)
    png(path, c.px)

if len(sys.argv) > 1:
    draw_set(ICONS, sys.argv[1])
else:
    draw_set(ICONS, 'app/images')
    draw_set(DIALOG_ICONS, 'dialogs/images')
    dnd('dialogs/images/stock-dnd.png', True)
    dnd('dialogs/images/stock-dnd-empty.png', False)
    draw_set(SOUNDING_ICONS, 'sounding/images')
