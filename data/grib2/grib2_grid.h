#pragma once
// Grid dimensions of a field and the grid description text.

namespace grib2 {

// nx, ny (-1 when variable or not given), number of points (section 3), resolution and
// scanning flags (-1 when the template has none). Returns 0.
int get_nxny(unsigned char** sec, int* nx, int* ny, unsigned* npnts, int* res, int* scan);

void set_output_order(int order);  // 0 raw, 1 WE:SN, 2 WE:NS
const char* output_order_name();

// Writes the grid description (mode >= 0); returns 0.
int f_grid(int mode, unsigned char** sec, float* data, unsigned ndata, char* inv_out, void** local);

}  // namespace grib2
