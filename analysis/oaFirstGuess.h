#pragma once
// Bilinear interpolation of a model grid onto the analysis grid (row-major, row 0 at lat0,
// column 0 at lon0, both axes spaced by step degrees). Rows and columns of the model may
// run in either direction; points beyond the model's area take its edge values and a
// global model wraps round in longitude. False when the model has no values or a point's
// cell holds a missing value (9999): the analysis then goes without first guess.
#include "data/micaps_data4.h"

bool interpolate_first_guess(const micaps_data4& model, int nx, int ny, double lon0, double lat0,
                             double step, double* out);
