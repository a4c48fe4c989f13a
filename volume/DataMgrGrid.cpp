/*
 * Turns level-by-level longitude-latitude data into one three-dimensional RegularGrid cut to a
 * rake. The calls build on each other: find_rake_window gives the columns and rows inside the
 * rake, widen_window may enlarge that GridWindow, shared_levels gives the levels common to the
 * components, and make_window_grid copies the window on those levels into a new float array. The
 * window keeps row numbers in the order of the source grid, and only make_window_grid turns them
 * so that latitude rises with the row. level_heights stands apart and converts a pair of levels to
 * heights.
 */
#include "volume/DataMgrGrid.h"

#include <algorithm>
#include <cmath>

#include "analysis/tlogp_thermo.h"
#include "mgral/RegularGrid.h"

namespace OSUFlow {

namespace {

// Steps of either sign pass, because find_rake_window takes the size of the longitude step and
// reads the direction of the rows from the sign of the latitude step.
bool usable(const micaps_data4& g) {
    return g.nx > 0 && g.ny > 0 && g.gridPtr() && g.lon_step != 0.0 && g.lat_step != 0.0;
}

// The first grid with the level wins when there are duplicates. The pointer leads into data.grids,
// so it holds only while that vector is unchanged.
const micaps_data4* gridAtLevel(const tagUniversalModelTemporalData& data, int level) {
    for (size_t i = 0; i < data.grids.size(); ++i)
        if (data.grids[i].level == level) return &data.grids[i];
    return nullptr;
}

}  // namespace

bool find_rake_window(const micaps_data4& g, const double* rake, GridWindow* w) {
    *w = GridWindow();
    if (!usable(g)) return false;
    const double dl = std::fabs(g.lon_step);
    const double L0 = g.lon_start, L1 = g.lon_start + dl * (g.nx - 1);
    int c = 0;
    double lon = L0;
    // Stops at the first column on or east of the west bound, or at the last column. With columns
    // at 100, 100.5, 101 and so on, a west bound of 101.2 gives column 3 (101.5).
    while (rake[0] > lon && lon < L1) {
        ++c;
        lon += dl;
    }
    w->firstColumn = c;
    // A west bound greater than the east bound means that the rake crosses the seam. With 360
    // columns from 0 in steps of 1, a rake from 350 to 10 gives 10 columns up to the end and 10
    // more (0 to 9), 20 in all.
    if (rake[0] > rake[1]) {
        // Runs to the grid's end, then on from column 0 while below the east bound.
        w->wraps = true;
        int n = g.nx - c;
        double l = L0;
        // The limit j < c keeps the wrapped part from taking the first column a second time.
        for (int j = 0; j < c && l < rake[1]; ++j, l += dl) ++n;
        w->columns = n;
    } else {
        if (rake[1] < L0 || rake[0] > L1) return false;  // the rake misses the grid
        // Starting one before c makes the count 0 when no column lies inside. A rake from 10.2 to
        // 10.8 on whole degrees has c = 11 and last = 10, and is turned down below.
        int last = c - 1;
        for (int j = c; j < g.nx && lon <= L1 && lon <= rake[1]; ++j, lon += dl) last = j;
        w->columns = last - c + 1;
    }
    if (w->columns <= 0) return false;

    const double dphi = g.lat_step;
    w->ascending = dphi > 0;
    // Multiplying by s makes latitudes rise with the row in both kinds of grid, so the same
    // comparisons serve north-to-south and south-to-north data.
    const double s = w->ascending ? 1.0 : -1.0;
    const double latLast = g.lat_start + dphi * (g.ny - 1);
    double start = rake[2], end = rake[3];
    if (!w->ascending) {
        start = std::max(rake[2], rake[3]);
        end = std::min(rake[2], rake[3]);
    }
    int r = 0;
    double lat = g.lat_start;
    while (s * start > s * lat && s * lat < s * latLast) {
        ++r;
        lat += dphi;
    }
    // Also rejects a rake that fits between two rows, since its end then lies before the row just
    // found.
    if (s * end < s * lat || s * start > s * latLast) return false;
    int last = r - 1;
    for (int j = r; j < g.ny && s * lat <= s * end && s * lat <= s * latLast; ++j, lat += dphi)
        last = j;
    w->firstRow = r;
    w->rows = last - r + 1;
    return w->rows > 0;
}

void widen_window(const micaps_data4& g, int targetColumns, int targetRows, GridWindow* w) {
    bool atEnd = true;
    while (w->columns != targetColumns && w->columns < g.nx) {
        const int end = w->firstColumn + w->columns;  // the next column past the window
        // In a wrapping window, end - g.nx is the next column counted from 0. It must stay below
        // firstColumn or the window would overlap itself.
        const bool endFree = w->wraps ? end - g.nx < w->firstColumn : end < g.nx;
        const bool startFree =
            w->firstColumn > 0 && (!w->wraps || w->firstColumn - 1 > end - 1 - g.nx);
        if (!endFree && !startFree) break;
        // The sides take turns, the end first, and a blocked side passes its turn to the other.
        // Growing from 3 to 6 columns with room on both sides adds two at the end and one at the
        // start.
        if ((atEnd && endFree) || !startFree) {
            ++w->columns;
        } else {
            --w->firstColumn;
            ++w->columns;
        }
        atEnd = !atEnd;
    }
    atEnd = true;
    while (w->rows != targetRows && w->rows < g.ny) {
        const bool endFree = w->firstRow + w->rows < g.ny;
        const bool startFree = w->firstRow > 0;
        if (!endFree && !startFree) break;
        if ((atEnd && endFree) || !startFree) {
            ++w->rows;
        } else {
            --w->firstRow;
            ++w->rows;
        }
        atEnd = !atEnd;
    }
}

std::vector<int> shared_levels(
    const std::vector<const tagUniversalModelTemporalData*>& components) {
    std::vector<int> shared;
    bool firstSet = true;
    for (const tagUniversalModelTemporalData* c : components) {
        // Null and empty components put no limit on the levels; the first one with grids supplies
        // the starting set.
        if (!c || c->grids.empty()) continue;
        std::vector<int> mine;
        for (size_t i = 0; i < c->grids.size(); ++i) mine.push_back(c->grids[i].level);
        if (firstSet) {
            shared = mine;
            firstSet = false;
            continue;
        }
        std::vector<int> kept;
        for (int l : shared)
            if (std::find(mine.begin(), mine.end(), l) != mine.end()) kept.push_back(l);
        shared = kept;
    }
    // Bottom first: the largest pressure or sigma value is the lowest level.
    std::sort(shared.begin(), shared.end(), [](int a, int b) { return a > b; });
    // Sorting has put equal levels side by side, which unique needs in order to drop duplicates.
    shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
    return shared;
}

void level_heights(int levelType, double topLevel, double bottomLevel, double* top,
                   double* bottom) {
    // Type 107 levels are multiplied by 1e-4 before sigma2pressure, so 9950 becomes 0.995. Type
    // 100 levels are multiplied by 100, so 850 becomes 85000. Any other type ignores both
    // arguments and uses fixed values.
    if (levelType == 107) {
        *top = pressure2altitude(float(sigma2pressure(topLevel * 1e-4)));
        *bottom = pressure2altitude(float(sigma2pressure(bottomLevel * 1e-4)));
    } else if (levelType == 100) {
        *top = pressure2altitude(topLevel * 100.0);
        *bottom = pressure2altitude(bottomLevel * 100.0);
    } else {
        *top = pressure2altitude(2000.0);
        *bottom = pressure2altitude(100000.0);
    }
}

RegularGrid* make_window_grid(const tagUniversalModelTemporalData& data, const GridWindow& w,
                              const std::vector<int>& levels) {
    if (levels.empty() || w.columns <= 0 || w.rows <= 0 || data.grids.empty()) return nullptr;
    const micaps_data4& first = data.grids[0];
    const size_t nx = size_t(w.columns), ny = size_t(w.rows), nz = levels.size();
    std::vector<const micaps_data4*> planes;
    for (int level : levels) {
        const micaps_data4* g = gridAtLevel(data, level);
        // Every plane must have the size of the first grid, because one window and one row length
        // index them all.
        if (!g || !usable(*g) || g->nx != first.nx || g->ny != first.ny) return nullptr;
        planes.push_back(g);
    }
    if (w.firstRow + w.rows > first.ny || (!w.wraps && w.firstColumn + w.columns > first.nx))
        return nullptr;
    float* values = new float[nx * ny * nz];
    for (size_t k = 0; k < nz; ++k) {
        const double* src = planes[k]->gridPtr();
        for (size_t i = 0; i < ny; ++i) {
            // Row 0 of the result is the southernmost. In a descending grid that is the window's
            // last row, so with firstRow 4 and ny 3 the rows are read as 6, 5, 4.
            const size_t row = w.ascending ? w.firstRow + i : w.firstRow + (ny - 1 - i);
            for (size_t j = 0; j < nx; ++j) {
                size_t column = w.firstColumn + j;
                // Brings a wrapped column back to the grid's start: with 360 columns, 365 becomes
                // 5.
                if (column >= size_t(first.nx)) column -= first.nx;
                values[(k * ny + i) * nx + j] = float(src[row * first.nx + column]);
            }
        }
    }
    typedef RegularGrid::size_type st;
    // The upper bounds are inclusive indices, hence the minus one.
    const st bs[3] = {nx, ny, nz}, mn[3] = {0, 0, 0}, mx[3] = {nx - 1, ny - 1, nz - 1};
    const float extents[6] = {0, 0, 0, float(nx - 1), float(ny - 1), float(nz - 1)};
    const bool periodic[3] = {false, false, false};
    float** blocks = new float* [1] { values };
    // Always with the missing value: without one every exact 0 (calm air,
    // no vertical motion) would read as missing.
    return new RegularGrid(bs, mn, mx, extents, periodic, blocks, nz > 1,
                           float(micaps_data4::undef));
}

}  // namespace OSUFlow
