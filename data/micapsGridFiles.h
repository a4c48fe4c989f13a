#pragma once
// Readers and writers of the MICAPS "diamond" grid files: type 4 (scalar grid), type 11 and
// 111 (U and V wind grids) and type 13 (one byte per pixel image). All return 0 on success
// and -1 on failure with one line on stderr; a failed read leaves the record unchanged.
#include "data/micaps_data11.h"
#include "data/micaps_data13.h"
#include "data/micaps_data4.h"

int read_datatype4(const char* path, micaps_data4& grid);
int write_datatype4(const char* path, const micaps_data4& grid);
int read_datatype11(const char* path, micaps_data11& wind);
int write_datatype11(const char* path, const micaps_data11& wind);
int read_datatype13(const char* path, micaps_data13& image);
