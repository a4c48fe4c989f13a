/*
 * Reads and gap-fills a two-tile elevation source, fits height grids to a wanted size and cuts
 * pictures and grids into tile files. Heights go through readMarbleElevation and resample, then
 * alternate between the level writer and halve; pictures need only the last two. Neighbour
 * searches wrap round in longitude but stop at the poles. Missing heights travel between the steps
 * as kNoData, which is compared exactly, so it has to be left out of every average. The writers
 * refuse a level that is not 2 << L by 1 << L tiles, so a caller halves once between levels.
 */
#include "tilePyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "map/core/micaps_satellite_image.h"
#include "map/core/micaps_terrain_map.h"
#include "map/tiles/mMapTileSystem.h"

namespace tilepyramid {

namespace {

// Allows 200 m of slack at both ends: -650 and 9100 are still heights, -651 and 9101 are voids.
bool isVoid(int metres) { return metres == -32768 || metres < -450 - 200 || metres > 8900 + 200; }

// Both writers name their tiles here, so the same tx (from the west), ty (from the north) and L
// give the same file name in both pyramids.
std::string keyOf(int tx, int ty, int L) {
    static const mMapTileSystem system(2);  // both shipped sets share the layout
    return system.TileXYToQuadKey(tx, ty, L);
}

}  // namespace

HeightGrid readMarbleElevation(const std::string& westPng, const std::string& eastPng) {
    const QImage west(QString::fromStdString(westPng)), east(QString::fromStdString(eastPng));
    HeightGrid g;
    // Two equal squares side by side make the 2n x n grid that 360 by 180 degrees needs.
    if (west.isNull() || east.isNull() || west.size() != east.size() ||
        west.width() != west.height()) {
        std::fprintf(stderr, "tileconvert: cannot read the elevation tiles %s and %s\n",
                     westPng.c_str(), eastPng.c_str());
        return g;
    }
    const int n = west.width();
    g.width = 2 * n;
    g.height = n;
    g.metres.assign(size_t(g.width) * g.height, 0.0f);
    // Kept apart from the heights because a stored 0 also means sea, so the value alone cannot
    // tell a void.
    std::vector<char> voids(g.metres.size(), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < g.width; ++x) {
            const QRgb c = (x < n ? west : east).pixel(x % n, y);
            int v = (qGreen(c) << 8) | qBlue(c);
            // Restores the sign: green 255 and blue 246 give 65526, which becomes -10.
            if (v >= 32768) v -= 65536;
            const size_t i = size_t(y) * g.width + x;
            voids[i] = isVoid(v);
            g.metres[i] = voids[i] ? 0.0f : float(v);
        }
    // Voids take the mean of their land neighbours, a ring at a time.
    for (int pass = 0; pass < 16; ++pass) {
        // Filled cells are cleared in this copy only, so they stay voids for the rest of the pass.
        // Otherwise a fill would run along the scan direction instead of growing evenly by one
        // cell.
        std::vector<char> still = voids;
        bool any = false;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const size_t i = size_t(y) * g.width + x;
                if (!voids[i]) continue;
                double sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Adding the width keeps the remainder from going negative: column 0 with
                        // dx = -1 reads the last column.
                        const int yy = y + dy, xx = (x + dx + g.width) % g.width;
                        if (yy < 0 || yy >= g.height) continue;
                        const size_t j = size_t(yy) * g.width + xx;
                        // Sea zeros are left out, as they would drag the fill down along coasts.
                        if (voids[j] || g.metres[j] == 0) continue;
                        sum += g.metres[j];
                        ++count;
                    }
                if (count) {
                    g.metres[i] = float(sum / count);
                    still[i] = 0;
                } else {
                    // A void amid sea never finds a land neighbour and keeps this set, so the
                    // limit of 16 passes is what ends the loop then.
                    any = true;
                }
            }
        voids.swap(still);
        if (!any) break;
    }
    // Has to follow the filling, which tests for 0. Voids the passes did not reach also hold 0 and
    // become no data here.
    for (float& m : g.metres)
        if (m == 0) m = kNoData;
    return g;
}

HeightGrid resample(const HeightGrid& s, int width, int height) {
    HeightGrid g;
    g.width = width;
    g.height = height;
    g.metres.assign(size_t(width) * height, kNoData);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Maps cell centre to cell centre: from 8 columns to 4, x = 0 gives 0.5 * 2 - 0.5 =
            // 0.5, midway between source columns 0 and 1.
            const double fx = (x + 0.5) * s.width / width - 0.5,
                         fy = (y + 0.5) * s.height / height - 0.5;
            const int nx = (int(std::lround(fx)) + s.width) % s.width;
            const int ny = std::max(0, std::min(int(std::lround(fy)), s.height - 1));
            // The nearest cell alone decides between data and none, so interpolation does not
            // widen the coast.
            if (s.at(nx, ny) == kNoData) continue;
            // floor, not a cast, because fx can be negative when enlarging: -0.25 gives x0 = -1,
            // which wraps to the last column with weight 0.25.
            const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            const double ax = fx - x0, ay = fy - y0;
            double sum = 0, weight = 0;
            // The low bit of k picks the column and the high bit the row, so k = 2 is the cell
            // south of (x0, y0).
            for (int k = 0; k < 4; ++k) {
                const int xx = ((x0 + (k & 1)) + s.width) % s.width;
                const int yy = std::max(0, std::min(y0 + (k >> 1), s.height - 1));
                const double w = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                const float v = s.at(xx, yy);
                if (v == kNoData || w <= 0) continue;
                sum += w * v;
                weight += w;
            }
            // Dividing by the weight actually used makes up for missing cells: 100, 200 and 300 at
            // 0.25 each give 150 / 0.75 = 200.
            g.metres[size_t(y) * width + x] = weight > 0 ? float(sum / weight) : s.at(nx, ny);
        }
    return g;
}

// A result cell has data as soon as one of its four sources does: 100, 300 and two gaps give 200.
// An odd last row or column is dropped.
HeightGrid halve(const HeightGrid& s) {
    HeightGrid g;
    g.width = s.width / 2;
    g.height = s.height / 2;
    g.metres.assign(size_t(g.width) * g.height, kNoData);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            double sum = 0;
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const float v = s.at(2 * x + (k & 1), 2 * y + (k >> 1));
                if (v == kNoData) continue;
                sum += v;
                ++n;
            }
            if (n) g.metres[size_t(y) * g.width + x] = float(sum / n);
        }
    return g;
}

QImage halve(const QImage& image) {
    const QImage s = image.convertToFormat(QImage::Format_RGB32);
    QImage out(s.width() / 2, s.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const QRgb c = s.pixel(2 * x + (k & 1), 2 * y + (k >> 1));
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
            // The 2 rounds the mean to nearest: a sum of 11 gives 3, where plain division would
            // give 2.
            out.setPixel(x, y, qRgb((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
        }
    return out;
}

// Either scan yields a key that no pixel matches in all three channels. A tile with (0, 5, 9) but
// no (0, 0, 0) rules out 0 in the first scan, yet the second accepts it.
unsigned char keyByteOf(const std::vector<unsigned char>& rgb) {
    bool seen[256] = {false}, grey[256] = {false};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        seen[rgb[i]] = seen[rgb[i + 1]] = seen[rgb[i + 2]] = true;
        if (rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]) grey[rgb[i]] = true;
    }
    for (int v = 0; v < 256; ++v)
        if (!seen[v]) return static_cast<unsigned char>(v);
    for (int v = 0; v < 256; ++v)
        if (!grey[v]) return static_cast<unsigned char>(v);
    return 0;  // every grey level occurs: cannot happen in a 256 x 256 tile with colour
}

bool writeImageLevel(const QImage& level, int L, const std::string& dir) {
    const QImage img = level.convertToFormat(QImage::Format_RGB32);
    const int across = 2 << L, down = 1 << L;
    if (img.width() != across * kTile || img.height() != down * kTile) {
        std::fprintf(stderr, "tileconvert: level %d image is %d x %d\n", L, img.width(),
                     img.height());
        return false;
    }
    // Degrees per pixel: 180 / 256 = 0.703125 at level 0. At level 1 a tile spans 90 degrees, so
    // tx = 1, ty = 1 starts at west -90, north 0.
    const float cell = 180.0f / float(down * kTile);
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            micaps_satellite_image t;
            t.width = t.height = kTile;
            t.west = -180.0f + tx * kTile * cell;
            t.north = 90.0f - ty * kTile * cell;
            t.cellsize = cell;
            std::vector<unsigned char> rgb(size_t(kTile) * kTile * 3);
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    const QRgb c = img.pixel(tx * kTile + x, ty * kTile + y);
                    unsigned char* p = &rgb[(size_t(y) * kTile + x) * 3];
                    p[0] = static_cast<unsigned char>(qRed(c));
                    p[1] = static_cast<unsigned char>(qGreen(c));
                    p[2] = static_cast<unsigned char>(qBlue(c));
                }
            // Chosen from this tile's own bytes, so the key can differ from tile to tile.
            t.key = keyByteOf(rgb);
            t.pixels = static_cast<unsigned char*>(std::malloc(rgb.size()));
            if (!t.pixels) return false;
            std::copy(rgb.begin(), rgb.end(), t.pixels);
            const std::string path = dir + "/" + keyOf(tx, ty, L) + ".bin";
            if (write_satellite_image_bin(path.c_str(), t, 1) != 0) return false;
        }
    return true;
}

bool writeHeightLevel(const HeightGrid& level, int L, const std::string& dir) {
    const int across = 2 << L, down = 1 << L;
    if (level.width != across * kTile || level.height != down * kTile) {
        std::fprintf(stderr, "tileconvert: level %d grid is %d x %d\n", L, level.width,
                     level.height);
        return false;
    }
    const float cell = 180.0f / float(down * kTile);
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            micaps_terrain_map t;
            t.ncols = t.nrows = kTile;
            t.xllcorner = -180.0f + tx * kTile * cell;
            // The corner is the southern one, hence ty + 1, and the rows are flipped to match: for
            // ty = 0, i = 0 reads grid row 255 and i = 255 reads row 0.
            t.yllcorner = 90.0f - (ty + 1) * kTile * cell;
            t.cellsize = cell;
            t.NODATA_value = kNoData;
            t.data = static_cast<float*>(std::malloc(sizeof(float) * kTile * kTile));
            if (!t.data) return false;
            // Rows from the south.
            for (int i = 0; i < kTile; ++i)
                for (int j = 0; j < kTile; ++j)
                    t.data[size_t(i) * kTile + j] =
                        level.at(tx * kTile + j, (ty + 1) * kTile - 1 - i);
            const std::string path = dir + "/" + keyOf(tx, ty, L) + ".bin";
            if (write_terrain_bin(path.c_str(), t, 1) != 0) return false;
        }
    return true;
}

}  // namespace tilepyramid
