/*
 * Cuts a longitude-latitude window out of a field's grids and packs its values into one float
 * array for volume drawing. The window is found on a single grid and then applied unchanged to
 * each level's grid, so gathering first checks that it fits there. Planes are stored in the order
 * bottom_up_levels returns, which a caller needs again to match planes with levels. The value
 * range collected on the way can serve as the histogram's limits.
 */
#include "volume/volumeGridBuild.h"

#include <algorithm>
#include <cmath>

#include "volume/DataMgrGrid.h"

namespace {

// A zero step is refused because the searches below advance by it: all columns would seem to lie
// at one longitude.
bool usable(const micaps_data4& g) {
    return g.nx > 0 && g.ny > 0 && g.gridPtr() && g.lon_step != 0.0 && g.lat_step != 0.0;
}

// Walks the columns by adding the step, which must be positive for these comparisons. Example with
// columns 0 to 359 at 1 degree and bounds 350 to 10: firstColumn is 350, the wrapped part stops at
// index 370, so columns is 20 and lonLast 9. The column exactly at lonMax is left out here, but
// included in a window that does not wrap.
bool find_columns(const micaps_data4& g, float lonMin, float lonMax, VolumeWindow* w) {
    const float L0 = float(g.lon_start), L1 = float(g.lon_end), step = float(g.lon_step);
    int index = 0;
    float lon = L0;
    while (lonMin > lon && lon < L1 && index < g.nx - 1) {
        ++index;
        lon += step;
    }
    w->firstColumn = index;
    w->lonFirst = lon;
    if (lonMin > lonMax) {
        // To the grid's end, then from its start up to the last column below lonMax.
        w->wraps = true;
        while (lon < L1 && index < g.nx - 1) {
            ++index;
            lon += step;
        }
        // Indices from nx on stand for columns counted again from the grid's start. The last loop
        // condition stops before the first column would be taken twice.
        index = g.nx;
        lon = L0;
        while (lon < lonMax && index < 2 * g.nx - 1 && index - g.nx < w->firstColumn) {
            ++index;
            lon += step;
        }
    } else {
        // Also rejects bounds that fall between two neighbouring columns, since lon is already the
        // first column not west of lonMin.
        if (lonMax < lon || lonMin > L1) return false;  // west or east of the grid
        while (lon <= L1 && lon <= lonMax && index < g.nx) {
            ++index;
            lon += step;
        }
    }
    w->columns = index - w->firstColumn;
    w->lonLast = lon - step;
    return w->columns > 0;
}

// Multiplying by the step's sign lets one set of comparisons serve rows running north or south.
// Example: rows from 90 with step -1 and bounds 20 to 50 give firstRow 40, latFirst 50, 31 rows
// and latLast 20.
bool find_rows(const micaps_data4& g, float latMin, float latMax, VolumeWindow* w) {
    const float step = float(g.lat_step), last = float(g.lat_end);
    const float s = step > 0 ? 1.0f : -1.0f;
    float start = latMin, end = latMax;
    if (s < 0 && latMax > latMin) std::swap(start, end);  // start at the northern bound
    int index = 0;
    float lat = float(g.lat_start);
    while (s * start > s * lat && s * lat < s * last && index < g.ny - 1) {
        ++index;
        lat += step;
    }
    if (s * end < s * lat || s * start > s * last) return false;
    w->firstRow = index;
    w->latFirst = lat;
    while (s * lat <= s * end && s * lat <= s * last && index < g.ny) {
        ++index;
        lat += step;
    }
    w->rows = index - w->firstRow;
    w->latLast = lat - step;
    return w->rows > 0;
}

}  // namespace

bool find_volume_window(const micaps_data4& g, float lonMin, float lonMax, float latMin,
                        float latMax, VolumeWindow* w) {
    *w = VolumeWindow();
    if (!usable(g)) return false;
    return find_columns(g, lonMin, lonMax, w) && find_rows(g, latMin, latMax, w);
}

std::vector<int> bottom_up_levels(const tagUniversalModelTemporalData& data) {
    const int n = int(data.grids.size());
    std::vector<int> order(n);
    // Only the two end levels are compared, so the list must already be ordered: 500, 850, 1000
    // yields 2, 1, 0.
    const bool backwards = n > 1 && data.grids.front().level < data.grids.back().level;
    for (int k = 0; k < n; ++k) order[k] = backwards ? n - 1 - k : k;
    return order;
}

void volume_face_heights(int levelType, int topLevel, int bottomLevel, float stretch, float* bottom,
                         float* top) {
    double t = 0, b = 0;
    OSUFlow::level_heights(levelType, topLevel, bottomLevel, &t, &b);
    *bottom = float(b);
    *top = float(b) + stretch * float(t - b);
}

bool gather_volume_values(const tagUniversalModelTemporalData& data, const VolumeWindow& w,
                          VolumeValues* out) {
    *out = VolumeValues();
    const std::vector<int> order = bottom_up_levels(data);
    const size_t plane = size_t(w.columns) * size_t(w.rows);
    out->values.resize(plane * order.size());
    float* at = out->values.data();
    for (int level : order) {
        const micaps_data4& g = data.grids[size_t(level)];
        const double* v = g.gridPtr();
        // In a wrapping window the last column is brought back into the grid: 350 + 20 - 1 - 360 =
        // 9.
        const int lastColumn = w.firstColumn + w.columns - 1 - (w.wraps ? g.nx : 0);
        if (!v || w.firstRow + w.rows > g.ny || w.firstColumn >= g.nx || lastColumn >= g.nx) {
            out->values.clear();
            return false;
        }
        for (int i = 0; i < w.rows; ++i) {
            const double* row = v + size_t(w.firstRow + i) * size_t(g.nx);
            for (int j = 0; j < w.columns; ++j) {
                int c = w.firstColumn + j;
                if (w.wraps && c >= g.nx) c -= g.nx;
                const float value = float(row[c]);
                *at++ = value;
                // Missing values stay in the array to keep every position aligned, but must not
                // enter the range.
                if (double(value) == micaps_data4::undef) {
                    out->anyMissing = true;
                    continue;
                }
                out->anyPresent = true;
                out->minimum = std::min(out->minimum, value);
                out->maximum = std::max(out->maximum, value);
            }
        }
    }
    return true;
}

int volume_histogram(const std::vector<float>& values, float minimum, float maximum, float missing,
                     float histogram[256]) {
    std::fill(histogram, histogram + 256, 0.0f);
    const float width = (maximum - minimum) / 256;
    // The negated test also catches NaN and the inverted range left when no value was present.
    if (values.empty() || !(width > 1e-6f)) return 0;
    for (float v : values) {
        if (v == missing || v < minimum || v > maximum) continue;
        // The maximum itself computes to 256 and is pulled back: over 0 to 512 the width is 2, and
        // 512 lands in bin 255.
        int bin = int((v - minimum) / width);
        histogram[std::min(bin, 255)] += 1;
    }
    int peak = 0;
    for (int b = 1; b < 256; ++b)
        if (histogram[b] > histogram[peak]) peak = b;
    return peak;
}
