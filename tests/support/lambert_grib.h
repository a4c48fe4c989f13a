#ifndef TESTS_SUPPORT_LAMBERT_GRIB_H
#define TESTS_SUPPORT_LAMBERT_GRIB_H

#include <grib_api.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A 500 hPa temperature field on a Lambert conformal grid of 30 x 24 points 40 km apart
// from 20 N 90 E (rows from the south), orientation 110 E, standard parallels 25 and 47 N,
// made by ecCodes from its edition 1 or 2 sample: warm in the south-west, cold in the
// north-east. oblate gives the WGS84 spheroid (edition 2) or the IAU 1965 one (edition 1)
// in place of the file's sphere.
// short_name and mode ("w" or "a" to append) make other elements of the same grid.
inline std::string lambert_grib(const std::string& path, int edition, bool oblate = false,
                                const char* short_name = "t", const char* mode = "w") {
    grib_handle* h = grib_handle_new_from_samples(nullptr, edition == 1 ? "GRIB1" : "GRIB2");
    if (!h) return "";
    const char* type = "lambert";
    size_t length = std::strlen(type);
    grib_set_string(h, "gridType", type, &length);
    const long nx = 30, ny = 24;
    grib_set_long(h, "Nx", nx);
    grib_set_long(h, "Ny", ny);
    grib_set_double(h, "DxInMetres", 40000);
    grib_set_double(h, "DyInMetres", 40000);
    grib_set_double(h, "latitudeOfFirstGridPointInDegrees", 20);
    grib_set_double(h, "longitudeOfFirstGridPointInDegrees", 90);
    grib_set_double(h, "LoVInDegrees", 110);
    grib_set_double(h, "Latin1InDegrees", 25);
    grib_set_double(h, "Latin2InDegrees", 47);
    grib_set_long(h, "jScansPositively", 1);
    if (edition == 1) {
        grib_set_long(h, "earthIsOblate", oblate ? 1 : 0);
    } else {
        grib_set_double(h, "LaDInDegrees", 25);
        grib_set_long(h, "shapeOfTheEarth", oblate ? 5 : 6);
    }
    length = std::strlen(short_name);
    grib_set_string(h, "shortName", short_name, &length);
    const char* level_type = "isobaricInhPa";
    length = std::strlen(level_type);
    grib_set_string(h, "typeOfLevel", level_type, &length);
    grib_set_long(h, "level", 500);
    std::vector<double> values(size_t(nx * ny));
    for (long j = 0; j < ny; ++j)
        for (long i = 0; i < nx; ++i)
            values[size_t(j * nx + i)] = 273.15 - 0.5 * i - 0.8 * j + std::sin(i * 0.4);
    grib_set_double_array(h, "values", values.data(), values.size());
    int err = grib_write_message(h, path.c_str(), mode);
    grib_handle_delete(h);
    return err == 0 ? path : "";
}

#endif
