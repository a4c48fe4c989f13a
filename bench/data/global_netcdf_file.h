#pragma once
// A 0.25 degree global model run in a classic NetCDF file for the readers' benchmarks:
// time (one record), lev, lat, lon and one float variable "T" on all four.
#include <string>

// The value of T at a level index and a grid point (rows of latitude from the south).
typedef float (*GlobalFieldValue)(int level, int y, int x);

const int kGlobalNx = 1440, kGlobalNy = 721;

// Writes path with levels from 1000 hPa up in steps of level_step; false on failure.
bool write_global_netcdf(const std::string& path, int levels, float level_step,
                         GlobalFieldValue value);
