// IEEE packing (template 5.4): a big-endian IEEE field is a byte swap of a memory block.
#include <cstring>

#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace grib2 {

namespace {

uint32_t float_bits(float f) {
    uint32_t raw;
    static_assert(sizeof f == sizeof raw, "32-bit float expected");
    memcpy(&raw, &f, sizeof raw);
    return raw;
}

// ieee2flt_nan's reading of a word that is not a normal number: +0 for either zero,
// UNDEFINED for infinities and NaN, the leading-one reading for exponent 0.
float irregular_value(uint32_t raw) {
    const unsigned char octets[4] = {
        static_cast<unsigned char>(raw >> 24), static_cast<unsigned char>(raw >> 16),
        static_cast<unsigned char>(raw >> 8), static_cast<unsigned char>(raw)};
    return ieee2flt_nan(octets);
}

bool irregular(uint32_t raw) {
    const uint32_t exponent = raw & 0x7f800000u;
    return exponent == 0 || exponent == 0x7f800000u;
}

// Swaps n big-endian words into out; true when any word is not a normal number.
bool swap_words(const unsigned char* p, float* out, size_t n) {
    size_t i = 0;
    bool any = false;
#ifdef __SSE2__
    const __m128i exponent_mask = _mm_set1_epi32(0x7f800000);
    const __m128i zero = _mm_setzero_si128();
    __m128i seen = zero;
    for (; i + 4 <= n; i += 4) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i));
        x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xb1), 0xb1);   // swap the halves
        x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));  // swap their octets
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
        const __m128i exponent = _mm_and_si128(x, exponent_mask);
        seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi32(exponent, zero),
                                               _mm_cmpeq_epi32(exponent, exponent_mask)));
    }
    any = _mm_movemask_epi8(seen) != 0;
#endif
    for (; i < n; i++) {
        uint32_t raw;
        memcpy(&raw, p + 4 * i, sizeof raw);
        raw = __builtin_bswap32(raw);
        memcpy(out + i, &raw, sizeof raw);
        any |= irregular(raw);
    }
    return any;
}

// n big-endian IEEE singles into out, as ieee2flt_nan reads them. Blocks small enough to
// stay in the cache are swapped, then read again only when one held an irregular word.
void swap_ieee32(const unsigned char* p, float* out, uint64_t n) {
    const uint64_t block = 2048;
    for (uint64_t start = 0; start < n; start += block) {
        const size_t count = size_t(n - start < block ? n - start : block);
        float* o = out + start;
        if (!swap_words(p + 4 * start, o, count)) continue;
        for (size_t i = 0; i < count; i++)
            if (irregular(float_bits(o[i]))) o[i] = irregular_value(float_bits(o[i]));
    }
}

float ieee64_value(const unsigned char* p) {
    uint64_t raw = uint8(p);
    double d;
    static_assert(sizeof d == sizeof raw, "64-bit double expected");
    memcpy(&d, &raw, sizeof d);
    return (d != d || d > 3.4e38 || d < -3.4e38) ? UNDEFINED : float(d);
}

}  // namespace

int unpk_ieee(unsigned char** sec, float* values, unsigned n) {
    int precision = section_has(sec, 5, 11, 1) ? sec[5][11] : -1;
    if (precision != 1 && precision != 2) {
        fatal_error_i("unpk ieee grib file precision %d not supported", precision);
        return 1;
    }
    FieldBitmap bitmap;
    if (!read_bitmap(sec, n, &bitmap)) return 1;
    unsigned size = precision == 1 ? 4 : 8;
    uint64_t octets;
    const unsigned char* p = data_octets(sec, &octets);
    if (bitmap.present * size > octets) {
        fatal_error("%s", "ieee packing: data section shorter than the values");
        return 1;
    }
    // The present values go to the end of the array, the bitmap spreads them.
    const uint64_t first = n - bitmap.present;
    if (size == 4) {
        swap_ieee32(p, values + first, bitmap.present);
    } else {
        for (uint64_t i = 0; i < bitmap.present; i++) values[first + i] = ieee64_value(p + 8 * i);
    }
    if (bitmap.bits) expand_bitmap_in_place(values, n, bitmap.bits, first);
    return 0;
}

}  // namespace grib2
