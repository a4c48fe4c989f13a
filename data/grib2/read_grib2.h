#pragma once
// GRIB edition 2 files: the whole file as a model (index only) and single grids on demand.
#include "data/UniversalModel.h"
#include "data/micaps_data4.h"

// Adds every field of the file to the model (index_only: headers and locators, no values) and
// sets its title (GBK), path and source 107. 0 when at least one field was added; 1 the file
// cannot be opened; 2 lack of memory; 4 (or the failing field's result) when no field was read.
int read_grib2(const char* path, UniversalModel& model, bool index_only);

// Loads the values of a grid read in index-only mode from the locator in its contour fields.
// 0; 1 the file cannot be opened; 2 lack of memory; 4 the message or field is not found,
// cannot be parsed or unpacked, or does not match the grid. On failure the grid is unchanged.
int read_grib2_direct(const char* path, micaps_data4* grid);
