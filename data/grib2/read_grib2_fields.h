#pragma once
// The model side of the GRIB edition 2 reader: every field of a file with its element,
// level and valid time, ready for the gridded-model container, and the model title.
#include <functional>
#include <string>

#include "data/micaps_data4.h"

struct Grib2ModelField {
    int element_id;         // physics element id; unlisted elements from 46 upward
    const char* name;       // short or extended name, at most 31 characters
    const char* long_name;  // description of a listed element, else the name
    int level;              // level value in level_unit
    int level_type;         // level type code
    const char* level_type_name;
    const char* level_unit;
    int year, month, day, hour, minute;  // valid time
    const micaps_data4* grid;
};

// Reads the file field by field and hands each to add; title gets the model title (GBK).
// 0 when at least one field was read; 1 the file cannot be opened; 2 lack of memory;
// 4 (or the failing field's result) when no field could be read.
int read_grib2_fields(const char* path, bool index_only,
                      const std::function<void(const Grib2ModelField&)>& add, std::string* title);
