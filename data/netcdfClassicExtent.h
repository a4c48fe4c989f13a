#pragma once
// The classic NetCDF formats (CDF-1, CDF-2, CDF-5) give each variable's offset and size in
// the header; a file cut short still opens, and the library reads the missing values as zeros.

// The offset just past the last value the header places (records counted), or -1 when the
// file is of another format or its header cannot be walked.
long long netcdf_classic_data_end(const char* path);
