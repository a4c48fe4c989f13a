#include "data/grib1Values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "data/micaps_data4.h"

namespace {

// Packed integers of a fixed width, most significant bit first.
struct Whole8 {
    const unsigned char* p;
    uint32_t operator()(size_t i) const { return p[i]; }
};
struct Whole16 {
    const unsigned char* p;
    uint32_t operator()(size_t i) const { return uint32_t(p[2 * i]) << 8 | p[2 * i + 1]; }
};
struct Whole24 {
    const unsigned char* p;
    uint32_t operator()(size_t i) const {
        const unsigned char* q = p + 3 * i;
        return uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
    }
};
struct Whole32 {
    const unsigned char* p;
    uint32_t operator()(size_t i) const {
        const unsigned char* q = p + 4 * i;
        return uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
    }
};
// Any width: eight octets from the first that holds bits of value i (callers keep them
// inside the section).
struct AnyWidth {
    const unsigned char* p;
    int bits;
    uint32_t operator()(size_t i) const {
        const uint64_t first = uint64_t(i) * uint64_t(bits);
        uint64_t word;
        memcpy(&word, p + (first >> 3), 8);
        return uint32_t((__builtin_bswap64(word) << (first & 7)) >> (64 - bits));
    }
};
// Any width, octet by octet, for the values near the end of the section.
struct AnyWidthSafe {
    const unsigned char* p;
    int bits;
    uint32_t operator()(size_t i) const {
        const uint64_t first = uint64_t(i) * uint64_t(bits);
        uint64_t v = 0;
        for (uint64_t b = first; b < first + uint64_t(bits); ++b)
            v = v << 1 | ((p[b >> 3] >> (7 - (b & 7))) & 1);
        return uint32_t(v);
    }
};

struct Range {
    double lo, hi;
};

// Converts packed integers into grid values; the range grows by the valid ones.
void convert_scalar(const uint32_t* packed, size_t n, double ref, double scale,
                    const Grib1Conversion& c, double* out, Range& r) {
    for (size_t i = 0; i < n; ++i) {
        double x;
        if (!grib1_grid_value(float(ref + scale * double(packed[i])), c, x)) {
            out[i] = micaps_data4::undef;
            continue;
        }
        out[i] = x;
        r.lo = std::min(r.lo, x);
        r.hi = std::max(r.hi, x);
    }
}

// Where the packed integers come from: whole octets of 8 or 16 bits, or 32-bit integers
// already taken from the bit stream.
enum class Source { octet, pair, integer };

#ifdef __x86_64__
// Four packed integers (below 2^31) at index i.
template <Source S>
__attribute__((target("avx2"))) inline __m128i load_four(const unsigned char* p, size_t i) {
    if (S == Source::integer) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i));
    if (S == Source::pair) {
        const __m128i swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * i));
        return _mm_cvtepu16_epi32(_mm_shuffle_epi8(pairs, swap));
    }
    int32_t octets;
    memcpy(&octets, p + i, 4);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(octets));
}

// The conversion four values at a time. A value is valid when |x| < 9.999e16, which also
// keeps it away from 9.999e20 as grib1_grid_value asks. No fused multiply-add: the products
// round as in convert_scalar. Returns the values done (a multiple of four).
template <Source S>
__attribute__((target("avx2"))) size_t convert_avx2(const unsigned char* p, size_t n, double ref,
                                                    double scale, const Grib1Conversion& c,
                                                    double* out, Range& r) {
    const __m256d vref = _mm256_set1_pd(ref), vscale = _mm256_set1_pd(scale);
    const __m256d multiply = _mm256_set1_pd(c.multiply), subtract = _mm256_set1_pd(c.subtract);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d limit = _mm256_set1_pd(9.999e16), undef = _mm256_set1_pd(micaps_data4::undef);
    const __m256d highest = _mm256_set1_pd(1.7976931348623157e308);
    const __m256d lowest = _mm256_set1_pd(-1.7976931348623157e308);
    __m256d lo = _mm256_set1_pd(r.lo), hi = _mm256_set1_pd(r.hi);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d packed = _mm256_cvtepi32_pd(load_four<S>(p, i));
        const __m256d unpacked = _mm256_add_pd(vref, _mm256_mul_pd(vscale, packed));
        const __m256d rounded = _mm256_cvtps_pd(_mm256_cvtpd_ps(unpacked));
        const __m256d x = _mm256_sub_pd(_mm256_mul_pd(rounded, multiply), subtract);
        const __m256d valid = _mm256_cmp_pd(_mm256_and_pd(x, magnitude), limit, _CMP_LT_OQ);
        _mm256_storeu_pd(out + i, _mm256_blendv_pd(undef, x, valid));
        lo = _mm256_min_pd(_mm256_blendv_pd(highest, x, valid), lo);
        hi = _mm256_max_pd(_mm256_blendv_pd(lowest, x, valid), hi);
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, lo);
    for (double l : lanes) r.lo = std::min(r.lo, l);
    _mm256_storeu_pd(lanes, hi);
    for (double h : lanes) r.hi = std::max(r.hi, h);
    return i;
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// Converts integers of fewer than 32 bits; the range grows by the valid ones.
void convert(const uint32_t* packed, size_t n, double ref, double scale, const Grib1Conversion& c,
             double* out, Range& r) {
    size_t done = 0;
#ifdef __x86_64__
    if (has_avx2())
        done = convert_avx2<Source::integer>(reinterpret_cast<const unsigned char*>(packed), n, ref,
                                             scale, c, out, r);
#endif
    convert_scalar(packed + done, n - done, ref, scale, c, out + done, r);
}

// Values from..to: their integers a block at a time, then their conversion.
template <typename Fetch>
void unpack_values(Fetch fetch, size_t from, size_t to, int bits, double ref, double scale,
                   const Grib1Conversion& c, double* out, Range& r) {
    uint32_t packed[1024];
    for (size_t first = from; first < to; first += 1024) {
        const size_t n = std::min<size_t>(1024, to - first);
        for (size_t k = 0; k < n; ++k) packed[k] = fetch(first + k);
        if (bits < 32) convert(packed, n, ref, scale, c, out + first, r);
        else convert_scalar(packed, n, ref, scale, c, out + first, r);
    }
}

// Whole octets of 8 or 16 bits straight from the section where the processor allows; the
// values left go through unpack_values.
size_t unpack_octets(Source source, const unsigned char* p, size_t n, double ref, double scale,
                     const Grib1Conversion& c, double* out, Range& r) {
#ifdef __x86_64__
    if (!has_avx2()) return 0;
    return source == Source::pair ? convert_avx2<Source::pair>(p, n, ref, scale, c, out, r)
                                  : convert_avx2<Source::octet>(p, n, ref, scale, c, out, r);
#else
    return 0;
#endif
}

}  // namespace

Grib1Conversion grib1_conversion(int id, bool kelvin_sst) {
    Grib1Conversion c;
    if (id == 0) c.multiply = 0.01;
    else if (id == 1) c.multiply = 0.1;
    else if (id == 2 || id == 4 || (kelvin_sst && id == 45)) c.subtract = 273.15;
    return c;
}

bool grib1_unpack_simple(const unsigned char* bds, long bds_length, int bits, long n, double ref,
                         double scale, const Grib1Conversion& c, double* out, double& lo,
                         double& hi) {
    const long start = 11;
    if (!bds || n <= 0 || bits < 1 || bits > 32 || (bds[3] & 0xC0) || bds_length < start)
        return false;
    const uint64_t payload = uint64_t(bds_length - start) * 8 - uint64_t(bds[3] & 0x0f);
    if (bds_length - start > (1L << 40) || payload / uint64_t(bits) < uint64_t(n)) return false;
    const unsigned char* p = bds + start;
    const size_t count = size_t(n);
    Range r = {1.7976931348623157e308, -1.7976931348623157e308};
    switch (bits) {
        case 8: {
            const size_t done = unpack_octets(Source::octet, p, count, ref, scale, c, out, r);
            unpack_values(Whole8{p}, done, count, bits, ref, scale, c, out, r);
            break;
        }
        case 16: {
            const size_t done = unpack_octets(Source::pair, p, count, ref, scale, c, out, r);
            unpack_values(Whole16{p}, done, count, bits, ref, scale, c, out, r);
            break;
        }
        case 24: unpack_values(Whole24{p}, 0, count, bits, ref, scale, c, out, r); break;
        case 32: unpack_values(Whole32{p}, 0, count, bits, ref, scale, c, out, r); break;
        default: {
            // Values whose eight octets lie inside the section, then the rest one bit at a time.
            const uint64_t octets = uint64_t(bds_length - start);
            const uint64_t fast = octets >= 8 ? ((octets - 8) * 8) / uint64_t(bits) : 0;
            const size_t split = size_t(std::min<uint64_t>(fast, count));
            unpack_values(AnyWidth{p, bits}, 0, split, bits, ref, scale, c, out, r);
            unpack_values(AnyWidthSafe{p, bits}, split, count, bits, ref, scale, c, out, r);
        }
    }
    lo = r.lo;
    hi = r.hi;
    return true;
}
