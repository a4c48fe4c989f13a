#ifndef DATA_GLOBALGRIDSEAM_H
#define DATA_GLOBALGRIDSEAM_H

#include "data/micaps_data4.h"

// The one rule for global grids: true for a longitude-latitude grid whose columns go once
// round the globe and stop one step short of closing it (0 to 357.5 by 2.5), within a
// hundredth of a step. Only the header fields count (the values need not be there yet).
bool grid_is_open_global(const micaps_data4& grid);

// The grid with its first column repeated after its last at lon_start + 360, so
// isolines, bands and the raster shading run across the seam; other grids as they are.
micaps_data4 closed_global_grid(const micaps_data4& grid);

#endif
