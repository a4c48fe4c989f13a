/*
 * Chooses the decoder for a field's packing and holds the steps the decoders share. unpk_grib
 * checks the sections and the bitmap indicator, then dispatches on the packing type. The helpers
 * read the scaling parameters, locate the bitmap, fill constant fields and spread packed values
 * over the grid, while BitReader extracts the bit fields. Failures are reported where they are
 * found and passed up as a non-zero or false result.
 */
#include "data/grib2/grib2_unpack.h"

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

// The parameters serve the formula (ref + x * two_e) * ten_minus_d. With ref 2700, binary scale 1
// and decimal scale 1, a packed x of 15 gives (2700 + 30) / 10 = 273.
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
    // The bits of a partial last octet are tested singly so that padding is not counted: for n =
    // 12, one octet is counted whole and then bits 8 to 11.
    for (unsigned i = whole * 8; i < n; i++)
        if (bit_set(bitmap, i)) present++;
    return n - present;
}

// Leaves bits null and present equal to n when there is no bitmap. For indicator 254 as for 0 the
// bits are taken from sec[6], so that section must carry them.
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

// The packed values must start at first, with first at least the number of absent points, or
// unread values would be overwritten. With n = 4, bits 1010 and first = 2, the array (-, -, a, b)
// becomes a, UNDEFINED, b, UNDEFINED.
void expand_bitmap_in_place(float* values, uint64_t n, const unsigned char* bits, uint64_t first) {
    // The next value is never behind the point it goes to, so one forward pass is enough.
    uint64_t next = first;
    uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const unsigned char octet = bits[i >> 3];
        if (octet == 0xff) {
            for (int k = 0; k < 8; k++) values[i + k] = values[next + k];
            next += 8;
        } else if (octet == 0) {
            for (int k = 0; k < 8; k++) values[i + k] = UNDEFINED;
        } else {
            for (int k = 0; k < 8; k++)
                values[i + k] = (octet & (0x80 >> k)) ? values[next++] : UNDEFINED;
        }
    }
    for (; i < n; i++) values[i] = bit_set(bits, i) ? values[next++] : UNDEFINED;
}

void spread_constant(float* values, uint64_t n, const FieldBitmap& bitmap, float value) {
    for (uint64_t i = 0; i < n; i++)
        values[i] = (!bitmap.bits || bit_set(bitmap.bits, i)) ? value : UNDEFINED;
}

// Returns 1 on failure, 0 when the field is constant and values is already filled, and -1 when the
// caller still has to unpack params->width bits per present point.
int start_simple_field(const char* packing, unsigned char** sec, float* values, uint64_t n,
                       SimpleParams* params, FieldBitmap* bitmap) {
    if (!read_simple_params(sec, params)) {
        fatal_error("%s packing: section 5 too short", packing);
        return 1;
    }
    if (!read_bitmap(sec, n, bitmap)) return 1;
    // Zero width means that no packed integers are stored: every present point equals the scaled
    // reference value.
    if (params->width == 0) {
        spread_constant(values, n, *bitmap, float(params->ref * params->ten_minus_d));
        return 0;
    }
    return -1;
}

const unsigned char* data_octets(unsigned char** sec, uint64_t* count) {
    // The first five octets of the section are its length and number, not packed data.
    unsigned length = section_length(sec, 7);
    *count = length >= 5 ? length - 5 : 0;
    return sec[7] ? sec[7] + 5 : nullptr;
}

uint32_t BitReader::read(int width) {
    if (width == 0) return 0;
    // Past the end the result is 0 and overrun stays set. The position still advances, so a caller
    // can read a whole array and test the flag once.
    if (pos + uint64_t(width) > size_bits) {
        overrun = true;
        pos += uint64_t(width);
        return 0;
    }
    uint64_t acc = 0;
    uint64_t byte = pos >> 3;
    int shift = int(pos & 7);
    // At pos 13 with width 10, shift is 5 and need is 15: two octets are gathered, one trailing
    // bit is shifted out and the mask removes the five leading bits. The worst case, 39 bits, fits
    // the 64-bit accumulator.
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
    // The size is computed from n and width, not from the real buffer, so p must hold that many
    // octets: five 7-bit values need 5.
    BitReader reader(p, (uint64_t(n) * unsigned(width) + 7) / 8);
    for (int i = 0; i < n; i++) out[i] = int(reader.read(width));
    return 0;
}

int rd_var_len_bitstream(const unsigned char* p, int* values, int n) {
    uint64_t bits = 0;
    // All widths are checked and summed before any is replaced by its value, so a failure leaves
    // the array as it was.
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

int unpk_grib(unsigned char** sec, float* values) {
    if (!sec[3] || !sec[5] || !sec[6] || !sec[7]) {
        fatal_error("%s", "unpk_grib: field without sections 3, 5, 6 and 7");
        return 1;
    }
    // This count comes from the message and is what the decoders fill, so values must have been
    // sized from the same section 3.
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
