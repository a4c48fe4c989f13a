/*
 * Contours one grid in a single pass: the settings become a list of levels, the values may be
 * smoothed in a private copy, and the whole grid or a thinned sub-grid of it is picked for
 * tracing. A count of level crossings must come before the tracer runs, because it is what limits
 * the tracer's time and memory. The tracer and the optional shading are given the same builder and
 * the same traced grid, so lines and bands come from the same samples. Only after both have
 * succeeded is the builder's layer copied and swapped into the caller's result.
 */
#include "analysis/do_isoline_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "analysis/do_smoothing.h"
#include "analysis/isolineContourBuilder.h"
#include "analysis/isoline_analysis_gx.h"
#include "analysis/isoline_shade.h"

namespace {

const long kMaxLevels = 100000;

// The levels of the settings; false when there is none or too many to hold.
bool make_levels(const isoline_analysis_param& p, std::vector<double>& levels) {
    // An explicit list is taken as it stands, in the caller's order and with its duplicates;
    // count_crossings sorts a copy of its own.
    if (!p.by_range) {
        levels = p.levels;
        return !levels.empty();
    }
    if (!std::isfinite(p.level_begin) || !std::isfinite(p.level_end) ||
        !std::isfinite(p.level_step) || p.level_step == 0)
        return false;
    // Truncation drops a last partial step: 0 to 10 by 4 gives trunc(2.5) + 1 = 3 levels, 0, 4 and
    // 8. A range may also run downwards with a negative step, as 10 to 0 by -5, again 3 levels. A
    // step leading away from the end, as 0 to 10 by -5, gives -1 and is refused below.
    double count = std::trunc((p.level_end - p.level_begin) / p.level_step) + 1;
    if (!(count >= 1)) return false;
    // Tested while count is still a double: a tiny step can make it huge or even infinite, which
    // must not reach the conversion to size_t or the allocation.
    if (count > kMaxLevels) {
        fprintf(stderr, "do_isoline_analysis(): %.0f levels are too many.\n", count);
        return false;
    }
    levels.resize(static_cast<size_t>(count));
    double level = p.level_begin;
    for (double& l : levels) {
        l = level;
        level += p.level_step;
    }
    return true;
}

// The grid to trace: values, size and world geometry.
struct TraceGrid {
    // Points either at the caller's array or into own. A copied TraceGrid would still point into
    // the first one's samples, so pass it by reference.
    const double* values = nullptr;
    int nx = 0, ny = 0;
    double origin_x = 0, origin_y = 0, step_x = 0, step_y = 0;
    std::vector<double> own;  // sub-grid samples
};

// Chooses between the whole grid and a sub-grid of the settings' area; false when the area
// lies outside the grid.
bool select_grid(const micaps_data4& grid, const double* values, const isoline_analysis_param& p,
                 TraceGrid& t) {
    t.values = values;
    t.nx = grid.nx;
    t.ny = grid.ny;
    // With a projection the settings supply only the world geometry of the grid; the full set of
    // values is traced and no sub-grid is cut.
    if (grid.projection != 0) {
        t.origin_x = p.lon_start;
        t.origin_y = p.lat_start;
        t.step_x = p.lon_step;
        t.step_y = p.lat_step;
        return true;
    }
    t.origin_x = grid.lon_start;
    t.origin_y = grid.lat_start;
    t.step_x = grid.lon_step;
    t.step_y = grid.lat_step;
    if (std::fabs(p.lon_start - grid.lon_start) < 0.001 &&
        std::fabs(p.lon_end - grid.lon_end) < 0.001 &&
        std::fabs(p.lat_start - grid.lat_start) < 0.001 &&
        std::fabs(p.lat_end - grid.lat_end) < 0.001 &&
        std::fabs(p.lon_step - grid.lon_step) < 0.001 &&
        std::fabs(p.lat_step - grid.lat_step) < 0.001)
        return true;
    // Sub-grid: the area must lie inside the grid, its steps no finer than the grid's.
    const double tol = 1e-6;
    // Grids may run north to south. Multiplying by the sign of the step lets one set of
    // comparisons serve both: a grid from 60 to 10 and an area from 50 to 20 are tested as -60 <=
    // -50 and -20 <= -10.
    double s = grid.lat_step > 0 ? 1 : -1;
    // Written as negated comparisons so that a NaN in the settings is refused as well. The last
    // test also refuses a latitude step whose sign differs from the grid's.
    if (!(grid.lon_step > 0) || grid.lat_step == 0 || !(p.lon_step > 0) ||
        !(grid.lon_start <= p.lon_start + tol) || !(p.lon_end <= grid.lon_end + tol) ||
        !(s * grid.lat_start <= s * p.lat_start + tol) ||
        !(s * p.lat_end <= s * grid.lat_end + tol) || !(grid.lon_step <= p.lon_step + tol) ||
        !(s * grid.lat_step <= s * p.lat_step + tol))
        return false;
    // Strides are whole numbers of grid steps (rounded); the traced geometry is the one
    // really sampled, so isolines stay where the values are.
    int c0 = static_cast<int>(std::lround((p.lon_start - grid.lon_start) / grid.lon_step));
    int r0 = static_cast<int>(std::lround((p.lat_start - grid.lat_start) / grid.lat_step));
    // With a grid step of 0.25, a requested step of 0.6 is 2.4 grid steps and becomes a stride of
    // 2, so the traced step is 0.5.
    int cs = std::max(1, static_cast<int>(std::lround(p.lon_step / grid.lon_step)));
    int rs = std::max(1, static_cast<int>(std::lround(p.lat_step / grid.lat_step)));
    double sx = cs * grid.lon_step, sy = rs * grid.lat_step;
    // The origin moves to the nearest grid point: for a grid starting at 70 with step 1, an area
    // starting at 72.4 gives c0 = 2 and x0 = 72.
    double x0 = grid.lon_start + c0 * grid.lon_step, y0 = grid.lat_start + r0 * grid.lat_step;
    // The small addition keeps the last column when a whole quotient comes out a hair too low.
    int columns = static_cast<int>(std::floor((p.lon_end - x0) / sx + 1e-6)) + 1;
    int rows = static_cast<int>(std::floor((p.lat_end - y0) / sy + 1e-6)) + 1;
    // Has to precede the clamping below: with c0 equal to nx and a stride of 3, (-1) / 3 + 1
    // truncates to 1, and a column past the end of the row would be read.
    if (c0 < 0 || r0 < 0 || c0 >= grid.nx || r0 >= grid.ny) return false;
    // Keeps the last sample inside the grid: 10 columns from c0 = 2 with stride 3 allow (9 - 2) /
    // 3 + 1 = 3, namely columns 2, 5 and 8.
    columns = std::min(columns, (grid.nx - 1 - c0) / cs + 1);
    rows = std::min(rows, (grid.ny - 1 - r0) / rs + 1);
    if (columns < 1 || rows < 1) return false;
    t.own.resize(size_t(columns) * rows);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            t.own[size_t(i) * columns + k] = values[size_t(r0 + i * rs) * grid.nx + c0 + k * cs];
    t.values = t.own.data();
    t.nx = columns;
    t.ny = rows;
    t.origin_x = x0;
    t.origin_y = y0;
    t.step_x = sx;
    t.step_y = sy;
    return true;
}

// Level crossings the tracer may make: each becomes a node, so this bounds its time and
// memory (about a hundred bytes a crossing all told).
const int64_t kMaxCrossings = 20000000;

// Levels (sorted) inside [low, high].
int64_t levels_within(const std::vector<double>& sorted, double low, double high) {
    // Both ends are inclusive and duplicates count separately: of the levels 0, 4 and 8, the range
    // 4 to 8 holds two.
    auto first = std::lower_bound(sorted.begin(), sorted.end(), low);
    auto last = std::upper_bound(first, sorted.end(), high);
    return last - first;
}

// Crossings of the grid's cells by the levels, counted up to just past the budget.
int64_t count_crossings(const TraceGrid& t, std::vector<double> levels) {
    std::sort(levels.begin(), levels.end());
    int64_t crossings = 0;
    // The budget is tested between rows, so the count may overshoot by what one row adds, but a
    // hopeless grid is given up early.
    for (int r = 0; r + 1 < t.ny && crossings <= kMaxCrossings; ++r) {
        const double* row = t.values + size_t(r) * t.nx;
        const double* up = row + t.nx;
        for (int c = 0; c + 1 < t.nx; ++c) {
            const double v[4] = {row[c], row[c + 1], up[c], up[c + 1]};
            double low = v[0], high = v[0];
            bool defined = true;
            for (double x : v) {
                if (x == micaps_data4::undef || !std::isfinite(x)) defined = false;
                low = std::min(low, x);
                high = std::max(high, x);
            }
            // Cells with a missing corner and flat cells add nothing. Corners 1, 3, 7 and 9 with
            // the levels 0, 4 and 8 add two.
            if (defined && high > low) crossings += levels_within(levels, low, high);
        }
    }
    return crossings;
}

}  // namespace

bool do_isoline_analysis(const micaps_data4& grid, tag_isoline_layer& result,
                         const isoline_analysis_param& param) {
    std::vector<double> levels;
    if (!make_levels(param, levels)) {
        fprintf(stderr, "Isoline analysis fails.\n");
        return false;
    }
    const double* values = grid.gridPtr();
    if (!values || grid.nx <= 0 || grid.ny <= 0) {
        fprintf(stderr, "Isoline analysis fails.\n");
        return false;
    }
    std::vector<double> smoothed;
    if (param.smooth_method != SMOOTH_NONE) {
        try {
            smoothed.assign(values, values + size_t(grid.nx) * grid.ny);
            do_smoothing(smoothed.data(), grid.nx, grid.ny, param.smooth_method);
            // Redirected only once smoothing is complete. If memory runs out before that, values
            // still refers to the untouched grid and the analysis goes on unsmoothed.
            values = smoothed.data();
        } catch (const std::bad_alloc&) {
            fprintf(stderr, "Memory allocation error, smoothing is disabled\n");
        }
    }
    isolineContourBuilder builder;
    isoline_analysis_gx tracer(&builder);
    tracer.setSpline(param.spline_isolines);
    TraceGrid t;
    if (!select_grid(grid, values, param, t)) {
        fprintf(stderr, "Isoline analysis fails.\n");
        return false;
    }
    // Counted on the selected samples, so a coarse sub-grid can pass where the full grid would
    // exceed the budget.
    if (count_crossings(t, levels) > kMaxCrossings) {
        fprintf(stderr,
                "do_isoline_analysis(): %zu contour levels cross the grid more than %lld times: "
                "the contour interval is too small for this grid.\n",
                levels.size(), static_cast<long long>(kMaxCrossings));
        return false;
    }
    bool traced = tracer.create_isoline(t.values, t.nx, t.ny, t.origin_x, t.origin_y, t.step_x,
                                        t.step_y, levels, micaps_data4::undef);
    if (!traced) {
        fprintf(stderr, "Isoline analysis fails.\n");
        return false;
    }
    if (param.shade != 0 && param.vector_shade) {
        isoline_shade shading(&builder);
        shading.setSpline(param.spline_shading);
        std::vector<int> colours(levels.size());
        // The colour of a band is the index of its level in the list, not a colour value.
        for (size_t k = 0; k < colours.size(); ++k) colours[k] = int(k);
        // A range is judged by the sign of its step, a list by its two ends, so 8, 4, 0 goes to
        // the high-to-low routine. A list of one level counts as descending.
        bool descending = param.by_range ? param.level_step <= 0 : levels.back() <= levels.front();
        int n = int(levels.size());
        bool shaded = descending
                          ? shading.create_isoshade_high2low(
                                t.values, t.nx, t.ny, levels.data(), colours.data(), t.origin_x,
                                t.origin_y, t.step_x, t.step_y, micaps_data4::undef, n, 3)
                          : shading.create_isoshade(t.values, t.nx, t.ny, levels.data(),
                                                    colours.data(), t.origin_x, t.origin_y,
                                                    t.step_x, t.step_y, micaps_data4::undef, n, 3);
        if (!shaded) {
            fprintf(stderr, "Shaded isoline analysis fails.\n");
            return false;
        }
    }
    tag_isoline_layer* traced_layer = builder.getContour();
    try {
        // The copy is the step that can run out of memory; the swap follows it, so a failure here
        // cannot leave result half replaced.
        tag_isoline_layer copy(*traced_layer);
        std::swap(result, copy);
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "Isoline analysis fails.\n");
        return false;
    }
    builder.releaseContour();
    return true;
}
