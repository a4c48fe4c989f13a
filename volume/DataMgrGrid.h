#ifndef VOLUME_DATAMGRGRID_H
#define VOLUME_DATAMGRGRID_H

#include <vector>

#include "data/UniversalModel.h"

class RegularGrid;

namespace OSUFlow {

// A horizontal window of a longitude-latitude grid: `first` and `count`
// columns or rows; a wrapping column window runs past the last column and
// on from column 0.
struct GridWindow {
    int firstColumn = 0, columns = 0;
    int firstRow = 0, rows = 0;
    bool wraps = false;
    bool ascending = true;
};

// The window of the rake (west, east, first latitude, last latitude) on the
// grid; false when it is empty.
bool find_rake_window(const micaps_data4& grid, const double* rake, GridWindow* window);

// Widens the window towards a target size, alternately at the end and at the
// start, never past the grid's edges.
void widen_window(const micaps_data4& grid, int targetColumns, int targetRows, GridWindow* window);

// The levels (values) that every non-empty component has, bottom first.
std::vector<int> shared_levels(const std::vector<const tagUniversalModelTemporalData*>& components);

// Heights in metres of the top and bottom levels by level type.
void level_heights(int levelType, double topLevel, double bottomLevel, double* top, double* bottom);

// The component's grid over the window and the shared levels, in index
// coordinates; null when a level is absent or a grid is damaged.
RegularGrid* make_window_grid(const tagUniversalModelTemporalData& data, const GridWindow& window,
                              const std::vector<int>& levels);

}  // namespace OSUFlow

#endif
