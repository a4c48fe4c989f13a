#pragma once
// Unpacking the data section of a field into one float per grid point, in the order of the
// data section. Absent and missing points get UNDEFINED.
#include <cstdint>

namespace grib2 {

// values: room for the number of points of section 3. 0, or 1 on failure (reported).
int unpk_grib(unsigned char** sec, float* values);

// Simple-packing core: n points; bitmap (MSB first, 1 = present) or null; packed width-bit
// integers.
void unpk_0(float* values, const unsigned char* packed, const unsigned char* bitmap, int width,
            int n, double ref, double two_e, double ten_minus_d);

int unpk_simple(unsigned char** sec, float* values, unsigned n);
int unpk_ieee(unsigned char** sec, float* values, unsigned n);
int unpk_complex(unsigned char** sec, float* values, unsigned n);
int unpk_run_length(unsigned char** sec, float* values, int n);
int unpk_jpeg2000(unsigned char** sec, float* values, unsigned n);
// Worker threads of the JPEG 2000 decoder; 0 (the default) gives large fields up to four of
// the machine's idle cores and small ones a single thread.
void set_jpeg2000_threads(int threads);
int unpk_png(unsigned char** sec, float* values, unsigned n);

// n unsigned integers of width bits (0..25) each, MSB first. 0, or 1 when width is out of range.
int rd_bitstream(const unsigned char* p, int* out, int width, int n);
// As rd_bitstream with a width per value: widths[i] in, value out (widths up to 25).
int rd_var_len_bitstream(const unsigned char* p, int* values, int n);

// Number of 0 bits among the first n bits of a bitmap.
unsigned count_missing_points(const unsigned char* bitmap, unsigned n);

}  // namespace grib2
