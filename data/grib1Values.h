#pragma once
// The values of a GRIB edition 1 field straight into a grid's doubles: simple packing without
// a bitmap decoded and converted in one pass, as BDS_unpack and the element's conversion
// would give them.
#include <cmath>
#include <cstddef>

// How an element's values are turned into grid values: x * multiply - subtract.
struct Grib1Conversion {
    double multiply = 1, subtract = 0;
};

// The conversion of element id: hPa from Pa (0), dam from gpm (1), Celsius from Kelvin (2, 4,
// and 45 when kelvin_sst is set).
Grib1Conversion grib1_conversion(int id, bool kelvin_sst);

// Unpacks n points of the binary data section bds (bds_length octets) packed with bits bits
// into out, (ref + scale * packed) rounded to float and converted; invalid values become
// 9999 and lo, hi the valid range. False, with nothing written, for fields it does not take:
// spectral, second order, constant, or holding fewer than n values.
bool grib1_unpack_simple(const unsigned char* bds, long bds_length, int bits, long n, double ref,
                         double scale, const Grib1Conversion& c, double* out, double& lo,
                         double& hi);

// One converted value; false for an invalid one (undefined or out of range).
inline bool grib1_grid_value(float unpacked, const Grib1Conversion& c, double& x) {
    x = double(unpacked) * c.multiply - c.subtract;
    return std::fabs(x - 9.999e20) > 9.999e16 && std::fabs(x) < 9.999e16;
}
