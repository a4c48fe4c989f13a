#pragma once
// The 0.25 degree global grid (1440 x 721, north to south from 0 E) of the decoding benchmarks.
#include <eccodes.h>

inline void set_quarter_degree_grid(codes_handle* h) {
    codes_set_long(h, "Ni", 1440);
    codes_set_long(h, "Nj", 721);
    codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 90);
    codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 0);
    codes_set_double(h, "latitudeOfLastGridPointInDegrees", -90);
    codes_set_double(h, "longitudeOfLastGridPointInDegrees", 359.75);
    codes_set_double(h, "iDirectionIncrementInDegrees", 0.25);
    codes_set_double(h, "jDirectionIncrementInDegrees", 0.25);
}
