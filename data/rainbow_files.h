#pragma once
// Files of the program's own "rainbow" formats: type 1 (binary, zlib-compressed grids; read
// and written) and type 7 (text cyclone tracks; read). 0 on success, -1 on failure.
#include "data/rainbow_data1.h"
#include "data/rainbow_data7.h"

int read_rainbow1(const char* path, rainbow_data1& grids);
int write_rainbow1(const char* path, const rainbow_data1& grids);
int read_rainbow7(const char* path, rainbow_data7& tracks);
