#ifndef GRAPHICS_MMISSINGCELLS_H
#define GRAPHICS_MMISSINGCELLS_H

#include "data/micaps_data4.h"

class mGraphicImage2D;

// A light grey shade over the cells of a longitude-latitude grid that hold no value, clear
// elsewhere, so that lines stopping at a hole show why. Null (nothing to draw) for a grid
// without missing cells or on another projection. The caller owns it.
mGraphicImage2D* new_missing_cells_image(const micaps_data4& grid);

#endif
