#pragma once
// Level text of a field from its two fixed surfaces ("500 mb", "2 m above ground", ...).

namespace grib2 {

// Text of both surfaces into inv_out (mode >= 0); returns 0.
int f_lev(int mode, unsigned char** sec, float* data, unsigned ndata, char* inv_out, void** local);
// Text of a layer or of a single surface; type 255 is absent.
int level2(int mode, int type1, int undef1, float value1, int type2, int undef2, float value2,
           int center, char* inv_out);
// Text of one surface.
int level1(int mode, int type, int undef, float value, int center, char* inv_out);

}  // namespace grib2
