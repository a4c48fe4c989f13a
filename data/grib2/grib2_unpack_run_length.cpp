// Run-length packing of level values (template 5.200).
#include <vector>

#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

// Each run is one level number (0 to mv) followed by zero or more length digits (above mv).
// Section 5 supplies the width, mv and the list of level values.
int unpk_run_length(unsigned char** sec, float* values, int n) {
    if (!section_has(sec, 5, 0, 17)) {
        fatal_error("%s", "run length packing: section 5 too short");
        return 1;
    }
    const unsigned char* s = sec[5];
    const int width = s[11];
    const int mv = int(uint2(s + 12));
    const int mvl = int(uint2(s + 14));
    const double scale = Int_Power(-int1(s + 16), 10.0);
    // The list of mvl two-octet values follows the 17 fixed octets; its size is known only now, so
    // the section is checked a second time.
    if (!section_has(sec, 5, 17, unsigned(2 * mvl))) {
        fatal_error("%s", "run length packing: section 5 too short");
        return 1;
    }
    std::vector<float> levels(static_cast<size_t>(mvl));
    for (int i = 0; i < mvl; i++) levels[size_t(i)] = float(int2(s + 17 + 2 * i) * scale);

    if (width <= 0 || width > 25) {
        fatal_error_i("rd_bitstream: n_bits is %d", width);
        return 1;
    }
    // Count of item values above mv, which is the base of the run-length digits: width 4 and mv 3
    // give 15 - 3 = 12.
    const long lngu = (1L << width) - 1 - mv;
    if (lngu <= 0) {
        fatal_error("%s", "test rlp range error");
        return 1;
    }
    FieldBitmap bitmap;
    int indicator = section_has(sec, 6, 5, 1) ? sec[6][5] : -1;
    if (indicator != 0 && indicator != 254 && indicator != 255) {
        fatal_error("%s", "unpk_running_length: unsupported bitmap");
        return 1;
    }
    if (!read_bitmap(sec, unsigned(n), &bitmap)) return 1;

    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    const uint64_t items = octets * 8 / unsigned(width);
    BitReader reader(data, octets);
    uint64_t written = 0;  // points of the grid passed (present or absent)
    uint64_t ncheck = 0;   // values written
    uint64_t i = 0;
    // From here on item holds the item numbered i, already read, whenever i < items.
    uint32_t item = items ? reader.read(width) : 0;
    while (i < items) {
        // Spare bits at the end of the section may form zero items once the grid is complete.
        if (ncheck == uint64_t(n) && item == 0) {
            bool padding = true;
            // This look-ahead uses up the reader. If it meets a non-zero item the grid is already
            // full, so the run that follows ends in an error anyway.
            for (uint64_t rest = i + 1; rest < items && padding; rest++)
                padding = reader.read(width) == 0;
            if (padding) break;
        }
        // The digit loop below stops only at an item up to mv or at the end, so this can fail only
        // for the section's first item.
        if (item > uint32_t(mv)) {
            fatal_error_i("test rlp val=%d", int(i));
            return 1;
        }
        const uint32_t level = item;
        // Level number 0 selects the first listed value as level 1 does.
        const uint32_t index = level == 0 ? 0 : level - 1;
        if (index >= uint32_t(mvl)) {
            fatal_error_i("run length packing: level number %d beyond the listed values",
                          int(level));
            return 1;
        }
        // Length is 1 plus the digits, lowest first, in base lngu. With mv 3 and lngu 12, items 2,
        // 6, 5 give digits 2 and 1, so run = 1 + 2 + 12 = 15 points of levels[1].
        uint64_t run = 1, power = 1;
        i++;
        while (i < items) {
            item = reader.read(width);
            if (item <= uint32_t(mv)) break;
            uint64_t digit = item - uint32_t(mv) - 1;
            // Past n every further digit can only overflow the grid: saturate.
            if (power > uint64_t(n)) {
                if (digit) run = uint64_t(n) + 1;
            } else {
                run += digit * power;
                power *= uint64_t(lngu);
            }
            i++;
        }
        ncheck += run;
        // Tested before the run is written, so a damaged length can't drive the loop below past
        // the grid.
        if (ncheck > uint64_t(n)) {
            fatal_error_i("unpk_run_length: ncheck > npts (%u),", n);
            return 1;
        }
        for (uint64_t r = 0; r < run; r++) {
            if (bitmap.bits) {
                // Absent points ahead of the next present one are filled first, so a run counts
                // present points only.
                while (written < uint64_t(n) && !bit_set(bitmap.bits, written))
                    values[written++] = UNDEFINED;
            }
            if (written >= uint64_t(n)) {
                fatal_error("%s", "unpk_run_length: bitmap problem");
                return 1;
            }
            values[written++] = levels[index];
        }
    }
    // Absent points after the last run have no value to trigger their filling, so they are filled
    // here before the completeness test.
    if (bitmap.bits)
        while (written < uint64_t(n) && !bit_set(bitmap.bits, written))
            values[written++] = UNDEFINED;
    if (written != uint64_t(n)) {
        fatal_error("%s", "unpk_run_length: bitmap problem");
        return 1;
    }
    return 0;
}

}  // namespace grib2
