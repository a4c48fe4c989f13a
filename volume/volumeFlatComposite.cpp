/*
 * Blends the levels of a field into one RGBA picture of a region, seen from above. The first grid
 * fixes the window of columns and rows, and the other levels are read through that same window. A
 * first pass finds the value range over all levels, so equal values get equal colours at any
 * height; a second pass paints the levels from the bottom up.
 */
#include "volume/volumeFlatComposite.h"

#include <algorithm>
#include <cmath>

#include "volume/volumeGridBuild.h"

// Multiplying by s makes coordinates ascend whichever way the grid runs, but from and to must
// follow the grid's direction. For latitudes from 60 down to 0 by -1, 50 to 20 gives first 10 and
// count 31, while 20 to 50 gives count 0.
RegionSpan select_span(double gridFirst, double step, double gridLast, int points, double from,
                       double to) {
    RegionSpan span;
    if (points <= 0 || step == 0) return span;
    const double s = step > 0 ? 1 : -1;
    auto at = [&](int i) { return s * (gridFirst + i * step); };
    int i = 0;
    while (i < points - 1 && at(i) < s * from && at(i) < s * gridLast) ++i;
    span.first = i;
    while (i < points && at(i) <= s * to && at(i) <= s * gridLast) ++i;
    span.count = i - span.first;
    return span;
}

// Doubles the factor until the step is at most 0.125 degree: 1 gives 8, 2.5 gives 32, and 0 gives
// 1. The cap also ends the loop for an infinite step.
int composite_refinement(double lonStep) {
    int factor = 1;
    double step = std::fabs(lonStep);
    while (step > 0.125 && factor < 1024) {
        step /= 2;
        factor *= 2;
    }
    return factor;
}

namespace {

bool present(double v) { return v != micaps_data4::undef; }

unsigned char byte(int v) { return (unsigned char)std::max(0, std::min(255, v)); }

}  // namespace

bool composite_levels(const tagUniversalModelTemporalData& data, double lonStart, double lonEnd,
                      double latStart, double latEnd, const float* table, FlatComposite* out) {
    *out = FlatComposite();
    if (data.grids.empty()) return false;
    const micaps_data4& g = data.grids.front();
    const RegionSpan cols = select_span(g.lon_start, g.lon_step, g.lon_end, g.nx, lonStart, lonEnd);
    const RegionSpan rows = select_span(g.lat_start, g.lat_step, g.lat_end, g.ny, latStart, latEnd);
    const int W = cols.count, H = rows.count;
    if (W <= 0 || H <= 0) return false;
    const std::vector<int> order = bottom_up_levels(data);
    // Checked before any value is read, since the window comes from the first grid alone. A level
    // may be larger, as each is indexed with its own nx.
    for (int level : order) {
        const micaps_data4& l = data.grids[size_t(level)];
        if (!l.gridPtr() || l.nx < cols.first + W || l.ny < rows.first + H) return false;
    }
    // Picture row 0 is the southernmost. With 3 rows running north to south, m = 0 reads the
    // third.
    const bool ascending = g.lat_step > 0;
    auto value = [&](const micaps_data4& l, int m, int c) {
        const int row = rows.first + (ascending ? m : H - 1 - m);
        return l.gridPtr()[size_t(row) * size_t(l.nx) + size_t(cols.first + c)];
    };
    double lo = 0, hi = 0;
    bool any = false;
    for (int level : order)
        for (int m = 0; m < H; ++m)
            for (int c = 0; c < W; ++c) {
                const double v = value(data.grids[size_t(level)], m, c);
                if (!present(v)) continue;
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
    std::vector<float> pixels(size_t(W) * H * 4, 0.0f);
    for (size_t k = 0; k < order.size(); ++k) {
        const micaps_data4& l = data.grids[size_t(order[k])];
        for (int m = 0; m < H; ++m)
            for (int c = 0; c < W; ++c) {
                const double v = value(l, m, c);
                if (!present(v)) continue;
                // A region of one value takes entry 0.
                const int entry = hi > lo ? std::min(255, int(255 * (v - lo) / (hi - lo))) : 0;
                const float* e = table + 4 * entry;
                float* p = &pixels[(size_t(m) * W + c) * 4];
                // The bottom level is copied unblended; where it is missing, the pixel stays
                // transparent black and higher levels blend over that.
                if (k == 0) {
                    std::copy(e, e + 4, p);
                    continue;
                }
                // Two layers of opacity 0.5 give 0.5 * 0.5 + 0.5 = 0.75.
                const float a = e[3];
                for (int i = 0; i < 3; ++i) p[i] = p[i] * (1 - a) + e[i] * a;
                p[3] = p[3] * (1 - a) + a;
            }
    }
    out->width = W;
    out->height = H;
    out->rgba.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out->rgba[i + c] = byte(int(255 * pixels[i + c]));
        // Opacity is doubled and then clamped: 0.25 becomes 126, and 0.75 becomes 255.
        out->rgba[i + 3] = byte(2 * int(255 * pixels[i + 3]));
    }
    // The edges are those of the points kept, not of the region asked for.
    out->west = float(g.lon_start + cols.first * g.lon_step);
    out->east = float(g.lon_start + (cols.first + W - 1) * g.lon_step);
    const double lat0 = g.lat_start + rows.first * g.lat_step;
    const double lat1 = g.lat_start + (rows.first + H - 1) * g.lat_step;
    out->south = float(std::min(lat0, lat1));
    out->north = float(std::max(lat0, lat1));
    return true;
}
