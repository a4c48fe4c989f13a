#pragma once
// The structure of an HDF4 file, checked before the HDF4 library opens it: SDstart reads every
// vgroup and vdata header and the dimension vdatas, and reads past a header whose counts or
// lengths run beyond its record (or divides by a record size of 0); reading a chunked data set
// divides by its lengths and copies chunks by their lengths. Such a file is refused before the
// library gets there.
#include <string>

// True when the descriptor blocks chain inside the file without a loop, every descriptor's data
// lie inside the file, and every vgroup, vdata and chunk header holds what its counts and lengths
// say; else false with the cause in `reason`. A file without the HDF4 signature is left to the
// library (true): the SD interface reads netCDF files as well.
bool hdf4_structure_sound(const char* path, std::string& reason);

// hdf4_structure_sound that says why a file is refused: "read_hdf4(): <path>: damaged HDF4 file:
// <cause>".
bool check_hdf4_structure(const char* path);
