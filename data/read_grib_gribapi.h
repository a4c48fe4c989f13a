#pragma once
// GRIB editions 1 and 2 through ecCodes' grib_api interface: every regular latitude-longitude
// or Lambert conformal message becomes a grid of a UniversalModel. ecCodes finds its own
// definitions: the definitions directory of the callers is accepted and not used.
#include <vector>

#include <grib_api.h>

#include "data/UniversalModel.h"
#include "data/tagNCEPELEMENT.h"
#include "data/ecLevelCodecs.h"

extern const tagNCEPELEMENT EcImportTable[25];

// Reads one key into value by its native type (a long as int64, a double, or a text with its
// terminator). 0; -55 when the key is missing; -24 for another type (reported).
int grib_get_key_value(grib_handle* handle, const char* key, void* value);

// 0 when the messages are exhausted; -1 the file cannot be opened, a grid is neither regular
// latitude-longitude nor Lambert conformal or values cannot be read; 2 lack of memory.
int read_grib_gribapi(const char* path, const char* definitions_dir, UniversalModel& model,
                      bool index_only);
int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows, const double* area,
                      const char* definitions_dir, UniversalModel& model, bool index_only);
int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows,
                      const char* definitions_dir, UniversalModel& model, bool index_only);
// Loads the values of a grid indexed by an index-only read: 0, -1 or 2 as above.
int read_grib_gribapi_direct(const char* path, micaps_data4* grid);
// Grids with values and their ids of every listed message.
int read_grib_gribapi(const char* path, std::vector<micaps_data4>& grids, std::vector<int>& ids,
                      const char* definitions_dir);
int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows,
                      std::vector<micaps_data4>& grids, std::vector<int>& ids,
                      const char* definitions_dir);
