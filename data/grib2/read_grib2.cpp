/*
 * Passes each field delivered by read_grib2_fields to the model through a callback, then sets
 * title, path and source once the scan has succeeded. Fields added before a failing result are not
 * taken back here.
 */
#include "data/grib2/read_grib2.h"

#include <cstdio>
#include <string>

#include "data/grib2/read_grib2_fields.h"

int read_grib2(const char* path, UniversalModel& model, bool index_only) {
    std::string title;
    int result = read_grib2_fields(
        path, index_only,
        [&model](const Grib2ModelField& f) {
            model.AddGridField(f.element_id, f.name, f.long_name, f.level, f.level_type,
                               f.level_type_name, f.level_unit, 1, "unit", f.year, f.month, f.day,
                               f.hour, f.minute, 0, *f.grid);
        },
        &title);
    if (result != 0) return result;
    snprintf(model.title, sizeof model.title, "%s", title.c_str());
    snprintf(model.path, sizeof model.path, "%s", path);
    model.source = 107;
    return 0;
}
