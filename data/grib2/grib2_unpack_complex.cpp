// Complex packing (templates 5.2 and 5.3, with spatial differencing).
#include <cstdlib>
#include <vector>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

namespace {

// Marks missing points in the integer array; it lies far outside the range of a group reference
// plus a packed value of at most 25 bits.
const int64_t MISSING = INT64_MIN;

struct Groups {
    std::vector<uint32_t> ref, width, length;
};

}  // namespace

// Rebuilds each integer as its group's reference plus a packed offset, undoes the spatial
// differencing if there is any, then scales the result onto the grid. Section 7 is read strictly
// in order: differencing seeds, group references, widths, lengths, then the values.
int unpk_complex(unsigned char** sec, float* values, unsigned n) {
    int packing = code_table_5_0(sec);
    // The last octet used is s[46], or s[48] with differencing, hence lengths of 47 and 49.
    unsigned needed = packing == 3 ? 49 : 47;
    if (!section_has(sec, 5, 0, needed)) {
        fatal_error("%s", "complex packing: section 5 too short");
        return 1;
    }
    const unsigned char* s = sec[5];
    SimpleParams params;
    read_simple_params(sec, &params);
    const int ref_width = s[19];
    const int split = s[21];
    const uint32_t ngroups = uint4(s + 31);
    const int width_ref = s[35];
    const int width_bits = s[36];
    const uint32_t length_ref = uint4(s + 37);
    const int length_inc = s[41];
    const uint32_t last_length = uint4(s + 42);
    const int length_bits = s[46];
    int order = 0, extra = 0;
    if (packing == 3) {
        order = s[47];
        extra = s[48];
        // Order 0 is no differencing at all (what repacking with ecCodes may write); ecCodes
        // reads such fields as plain complex packing, and so does this decoder.
        if (order > 2 || (order == 0 && extra != 0)) {
            fatal_error_i("complex packing with spatial differencing of order %d is not supported",
                          order);
            return 1;
        }
    }
    const uint32_t m = uint4(s + 5);

    FieldBitmap bitmap;
    if (!read_bitmap(sec, n, &bitmap)) return 1;
    // A field without groups is constant, so it is finished before the split method and point
    // count are checked.
    if (ngroups == 0) {
        spread_constant(values, n, bitmap, float(params.ref * params.ten_minus_d));
        return 0;
    }
    if (split != 1) {
        fatal_error_i("internal decode does not support code table 5.4=%d", split);
        return 1;
    }
    // The final loop takes one entry of v for each present point, so the two counts must agree or
    // it would run past the array.
    if (m != bitmap.present) {
        fatal_error("%s", "bad complex packing: n points");
        return 1;
    }
    // Limits what BitReader is asked for and how many groups are allocated. Lengths may use 32
    // bits, the widest read it supports.
    if (ref_width > 25 || width_bits > 25 || length_bits > 32 || extra > 4 || ngroups > m) {
        fatal_error("%s", "com unpack error");
        return 1;
    }
    float sub1 = 0, sub2 = 0;
    // Only the number of substitute values matters below, since points marked with either become
    // UNDEFINED.
    int substitutes = sub_missing_values(sec, &sub1, &sub2);

    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    int64_t first = 0, second = 0, minimum = 0;
    // Order 1 stores one seed and the minimum, order 2 two seeds and the minimum: with extra = 2
    // that is 4 or 6 octets. When extra is 0 nothing is stored and all three stay zero.
    uint64_t header = uint64_t(extra) * (order == 2 ? 3 : 2);
    if (extra > 0) {
        if (octets < header) {
            fatal_error("%s", "complex unpacking size mismatch");
            return 1;
        }
        first = uint_n(data, extra);
        if (order == 2) second = uint_n(data + extra, extra);
        // The minimum is signed because differences can be negative; it was subtracted from them
        // so that the packed ones are not.
        minimum = int_n(data + extra * (order == 2 ? 2 : 1), extra);
    } else {
        header = 0;
    }
    BitReader reader(data + header, octets - header);
    // Group descriptors must fit before any array of their count is made.
    uint64_t descriptor_bits = uint64_t(ngroups) * unsigned(ref_width + width_bits + length_bits);
    if (descriptor_bits > reader.remaining()) {
        fatal_error("%s", "complex unpacking size mismatch");
        return 1;
    }
    Groups g;
    g.ref.resize(ngroups);
    g.width.resize(ngroups);
    g.length.resize(ngroups);
    for (uint32_t i = 0; i < ngroups; i++) g.ref[i] = reader.read(ref_width);
    // Each descriptor array ends on an octet boundary, so the padding bits must be skipped before
    // the next one.
    reader.align();
    for (uint32_t i = 0; i < ngroups; i++) {
        g.width[i] = reader.read(width_bits) + unsigned(width_ref);
        if (g.width[i] > 25) {
            fatal_error_i("rd_var_len_bitstream: n_bits is %d", int(g.width[i]));
            return 1;
        }
    }
    reader.align();
    uint64_t total = 0, value_bits = 0;
    for (uint32_t i = 0; i < ngroups; i++) {
        uint64_t scaled = reader.read(length_bits);
        // With length_ref 10 and length_inc 2, a stored 3 means 16 points. The last group's stored
        // length is still read, to keep the reader in step, but last_length replaces it.
        uint64_t length =
            i + 1 < ngroups ? length_ref + uint64_t(length_inc) * scaled : last_length;
        if (length > m) length = uint64_t(m) + 1;  // caught by the sum check
        g.length[i] = uint32_t(length);
        total += length;
        value_bits += length * g.width[i];
    }
    reader.align();
    if (reader.overrun || total != m) {
        fatal_error("%s", "bad complex packing: n points");
        return 1;
    }
    // With this check passed, the value loop cannot overrun the data, so it does not test the
    // reader again.
    if ((value_bits + 7) / 8 > reader.remaining() / 8) {
        fatal_error("%s", "complex unpacking size mismatch");
        return 1;
    }

    std::vector<int64_t> v(m);
    uint64_t k = 0;
    for (uint32_t i = 0; i < ngroups; i++) {
        const int w = int(g.width[i]);
        const int64_t r = g.ref[i];
        const uint32_t len = g.length[i];
        // Without missing-value management an all-ones pattern is an ordinary number.
        if (substitutes == 0) {
            for (uint32_t j = 0; j < len; j++) v[k++] = int64_t(reader.read(w)) + r;
            continue;
        }
        const int64_t group_missing1 = (int64_t(1) << ref_width) - 1;
        const int64_t group_missing2 = (int64_t(1) << ref_width) - 2;
        // A group of width 0 has no bits per point, so the mark is in its reference: for 8-bit
        // references 255 is the primary missing value and 254 the secondary.
        if (w == 0) {
            bool missing = r == group_missing1 || (substitutes == 2 && r == group_missing2);
            for (uint32_t j = 0; j < len; j++) v[k++] = missing ? MISSING : r;
            continue;
        }
        // The reserved patterns are compared before r is added. For w = 3, 7 is primary missing,
        // and 6 is secondary only when two substitutes are in use.
        const int64_t missing1 = (int64_t(1) << w) - 1;
        const int64_t missing2 = (int64_t(1) << w) - 2;
        for (uint32_t j = 0; j < len; j++) {
            int64_t x = reader.read(w);
            v[k++] = (x == missing1 || (substitutes == 2 && x == missing2)) ? MISSING : x + r;
        }
    }

    if (packing == 3 && order != 0) {
        int64_t prev = 0, prev2 = 0;
        uint64_t seen = 0;
        for (uint64_t i = 0; i < m; i++) {
            // Missing points take no part in the differencing: prev and prev2 reach back across
            // them, and seen, not i, decides which points take the seeds.
            if (v[i] == MISSING) continue;
            if (order == 1) {
                // With prev 100, minimum -3 and a stored 5, the value is 102.
                v[i] = seen == 0 ? first
                                 : int64_t(uint64_t(prev) + uint64_t(minimum) + uint64_t(v[i]));
            } else {
                // The seeds replace whatever was packed in the first two places. After that, prev2
                // 10, prev 12, minimum -1 and a stored 2 give 2 - 1 + 24 - 10 = 15.
                if (seen == 0) v[i] = first;
                else if (seen == 1) v[i] = second;
                else  // unsigned arithmetic: a hostile stream may wrap, never trap
                    v[i] = int64_t(uint64_t(v[i]) + uint64_t(minimum) + 2 * uint64_t(prev) -
                                   uint64_t(prev2));
            }
            prev2 = prev;
            prev = v[i];
            seen++;
        }
    }

    // Both factors include the decimal scale, so each point needs one multiplication and one
    // addition in double before it is rounded to float.
    const double a1 = params.two_e * params.ten_minus_d;
    const double a0 = params.ref * params.ten_minus_d;
    k = 0;
    for (unsigned i = 0; i < n; i++) {
        // An absent point has no entry in v, so k must not advance here.
        if (bitmap.bits && !bit_set(bitmap.bits, i)) {
            values[i] = UNDEFINED;
            continue;
        }
        int64_t x = v[k++];
        values[i] = x == MISSING ? UNDEFINED : float(double(x) * a1 + a0);
    }
    return 0;
}

}  // namespace grib2
