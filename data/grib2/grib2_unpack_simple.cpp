// Simple packing (template 5.0) and its core, shared with PNG: packed integers X scaled to
// (R + X 2^E) 10^-D.
#include <cstring>

#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

namespace {

// X a1 + a0 in double precision, stored as a float.
struct Scale {
    double a0, a1;
    float operator()(uint64_t x) const { return float(double(x) * a1 + a0); }
};

uint64_t big_endian64(const unsigned char* p) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
    return __builtin_bswap64(word);
}

// Integers of one, two, three or four whole octets.
void unpack_whole_octets(float* out, const unsigned char* p, int octets, uint64_t n, Scale s) {
    switch (octets) {
        case 1:
            for (uint64_t i = 0; i < n; i++) out[i] = s(p[i]);
            return;
        case 2:
            for (uint64_t i = 0; i < n; i++) out[i] = s((unsigned(p[2 * i]) << 8) | p[2 * i + 1]);
            return;
        case 3:
            for (uint64_t i = 0; i < n; i++, p += 3)
                out[i] = s((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
            return;
        default:
            for (uint64_t i = 0; i < n; i++) {
                uint32_t word;
                memcpy(&word, p + 4 * i, sizeof word);
                out[i] = s(__builtin_bswap32(word));
            }
            return;
    }
}

// The width-bit integer that starts at bit `bit`, gathered from the octets that hold it.
uint64_t gather_bits(const unsigned char* p, uint64_t bit, int width) {
    const unsigned shift = unsigned(bit & 7);
    const unsigned octets = (shift + unsigned(width) + 7) / 8;
    uint64_t acc = 0;
    for (unsigned k = 0; k < octets; k++) acc = (acc << 8) | p[(bit >> 3) + k];
    return (acc >> (octets * 8 - shift - unsigned(width))) & ((uint64_t(1) << width) - 1);
}

// Integers of 1 to 32 bits: each is cut from the 64-bit word at its first octet while eight
// octets remain, the last few gathered octet by octet.
void unpack_bit_words(float* out, const unsigned char* p, uint64_t octets, int width, uint64_t n,
                      Scale s) {
    const unsigned drop = 64 - unsigned(width);
    uint64_t i = 0;
    uint64_t bit = 0;
    for (; i < n && (bit >> 3) + 8 <= octets; i++, bit += unsigned(width))
        out[i] = s((big_endian64(p + (bit >> 3)) << (bit & 7)) >> drop);
    for (; i < n; i++, bit += unsigned(width)) out[i] = s(gather_bits(p, bit, width));
}

// Wider integers are gathered bit by bit in double precision, so that none is lost.
void unpack_wide(float* out, const unsigned char* p, int width, uint64_t n, Scale s) {
    uint64_t bit = 0;
    for (uint64_t i = 0; i < n; i++) {
        double x = 0.0;
        for (int k = 0; k < width; k++, bit++) x = x * 2.0 + ((p[bit >> 3] >> (7 - (bit & 7))) & 1);
        out[i] = float(x * s.a1 + s.a0);
    }
}

// n packed integers of width bits (1 to 64) in ceil(n width / 8) octets, scaled into out.
void unpack_dense(float* out, const unsigned char* p, int width, uint64_t n, Scale s) {
    if (width <= 0) {
        for (uint64_t i = 0; i < n; i++) out[i] = s(0);
    } else if (width > 32) unpack_wide(out, p, width, n, s);
    else if (width % 8 == 0) unpack_whole_octets(out, p, width / 8, n, s);
    else unpack_bit_words(out, p, (n * unsigned(width) + 7) / 8, width, n, s);
}

}  // namespace

void unpk_0(float* values, const unsigned char* packed, const unsigned char* bitmap, int width,
            int n, double ref, double two_e, double ten_minus_d) {
    const Scale scale = {ref * ten_minus_d, two_e * ten_minus_d};
    // The callers check that the present points' octets are there; none past them is read.
    const uint64_t present =
        bitmap ? uint64_t(n) - count_missing_points(bitmap, unsigned(n)) : uint64_t(n);
    const uint64_t first = uint64_t(n) - present;
    unpack_dense(values + first, packed, width, present, scale);
    if (bitmap) expand_bitmap_in_place(values, uint64_t(n), bitmap, first);
}

int unpk_simple(unsigned char** sec, float* values, unsigned n) {
    SimpleParams params;
    FieldBitmap bitmap;
    const int started = start_simple_field("simple", sec, values, n, &params, &bitmap);
    if (started >= 0) return started;
    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    // Packing may cover only as many points as the section really holds.
    if (bitmap.present * unsigned(params.width) > octets * 8) {
        fatal_error("%s", "simple packing: data section shorter than the packed values");
        return 1;
    }
    if (params.width > 64) {
        fatal_error_i("simple packing: bit width %d not supported", params.width);
        return 1;
    }
    unpk_0(values, data, bitmap.bits, params.width, int(n), params.ref, params.two_e,
           params.ten_minus_d);
    return 0;
}

}  // namespace grib2
