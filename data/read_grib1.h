#pragma once
// GRIB edition 1 files through libwgrib: every regular latitude-longitude message becomes a
// grid of a UniversalModel. Results: 0 success, 1 the file cannot be opened or a message cannot
// be read, 2 lack of memory, 3 no message where one was expected, 4 an inconsistent message.
#include <vector>

#include "data/UniversalModel.h"
#include "data/tagNCEPELEMENT.h"

extern const tagNCEPELEMENT NcepImportTable[27];

int read_grib1(const char* path, UniversalModel& model, bool index_only);
// Loads the values of a grid indexed by read_grib1 from the locator in its contour fields.
int read_grib1_direct(const char* path, micaps_data4* grid);
// Grids with values (never index-only) and their physics element ids; with a table only its
// listed names are taken. With order set both lists are sorted by PDS octet 50.
int read_grib1(const char* path, tagNCEPELEMENT* table, int rows, std::vector<micaps_data4>& grids,
               std::vector<int>& ids);
int read_grib1(const char* path, tagNCEPELEMENT* table, int rows, std::vector<micaps_data4>& grids,
               std::vector<int>& ids, bool order);
