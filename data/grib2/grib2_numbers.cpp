/*
 * Builds integers and floats from big-endian octets one octet at a time, so neither the host's
 * byte order nor the alignment of the pointer matters. No function here checks a length: the
 * caller must know that all the octets to be read exist.
 */
#include "data/grib2/grib2_numbers.h"

namespace grib2 {

unsigned uint2(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }

unsigned uint4(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

// Tests the raw unsigned word before the conversion, so the missing mark is told apart from
// ordinary values.
int uint4_missing(const unsigned char* p) {
    unsigned u = uint4(p);
    return u == 0xffffffffu ? -1 : int(u);
}

uint64_t uint8(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v = (v << 8) | p[i];
    return v;
}

unsigned uint_n(const unsigned char* p, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; i++) v = (v << 8) | p[i];
    return v;
}

// The top bit is only a sign, not two's complement: octets 80 05 give -5.
int int2(const unsigned char* p) {
    int v = int(((p[0] & 0x7f) << 8) | p[1]);
    return (p[0] & 0x80) ? -v : v;
}

int int4(const unsigned char* p) {
    int v = int(((unsigned(p[0]) & 0x7f) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) |
                p[3]);
    return (p[0] & 0x80) ? -v : v;
}

int int_n(const unsigned char* p, int n) {
    if (n <= 0) return 0;
    bool negative = p[0] & 0x80;
    unsigned v = p[0] & 0x7f;
    for (int i = 1; i < n; i++) v = (v << 8) | p[i];
    return negative ? -int(v) : int(v);
}

int int1(const unsigned char* p) { return (p[0] & 0x80) ? -int(p[0] & 0x7f) : int(p[0]); }

float ieee2flt(const unsigned char* p) {
    if ((p[0] & 0x7f) == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) return 0.0f;
    // The exponent straddles two octets. 3F 80 00 00 gives exponent 127 and, with the implicit
    // leading bit, mantissa 2^23; the 150 below is the bias 127 plus 23 fraction bits, so the
    // result is 2^23 * 2^-23 = 1.
    int exponent = ((p[0] & 0x7f) << 1) | (p[1] >> 7);
    long mantissa = (long(p[1] & 0x7f) << 16) | (long(p[2]) << 8) | p[3];
    mantissa |= 0x800000L;
    double value = double(mantissa) * Int_Power(exponent - 150, 2.0);
    return float((p[0] & 0x80) ? -value : value);
}

float ieee2flt_nan(const unsigned char* p) {
    int exponent = ((p[0] & 0x7f) << 1) | (p[1] >> 7);
    if (exponent == 255) return UNDEFINED;
    return ieee2flt(p);
}

// Square-and-multiply: n = 5 (binary 101) multiplies in x and x^4. A negative n inverts x first.
double Int_Power(int n, double x) {
    double result = 1.0;
    long m = n;
    if (m < 0) {
        m = -m;
        x = 1.0 / x;
    }
    while (m) {
        if (m & 1) result *= x;
        x *= x;
        m >>= 1;
    }
    return result;
}

// A positive factor moves the decimal point left: factor 2 with value 150 gives 1.5, factor -2
// with value 3 gives 300.
float scaled2flt(int scale_factor, int scaled_value) {
    if (scale_factor == 0) return float(scaled_value);
    if (scale_factor < 0) return float(scaled_value * Int_Power(-scale_factor, 10.0));
    return float(scaled_value / Int_Power(scale_factor, 10.0));
}

}  // namespace grib2
