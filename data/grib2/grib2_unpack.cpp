#include "data/grib2/grib2_unpack.h"

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

bool read_simple_params(unsigned char** sec, SimpleParams* params) {
    if (!section_has(sec, 5, 11, 9)) return false;
    const unsigned char* s = sec[5];
    params->ref = ieee2flt(s + 11);
    params->two_e = Int_Power(int2(s + 15), 2.0);
    params->ten_minus_d = Int_Power(-int2(s + 17), 10.0);
    params->width = s[19];
    return true;
}

unsigned count_missing_points(const unsigned char* bitmap, unsigned n) {
    unsigned present = 0;
    unsigned whole = n / 8;
    for (unsigned i = 0; i < whole; i++) present += unsigned(__builtin_popcount(bitmap[i]));
    for (unsigned i = whole * 8; i < n; i++)
        if (bit_set(bitmap, i)) present++;
    return n - present;
}

bool read_bitmap(unsigned char** sec, uint64_t n, FieldBitmap* bitmap) {
    bitmap->indicator = code_table_6_0(sec);
    bitmap->bits = nullptr;
    bitmap->present = n;
    if (bitmap->indicator == 255) return true;
    if (bitmap->indicator != 0 && bitmap->indicator != 254) {
        fatal_error_i("unknown bitmap: %d", bitmap->indicator);
        return false;
    }
    if (!section_has(sec, 6, 6, unsigned((n + 7) / 8))) {
        fatal_error("%s", "bitmap shorter than the grid");
        return false;
    }
    bitmap->bits = sec[6] + 6;
    bitmap->present = n - count_missing_points(bitmap->bits, unsigned(n));
    return true;
}

void spread_constant(float* values, uint64_t n, const FieldBitmap& bitmap, float value) {
    for (uint64_t i = 0; i < n; i++)
        values[i] = (!bitmap.bits || bit_set(bitmap.bits, i)) ? value : UNDEFINED;
}

int start_simple_field(const char* packing, unsigned char** sec, float* values, uint64_t n,
                       SimpleParams* params, FieldBitmap* bitmap) {
    if (!read_simple_params(sec, params)) {
        fatal_error("%s packing: section 5 too short", packing);
        return 1;
    }
    if (!read_bitmap(sec, n, bitmap)) return 1;
    if (params->width == 0) {
        spread_constant(values, n, *bitmap, float(params->ref * params->ten_minus_d));
        return 0;
    }
    return -1;
}

const unsigned char* data_octets(unsigned char** sec, uint64_t* count) {
    unsigned length = section_length(sec, 7);
    *count = length >= 5 ? length - 5 : 0;
    return sec[7] ? sec[7] + 5 : nullptr;
}

uint32_t BitReader::read(int width) {
    if (width == 0) return 0;
    if (pos + uint64_t(width) > size_bits) {
        overrun = true;
        pos += uint64_t(width);
        return 0;
    }
    uint64_t acc = 0;
    uint64_t byte = pos >> 3;
    int shift = int(pos & 7);
    int need = shift + width;  // bits to gather from byte on
    int octets = (need + 7) >> 3;
    for (int i = 0; i < octets; i++) acc = (acc << 8) | data[byte + uint64_t(i)];
    acc >>= (octets * 8 - need);
    pos += uint64_t(width);
    return uint32_t(acc & ((width == 32) ? 0xffffffffull : ((1ull << width) - 1)));
}

int rd_bitstream(const unsigned char* p, int* out, int width, int n) {
    if (width < 0 || width > 25) {
        fatal_error_i("rd_bitstream: n_bits is %d", width);
        return 1;
    }
    BitReader reader(p, (uint64_t(n) * unsigned(width) + 7) / 8);
    for (int i = 0; i < n; i++) out[i] = int(reader.read(width));
    return 0;
}

int rd_var_len_bitstream(const unsigned char* p, int* values, int n) {
    uint64_t bits = 0;
    for (int i = 0; i < n; i++) {
        if (values[i] < 0 || values[i] >= 26) {
            fatal_error_i("rd_var_len_bitstream: n_bits is %d", values[i]);
            return 1;
        }
        bits += unsigned(values[i]);
    }
    BitReader reader(p, (bits + 7) / 8);
    for (int i = 0; i < n; i++) values[i] = int(reader.read(values[i]));
    return 0;
}

namespace {

// Packed integers of up to 25 bits, read from a 64-bit window that takes four
// octets at a time while at least four remain, then octet by octet.
class PackedWords {
  public:
    PackedWords(const unsigned char* p, uint64_t octets, int width)
        : p_(p), end_(p + octets), width_(width), mask_((uint64_t(1) << width) - 1) {}
    uint32_t next() {
        if (held_ < width_) fill();
        held_ -= width_;
        return uint32_t((window_ >> held_) & mask_);
    }

  private:
    void fill() {
        if (end_ - p_ >= 4) {
            window_ = (window_ << 32) | (uint64_t(p_[0]) << 24) | (uint64_t(p_[1]) << 16) |
                      (uint64_t(p_[2]) << 8) | uint64_t(p_[3]);
            p_ += 4;
            held_ += 32;
            return;
        }
        while (held_ < width_) {  // past the end: zeros
            window_ = (window_ << 8) | (p_ < end_ ? *p_++ : 0);
            held_ += 8;
        }
    }
    const unsigned char* p_;
    const unsigned char* end_;
    const int width_;
    const uint64_t mask_;
    uint64_t window_ = 0;
    int held_ = 0;
};

// Integers of one, two or three whole octets, every point present.
void unpack_whole_octets(float* values, const unsigned char* p, int octets, int n, double a0,
                         double a1) {
    switch (octets) {
        case 1:
            for (int i = 0; i < n; i++) values[i] = float(p[i] * a1 + a0);
            return;
        case 2:
            for (int i = 0; i < n; i++)
                values[i] = float(((unsigned(p[2 * i]) << 8) | p[2 * i + 1]) * a1 + a0);
            return;
        default:
            for (int i = 0; i < n; i++, p += 3)
                values[i] =
                    float(((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]) * a1 + a0);
            return;
    }
}

}  // namespace

void unpk_0(float* values, const unsigned char* packed, const unsigned char* bitmap, int width,
            int n, double ref, double two_e, double ten_minus_d) {
    const double a0 = ref * ten_minus_d;
    const double a1 = two_e * ten_minus_d;
    if (width <= 25) {
        // The callers check that the present points' octets are there; none past them is read.
        const uint64_t present =
            bitmap ? uint64_t(n) - count_missing_points(bitmap, unsigned(n)) : uint64_t(n);
        PackedWords words(packed, (present * unsigned(width) + 7) / 8, width);
        if (!bitmap && width % 8 == 0) {
            unpack_whole_octets(values, packed, width / 8, n, a0, a1);
            return;
        }
        if (!bitmap) {
            for (int i = 0; i < n; i++) values[i] = float(words.next() * a1 + a0);
            return;
        }
        for (int i = 0; i < n; i++)
            values[i] = bit_set(bitmap, unsigned(i)) ? float(words.next() * a1 + a0) : UNDEFINED;
        return;
    }
    // Wide integers are gathered octet by octet in double precision.
    uint64_t bit = 0;
    for (int i = 0; i < n; i++) {
        if (bitmap && !bit_set(bitmap, unsigned(i))) {
            values[i] = UNDEFINED;
            continue;
        }
        double x = 0.0;
        for (int k = 0; k < width; k++, bit++)
            x = x * 2.0 + ((packed[bit >> 3] >> (7 - (bit & 7))) & 1);
        values[i] = float(x * a1 + a0);
    }
}

static int unpk_simple(unsigned char** sec, float* values, unsigned n) {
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

// One big-endian IEEE single: normal numbers are the octets swapped into a float;
// zeros, denormals, infinities and NaN take ieee2flt_nan's reading.
static inline float ieee32_value(const unsigned char* p) {
    uint32_t raw;
    __builtin_memcpy(&raw, p, sizeof raw);
    raw = __builtin_bswap32(raw);
    const uint32_t exponent = (raw >> 23) & 0xffu;
    if (exponent == 0 || exponent == 0xffu) return ieee2flt_nan(p);
    float f;
    static_assert(sizeof f == sizeof raw, "32-bit float expected");
    __builtin_memcpy(&f, &raw, sizeof f);
    return f;
}

static void unpack_ieee32(const unsigned char* p, const unsigned char* bitmap, float* values,
                          unsigned n) {
    if (!bitmap) {
        // Swap every value, then read the few that are not normal numbers again.
        for (unsigned i = 0; i < n; i++) {
            uint32_t raw;
            __builtin_memcpy(&raw, p + 4 * size_t(i), sizeof raw);
            raw = __builtin_bswap32(raw);
            __builtin_memcpy(&values[i], &raw, sizeof raw);
        }
        for (unsigned i = 0; i < n; i++) {
            uint32_t raw;
            __builtin_memcpy(&raw, &values[i], sizeof raw);
            const uint32_t exponent = (raw >> 23) & 0xffu;
            if (exponent == 0 || exponent == 0xffu) values[i] = ieee2flt_nan(p + 4 * size_t(i));
        }
        return;
    }
    for (unsigned i = 0; i < n; i++) {
        if (!bit_set(bitmap, i)) {
            values[i] = UNDEFINED;
            continue;
        }
        values[i] = ieee32_value(p);
        p += 4;
    }
}

static int unpk_ieee(unsigned char** sec, float* values, unsigned n) {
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
    if (size == 4) {
        unpack_ieee32(p, bitmap.bits, values, n);
        return 0;
    }
    for (unsigned i = 0; i < n; i++) {
        if (bitmap.bits && !bit_set(bitmap.bits, i)) {
            values[i] = UNDEFINED;
            continue;
        }
        uint64_t raw = uint8(p);
        double d;
        static_assert(sizeof d == sizeof raw, "64-bit double expected");
        __builtin_memcpy(&d, &raw, sizeof d);
        values[i] = (d != d || d > 3.4e38 || d < -3.4e38) ? UNDEFINED : float(d);
        p += size;
    }
    return 0;
}

int unpk_grib(unsigned char** sec, float* values) {
    if (!sec[3] || !sec[5] || !sec[6] || !sec[7]) {
        fatal_error("%s", "unpk_grib: field without sections 3, 5, 6 and 7");
        return 1;
    }
    unsigned n = GB2_Sec3_npts(sec);
    int indicator = code_table_6_0(sec);
    if (indicator != 0 && indicator != 254 && indicator != 255) {
        fatal_error("%s", "unknown bitmap");
        return 1;
    }
    int packing = code_table_5_0(sec);
    switch (packing) {
        case 0: return unpk_simple(sec, values, n);
        case 4: return unpk_ieee(sec, values, n);
        case 2:
        case 3: return unpk_complex(sec, values, n);
        case 40:
        case 40000: return unpk_jpeg2000(sec, values, n);
        case 41: return unpk_png(sec, values, n);
        case 200: return unpk_run_length(sec, values, int(n));
        default: fatal_error_i("packing type %d not supported", packing); return 1;
    }
}

}  // namespace grib2
