#pragma once
// Big-endian number conversions of GRIB octets (both editions) and small arithmetic helpers.
#include <cstdint>

namespace grib2 {

const float UNDEFINED = 9.999e20f;  // value of points without data

unsigned uint2(const unsigned char* p);
unsigned uint4(const unsigned char* p);
int uint4_missing(const unsigned char* p);  // all bits set gives -1
uint64_t uint8(const unsigned char* p);
unsigned uint_n(const unsigned char* p, int n);  // n up to 4
int int2(const unsigned char* p);                // sign and magnitude
int int4(const unsigned char* p);                // sign and magnitude
int int_n(const unsigned char* p, int n);        // sign and magnitude, n up to 4; 0 gives 0
int int1(const unsigned char* p);                // one sign-and-magnitude octet
float ieee2flt(const unsigned char* p);
float ieee2flt_nan(const unsigned char* p);  // infinity and NaN give UNDEFINED
double Int_Power(int n, double x);           // x^n
float scaled2flt(int scale_factor, int scaled_value);

}  // namespace grib2
