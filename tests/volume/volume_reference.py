"""Independent reference of the volume layer's histogram and flat composite.

histogram IN OUT: IN holds the grid's voxel values (one a line); writes the
256 counts (the maximum in the last bin) and the index of the fullest bin.
composite IN OUT: IN holds the field (see volume_layer_test.cpp); writes
width, height, west, east, south, north and the RGBA bytes, rows from the south.
"""
import sys

import numpy as np

MISSING = 9999.0


def histogram(src, dst):
    v = np.loadtxt(src, dtype=np.float32, ndmin=1)
    v = v[v != np.float32(MISSING)]
    lo, hi = v.min(), v.max()
    width = np.float32((hi - lo) / np.float32(256))
    counts = np.zeros(256, dtype=np.int64)
    if width > np.float32(1e-6):
        bins = np.floor((v - lo) / width).astype(np.int64)
        np.add.at(counts, np.minimum(bins, 255), 1)
    peak = int(np.argmax(counts))
    with open(dst, "w") as out:
        out.write(" ".join(str(c) for c in counts) + "\n%d\n" % peak)


def composite(src, dst):
    words = open(src).read().split()
    head = [float(w) for w in words[:11]]
    nlev, nx, ny = int(head[0]), int(head[1]), int(head[2])
    lon0, dlon, lat0, dlat, lon_a, lon_b, lat_a, lat_b = head[3:11]
    table = np.array(words[11:11 + 1024], dtype=np.float32).reshape(256, 4)
    rest = words[11 + 1024:]
    levels, fields = [], []
    for k in range(nlev):
        block = rest[k * (1 + nx * ny):(k + 1) * (1 + nx * ny)]
        levels.append(int(block[0]))
        fields.append(np.array(block[1:], dtype=np.float64).reshape(ny, nx))
    lons = lon0 + dlon * np.arange(nx)
    lats = lat0 + dlat * np.arange(ny)
    s = 1.0 if dlat > 0 else -1.0
    cols = np.where((lons >= lon_a - 1e-9) & (lons <= lon_b + 1e-9))[0]
    rows = np.where((s * lats >= s * lat_a - 1e-9) & (s * lats <= s * lat_b + 1e-9))[0]
    # Largest pressure (lowest level) first; rows from the south.
    order = sorted(range(nlev), key=lambda k: -levels[k])
    cube = np.stack([fields[k][np.ix_(rows, cols)] for k in order])
    if dlat < 0:
        cube = cube[:, ::-1, :]
    present = cube != MISSING
    lo, hi = cube[present].min(), cube[present].max()
    pixels = np.zeros(cube.shape[1:] + (4,), dtype=np.float32)
    for k in range(cube.shape[0]):
        entry = np.zeros(cube.shape[1:], dtype=np.int64)
        if hi > lo:
            entry = np.minimum(255, (255 * (cube[k] - lo) / (hi - lo)).astype(np.int64))
        e = table[entry]
        p = present[k]
        if k == 0:
            pixels[p] = e[p]
            continue
        a = e[..., 3:4]
        over = pixels.copy()
        over[..., :3] = pixels[..., :3] * (np.float32(1) - a) + e[..., :3] * a
        over[..., 3] = pixels[..., 3] * (np.float32(1) - a[..., 0]) + a[..., 0]
        pixels[p] = over[p]
    rgb = np.clip((np.float32(255) * pixels[..., :3]).astype(np.int64), 0, 255)
    alpha = np.clip(2 * (np.float32(255) * pixels[..., 3]).astype(np.int64), 0, 255)
    rgba = np.concatenate([rgb, alpha[..., None]], axis=2).astype(np.int64)
    lat_first, lat_last = lats[rows[0]], lats[rows[-1]]
    with open(dst, "w") as out:
        out.write("%d %d %g %g %g %g\n" % (len(cols), len(rows), lons[cols[0]], lons[cols[-1]],
                                           min(lat_first, lat_last), max(lat_first, lat_last)))
        out.write(" ".join(str(b) for b in rgba.ravel()) + "\n")


if __name__ == "__main__":
    {"histogram": histogram, "composite": composite}[sys.argv[1]](sys.argv[2], sys.argv[3])
