/*
 * Moves a volume's values from grid positions to the evenly spaced points of a drawing box.
 * Horizontally, a frame is found around the projected window, and each lattice point in it is
 * traced back to longitude and latitude and interpolated. Vertically, level heights are computed,
 * a plane count is chosen from them, and the values are restacked at equal spacing. Arrays hold
 * one plane after another with columns varying fastest, and both steps rely on that layout.
 * Restacking can drop extreme values, so the range has to be taken again afterwards.
 */
#include "volume/volumePlacement.h"

#include <algorithm>
#include <cmath>

#include "analysis/tlogp_thermo.h"

namespace {

const int kOutlineSamples = 32;

// The value at fractional window position (fx, fy) of one plane; missing
// outside or beside a missing value.
float bilinear(const float* plane, int columns, int rows, float fx, float fy, float missing) {
    // Positions that rounding puts just outside the window are accepted and then clamped to its
    // edge.
    const float slack = 1e-3f;
    if (fx < -slack || fy < -slack || fx > columns - 1 + slack || fy > rows - 1 + slack)
        return missing;
    fx = std::min(std::max(fx, 0.0f), float(columns - 1));
    fy = std::min(std::max(fy, 0.0f), float(rows - 1));
    // The cell index stops one short of the last column, so a point on that edge uses the last
    // cell with full weight: with 5 columns, fx 4 gives i 3 and ax 1. A single column or row is
    // interpolated with itself.
    const int i = std::min(int(fx), std::max(columns - 2, 0)),
              j = std::min(int(fy), std::max(rows - 2, 0));
    const int i1 = std::min(i + 1, columns - 1), j1 = std::min(j + 1, rows - 1);
    const float ax = fx - i, ay = fy - j;
    const float p00 = plane[j * columns + i], p10 = plane[j * columns + i1];
    const float p01 = plane[j1 * columns + i], p11 = plane[j1 * columns + i1];
    // One missing corner spoils the result even where its weight is zero, because the marker must
    // never be blended into a value.
    if (p00 == missing || p10 == missing || p01 == missing || p11 == missing) return missing;
    const float low = p00 + ax * (p10 - p00), high = p01 + ax * (p11 - p01);
    return low + ay * (high - low);
}

// Type 100 levels are scaled by 100 before the altitude conversion. Others are read as sigma in
// units of 1e-4, so 10000 means 1, and go through pressure first.
float level_height(int levelType, int level) {
    if (levelType == 100) return float(pressure2altitude(level * 100.0));
    return float(pressure2altitude(float(sigma2pressure(level * 1e-4))));
}

}  // namespace

bool box_frame_of_window(const VolumeWindow& w, float lonStep, float latStep,
                         const BoxProjection& project, const BoxFrame& clip, BoxFrame* frame) {
    const float lonSpan = lonStep * float(w.columns - 1), latSpan = latStep * float(w.rows - 1);
    // The inverted start makes the final test fail by itself when no outline point can be
    // projected.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Points the projection cannot take (a pole of a conic map) are passed over.
    auto take = [&](float lon, float lat) {
        float x, y;
        if (!project(lon, lat, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) return;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    // All four edges are sampled, not just the corners, because a straight grid edge may bow
    // outwards on the map and reach its extreme midway.
    for (int s = 0; s <= kOutlineSamples; ++s) {
        const float t = float(s) / kOutlineSamples;
        const float lon = w.lonFirst + t * lonSpan, lat = w.latFirst + t * latSpan;
        take(lon, w.latFirst);
        take(lon, w.latFirst + latSpan);
        take(w.lonFirst, lat);
        take(w.lonFirst + lonSpan, lat);
    }
    frame->x0 = std::max(x0, clip.x0), frame->x1 = std::min(x1, clip.x1);
    frame->y0 = std::max(y0, clip.y0), frame->y1 = std::min(y1, clip.y1);
    return frame->x1 > frame->x0 && frame->y1 > frame->y0;
}

void resample_onto_box(const VolumeValues& in, const VolumeWindow& w, int levels, float lonStep,
                       float latStep, const BoxFrame& frame, const BoxUnprojection& unproject,
                       float missing, VolumeValues* out) {
    *out = VolumeValues();
    const int nx = w.columns, ny = w.rows;
    const size_t plane = size_t(nx) * size_t(ny);
    out->values.assign(plane * size_t(levels), missing);
    // The window position under each box point, the same on every level.
    std::vector<float> fx(plane, -1), fy(plane, -1);
    for (int b = 0; b < ny; ++b)
        for (int a = 0; a < nx; ++a) {
            const float x = frame.x0 + (nx > 1 ? (frame.x1 - frame.x0) * a / (nx - 1) : 0);
            const float y = frame.y0 + (ny > 1 ? (frame.y1 - frame.y0) * b / (ny - 1) : 0);
            float lon, lat;
            // A point without a map position keeps -1, which bilinear treats as outside and turns
            // into missing.
            if (!unproject(x, y, &lon, &lat)) continue;
            float dlon = lon - w.lonFirst;
            // Example: from first column 350, longitude 5 gives -345, which becomes 15. The small
            // offset keeps a point a hair west of the first column near 0 instead of sending it to
            // almost 360.
            dlon -=
                360.0f * std::floor((dlon + 1e-3f) / 360.0f);  // eastwards from the first column
            if (lonStep < 0) dlon -= 360;
            fx[size_t(b) * nx + a] = dlon / lonStep;
            // With rows running southwards both difference and step are negative, so the position
            // still counts up from the first row.
            fy[size_t(b) * nx + a] = (lat - w.latFirst) / latStep;
        }
    for (int k = 0; k < levels; ++k) {
        const float* source = in.values.data() + plane * size_t(k);
        float* target = out->values.data() + plane * size_t(k);
        for (size_t p = 0; p < plane; ++p) {
            const float v = bilinear(source, nx, ny, fx[p], fy[p], missing);
            target[p] = v;
            if (v == missing) {
                out->anyMissing = true;
                continue;
            }
            out->anyPresent = true;
            out->minimum = std::min(out->minimum, v);
            out->maximum = std::max(out->maximum, v);
        }
    }
}

std::vector<float> stretched_level_heights(int levelType, const std::vector<int>& levels,
                                           float bottom, float top, float stretch) {
    const size_t n = levels.size();
    std::vector<float> heights(n, bottom);
    for (size_t k = 0; k < n; ++k) {
        // The stretch is applied only here; in the even spacing, top is taken as already raised. A
        // lone level of another type stays at bottom.
        if (levelType == 100 || levelType == 107)
            heights[k] = bottom + stretch * (level_height(levelType, levels[k]) - bottom);
        else if (n > 1) heights[k] = bottom + (top - bottom) * float(k) / float(n - 1);
    }
    return heights;
}

void restack_on_even_heights(const std::vector<float>& heights, int planeSize, int planes,
                             float missing, std::vector<float>* values) {
    const int n = int(heights.size());
    // With fewer than two heights or planes there is no interval to divide, and the values stay as
    // they are.
    if (n < 2 || planes < 2) return;
    std::vector<float> out(size_t(planeSize) * size_t(planes));
    const float low = heights.front(), high = heights.back();
    // This index only moves forward, which requires heights that rise from first to last. It stops
    // at n - 2 so that a level above it exists.
    int below = 0;
    for (int k = 0; k < planes; ++k) {
        const float z = low + (high - low) * float(k) / float(planes - 1);
        while (below < n - 2 && heights[size_t(below) + 1] < z) ++below;
        const float h0 = heights[size_t(below)], h1 = heights[size_t(below) + 1];
        // Example: heights 0, 1000, 4000 on 5 planes put plane 2 at 2000, a third of the way from
        // the second level to the third. Levels of equal height give 0 instead of a division by
        // zero.
        const float t = h1 != h0 ? std::min(std::max((z - h0) / (h1 - h0), 0.0f), 1.0f) : 0.0f;
        const float* a = values->data() + size_t(planeSize) * size_t(below);
        const float* b = a + planeSize;
        float* target = out.data() + size_t(planeSize) * size_t(k);
        // If either neighbour is missing, the nearer level's value is copied unblended, so a
        // present value reaches halfway into the gap.
        for (int p = 0; p < planeSize; ++p)
            target[p] = a[p] == missing || b[p] == missing ? (t < 0.5f ? a[p] : b[p])
                                                           : a[p] + t * (b[p] - a[p]);
    }
    values->swap(out);
}

int even_height_planes(const std::vector<float>& heights) {
    const int n = int(heights.size());
    if (n < 2) return n;
    const float span = heights.back() - heights.front();
    float thinnest = span;
    for (int k = 1; k < n; ++k)
        thinnest = std::min(thinnest, std::fabs(heights[size_t(k)] - heights[size_t(k) - 1]));
    // Two levels at one height would need endless planes, so the level count is returned.
    if (!(thinnest > 0) || !(span > 0)) return n;
    bool even = true;  // already one level per plane
    // Gaps within one percent of the mean gap count as even.
    for (int k = 1; k < n; ++k)
        even = even && std::fabs(heights[size_t(k)] - heights[size_t(k) - 1] -
                                 span / float(n - 1)) <= 0.01f * span / float(n - 1);
    if (even) return n;
    // Heights 0, 1000, 4000 have a thinnest gap of 1000, giving 4 + 1 = 5 planes. The limit of 64
    // never reduces the result below the level count.
    const int planes = int(std::ceil(span / thinnest)) + 1;
    return std::max(n, std::min(planes, 64));
}

void take_value_range(VolumeValues* v, float missing) {
    // If nothing is present, the range stays inverted, which volume_histogram answers with an
    // empty result.
    v->minimum = 3.4028235e38f, v->maximum = -3.4028235e38f;
    for (float value : v->values) {
        if (value == missing) continue;
        v->minimum = std::min(v->minimum, value);
        v->maximum = std::max(v->maximum, value);
    }
}
