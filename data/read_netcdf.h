#pragma once
// NetCDF files through the NetCDF C library: the whole structure into an nc_dataset, or a
// file of gridded model output into a UniversalModel (data type code 105) whose grids load
// one at a time with read_netcdf_direct. All return 0 on success and -1 on failure.
#include "data/UniversalModel.h"
#include "data/nc_dataset.h"

// With index_only only coordinate-like variables (times, longitudes, latitudes, levels) get values;
// with defer_fields the others of two or more dimensions get none either (the model reader
// reads them one field at a time).
int read_netcdf(const char* path, nc_dataset& dataset, bool index_only, bool defer_fields = false);
// Reads the value of a named attribute whose type and count are set: the NetCDF status, or 1.
int read_nc_att_value(int ncid, int varid, const char* name, nc_attribute* attribute);
// Name, type, dimensions and attributes (values of text and single-valued ones) of one variable.
int read_netcdf_variable_header(int ncid, int varid, nc_variable& variable);
// The time dimension: the unlimited one, else the dimension of a variable named "time" or
// "Times"; -1 when none, or when no variable's name holds "time" or "Times".
int nc_time_dimension(int ncid);
// For files of the classic formats: false (with a line naming the file) when the file is
// shorter than its header places its values, which the library would read as zeros.
bool netcdf_file_holds_its_values(const char* path);
// True for the names whose values an index-only read keeps.
bool netcdf_coordinate_name(const char* name);

int read_netcdf(const char* path, UniversalModel& model, bool index_only);
int read_netcdf_direct(const char* path, micaps_data4* grid);
