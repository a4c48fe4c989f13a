#ifndef TESTS_SUPPORT_POLAR_GRIB_H
#define TESTS_SUPPORT_POLAR_GRIB_H

#include <grib_api.h>

#include <cmath>
#include <string>
#include <vector>

// A 500 hPa (and 700 hPa) temperature field on a north polar-stereographic grid of 49 x 49
// points 150 km apart from 18 N 60 E, made from ecCodes' sample: cold in the
// middle of the grid (57 N 60 E), warmer outwards.
inline std::string polar_stereographic_grib2(const std::string& path) {
    grib_handle* h = grib_handle_new_from_samples(nullptr, "polar_stereographic_pl_grib2");
    if (!h) return "";
    const long n = 49;
    grib_set_long(h, "Nx", n);
    grib_set_long(h, "Ny", n);
    grib_set_long(h, "Dx", 150000000);
    grib_set_long(h, "Dy", 150000000);
    grib_set_long(h, "jScansPositively", 1);  // rows from the south-west corner, as real grids run
    grib_set_double(h, "LaDInDegrees", 60);
    grib_set_double(h, "orientationOfTheGridInDegrees", 105);
    grib_set_double(h, "latitudeOfFirstGridPointInDegrees", 18);
    grib_set_double(h, "longitudeOfFirstGridPointInDegrees", 60);
    grib_set_long(h, "typeOfFirstFixedSurface", 100);
    grib_set_long(h, "level", 500);
    grib_set_long(h, "discipline", 0);
    grib_set_long(h, "parameterCategory", 0);
    grib_set_long(h, "parameterNumber", 0);
    std::vector<double> values(size_t(n * n));
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i) {
            double dx = i - n / 2.0, dy = j - n / 2.0;
            values[size_t(j * n + i)] =
                233.15 + 0.9 * std::sqrt(dx * dx + dy * dy) + 3 * std::sin(i * 0.3);
        }
    grib_set_double_array(h, "values", values.data(), values.size());
    int err = grib_write_message(h, path.c_str(), "w");
    // The same field 5 K warmer at 700 hPa, in a second message.
    for (double& v : values) v += 5;
    grib_set_long(h, "level", 700);
    grib_set_double_array(h, "values", values.data(), values.size());
    if (err == 0) err = grib_write_message(h, path.c_str(), "a");
    grib_handle_delete(h);
    return err == 0 ? path : "";
}

#endif
