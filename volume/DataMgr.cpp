/*
 * Crops the three wind components to a rake, builds one grid per component on their shared levels,
 * and answers questions about size, extent and region from these grids. SetVectorFieldData stores
 * the components and calls RemakeGrid, which can be called again alone to apply another rake to
 * the stored data. The manager owns the grids, so a pointer from GetGrid is valid only until the
 * next rebuild. Components without data or without a window in the rake have a null grid, which
 * callers must expect.
 */
#include "volume/DataMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mgral/RegularGrid.h"
#include "volume/DataMgrGrid.h"

namespace OSUFlow {

DataMgr::DataMgr() : grids{nullptr, nullptr, nullptr} {}

DataMgr::~DataMgr() { destroyGrids(); }

void DataMgr::destroyGrids() {
    for (RegularGrid*& g : grids) {
        delete g;
        // Rebuilding may stop early, so a stale pointer left here would be deleted twice.
        g = nullptr;
    }
}

void DataMgr::SetVectorFieldData(const tagUniversalModelTemporalData& u,
                                 const tagUniversalModelTemporalData& v,
                                 const tagUniversalModelTemporalData& w, const double* rake,
                                 int levelType) {
    uData = u;
    vData = v;
    wData = w;
    RemakeGrid(rake, levelType);
}

void DataMgr::RemakeGrid(const double* rake, int levelType) {
    // The old grids go first, so after any early return below there are none.
    destroyGrids();
    if (!rake) return;
    // Provisional bounds from the rake; placeWindow replaces them with grid points once a grid has
    // been built.
    west = rake[0];
    east = rake[1];
    south = rake[2];
    north = rake[3];
    const tagUniversalModelTemporalData* components[3] = {&uData, &vData, &wData};
    const std::vector<int> levels = shared_levels({components[0], components[1], components[2]});
    // Having no data at all is accepted quietly; the message is for components whose levels do not
    // match.
    bool anyData = !uData.grids.empty() || !vData.grids.empty() || !wData.grids.empty();
    if (levels.empty()) {
        if (anyData)
            std::fprintf(stderr,
                         "OSUFlow::DataMgr::RemakeGrid(): the wind components share no level\n");
        return;
    }
    level_heights(levelType, levels.back(), levels.front(), &topHeight, &bottomHeight);

    GridWindow windows[3];
    bool found[3] = {false, false, false};
    int targetColumns = 0, targetRows = 0;
    // The common size is known only after every window has been found, so widening waits for the
    // second loop. Windows of 10 x 8, 11 x 8 and 10 x 9 give a target of 11 x 9.
    for (int c = 0; c < 3; ++c) {
        if (components[c]->grids.empty()) continue;
        found[c] = find_rake_window(components[c]->grids[0], rake, &windows[c]);
        if (!found[c]) continue;
        targetColumns = std::max(targetColumns, windows[c].columns);
        targetRows = std::max(targetRows, windows[c].rows);
    }
    bool placed = false;
    for (int c = 0; c < 3; ++c) {
        if (!found[c]) continue;
        if (windows[c].columns != targetColumns || windows[c].rows != targetRows)
            widen_window(components[c]->grids[0], targetColumns, targetRows, &windows[c]);
        grids[c] = make_window_grid(*components[c], windows[c], levels);
        // The first component with a grid, in the order U, V, W, sets the geographic box for all.
        if (grids[c] && !placed) placed = placeWindow(components[c]->grids[0], windows[c]);
    }
}

bool DataMgr::placeWindow(const micaps_data4& g, const GridWindow& w) {
    // The grids' own points: row 0 is the southernmost, and the rake's
    // bounds are snapped to the points inside it.
    const double dl = std::fabs(g.lon_step);
    // A window of n points spans n - 1 steps. With lon_start 70, a step of 0.5, firstColumn 20 and
    // 11 columns, west is 80 and east 85.
    west = g.lon_start + dl * w.firstColumn;
    east = west + dl * (w.columns - 1);
    // Rows may run north to south, so the two ends are ordered afterwards. With lat_start 60, a
    // step of -0.5, firstRow 10 and 21 rows, first is 55 and last 45.
    const double first = g.lat_start + g.lat_step * w.firstRow;
    const double last = g.lat_start + g.lat_step * (w.firstRow + w.rows - 1);
    south = std::min(first, last);
    north = std::max(first, last);
    return true;
}

tagUniversalModelTemporalData* DataMgr::GetVectorFieldData(const std::string& name) {
    if (name == "V") return &vData;
    if (name == "W") return &wData;
    // Names other than "V" and "W" all lead to U, as in GetGrid.
    return &uData;
}

RegularGrid* DataMgr::firstGrid() const {
    for (RegularGrid* g : grids)
        if (g) return g;
    return nullptr;
}

std::vector<double> DataMgr::GetExtents(size_t) {
    std::vector<double> out;
    RegularGrid* g = firstGrid();
    // Without a grid the result is an empty vector, so check its size before indexing.
    if (!g) return out;
    float e[6];
    g->GetUserExtents(e);
    out.assign(e, e + 6);
    return out;
}

void DataMgr::GetSpaceExtents(double* out) const {
    out[0] = west;
    out[1] = south;
    out[2] = bottomHeight;
    out[3] = east;
    out[4] = north;
    out[5] = topHeight;
}

void DataMgr::GetDim(size_t* dims, int) const {
    RegularGrid* g = firstGrid();
    // dims stays untouched when there is no grid, so callers should preset it.
    if (!g) return;
    int d[3];
    g->GetDimensions(d);
    for (int a = 0; a < 3; ++a) dims[a] = size_t(d[a]);
}

RegularGrid* DataMgr::GetGrid(size_t, const std::string& name, int, int, const size_t*,
                              const size_t*, bool) {
    // Time step, level and voxel bounds are ignored: the result is the component's whole grid, or
    // null.
    if (name == "V") return grids[1];
    if (name == "W") return grids[2];
    return grids[0];
}

void DataMgr::GetEnclosingRegion(size_t, const double* minUser, const double* maxUser,
                                 size_t* minVoxel, size_t* maxVoxel, int, int) {
    RegularGrid* g = grids[0];
    // These ones survive GetDim when no grid exists and give the region 0 to 0.
    size_t dims[3] = {1, 1, 1};
    GetDim(dims, 0);
    for (int a = 0; a < 3; ++a) {
        minVoxel[a] = 0;
        maxVoxel[a] = dims[a] > 0 ? dims[a] - 1 : 0;
    }
    // Without a U grid the answer remains the full index range set above, taken from the V or W
    // grid if there is one.
    if (!g) return;
    const bool none[3] = {false, false, false};
    g->SetPeriodic(none);
    const float lo[3] = {float(minUser[0]), float(minUser[1]), float(minUser[2])};
    const float hi[3] = {float(maxUser[0]), float(maxUser[1]), float(maxUser[2])};
    // The grid call works with unsigned long, which is not size_t on every platform, hence the
    // separate arrays and the copy.
    unsigned long mn[3], mx[3];
    g->GetEnclosingRegion(lo, hi, mn, mx);
    for (int a = 0; a < 3; ++a) {
        minVoxel[a] = mn[a];
        maxVoxel[a] = mx[a];
    }
}

}  // namespace OSUFlow
