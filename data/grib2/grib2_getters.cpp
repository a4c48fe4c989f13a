/*
 * Reads single items out of the raw sections of a GRIB2 message, where sec[n] points to section n.
 * Most getters first find the template number of their section (4.0 for products, 3.1 for grids,
 * 5.0 for packing), since it decides whether an item exists and at which offset. Reads beyond
 * section 0 are guarded by section_has, and an item that is absent or out of reach usually comes
 * back as -1. Offsets count from zero, so they are one less than the octet numbers of the GRIB2
 * standard. Nothing is cached, so calls may come in any order.
 */
#include "data/grib2/grib2_getters.h"

#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_time.h"
#include "util/mReaderMessage.h"

namespace grib2 {

namespace {

// Gives 0 to 255, so -1 cannot be confused with a stored value. The stored 255, which often means
// missing, is passed on as it is.
int octet(unsigned char** sec, int n, unsigned offset) {
    return section_has(sec, n, offset, 1) ? sec[n][offset] : -1;
}

// An unsigned pair gives 0 to 65535, which again leaves -1 free to mean absent.
int octets2(unsigned char** sec, int n, unsigned offset) {
    return section_has(sec, n, offset, 2) ? int(uint2(sec[n] + offset)) : -1;
}

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// These give -1 when the section is too short, which matches none of the template lists below, so
// each getter then falls through to its own "absent" result.
int pdt(unsigned char** sec) { return code_table_4_0(sec); }
int gdt(unsigned char** sec) { return code_table_3_1(sec); }
int drt(unsigned char** sec) { return code_table_5_0(sec); }

// Template numbers from 32768 up are for local use, so they have this meaning only together with
// the centre that defined them.
bool ncep_e_grid(unsigned char** sec, int g) {
    return (g == 32768 || g == 32769) && GB2_Center(sec) == 7;
}

}  // namespace

int GB2_Center(unsigned char** sec) { return section_has(sec, 1, 5, 2) ? int2(sec[1] + 5) : -1; }
int GB2_MasterTable(unsigned char** sec) { return octet(sec, 1, 9); }
int GB2_LocalTable(unsigned char** sec) { return octet(sec, 1, 10); }
// Section 0 has a fixed length of 16 octets, so its presence is all that is tested.
int GB2_Discipline(unsigned char** sec) { return sec[0] ? sec[0][6] : -1; }
int GB2_ParmCat(unsigned char** sec) { return octet(sec, 4, 9); }
int GB2_ParmNum(unsigned char** sec) { return octet(sec, 4, 10); }
// The result is unsigned, so 0 and not -1 stands for an absent section.
unsigned GB2_Sec3_npts(unsigned char** sec) {
    return section_has(sec, 3, 6, 4) ? uint4(sec[3] + 6) : 0;
}

int code_table_1_2(unsigned char** sec) { return octet(sec, 1, 11); }
int code_table_1_3(unsigned char** sec) { return octet(sec, 1, 19); }
int code_table_3_1(unsigned char** sec) { return octets2(sec, 3, 12); }
int code_table_3_11(unsigned char** sec) { return octet(sec, 3, 11); }
int code_table_4_0(unsigned char** sec) { return octets2(sec, 4, 7); }

// Templates 40 to 43 hold a two-octet constituent code at offset 11, which pushes the later common
// items back by two: 11 becomes 13 here, and likewise 17 becomes 19, 18 becomes 20 and 22 becomes
// 24 in the functions below.
int code_table_4_3(unsigned char** sec) {
    int p = pdt(sec);
    if (in(p, 0, 15) || p == 20 || p == 30 || p == 31 || in(p, 1000, 1002) || p == 1100 ||
        p == 1101)
        return octet(sec, 4, 11);
    if (in(p, 40, 43)) return octet(sec, 4, 13);
    return -1;
}

int code_table_4_4(unsigned char** sec) {
    int p = pdt(sec);
    if (in(p, 0, 15) || in(p, 1000, 1002) || p == 1100 || p == 1101) return octet(sec, 4, 17);
    if (in(p, 40, 43)) return octet(sec, 4, 19);
    return -1;
}

int forecast_time_in_units(unsigned char** sec) {
    int p = pdt(sec);
    unsigned offset;
    if (in(p, 0, 15) || in(p, 1000, 1002) || p == 1100 || p == 1101) offset = 18;
    else if (in(p, 40, 43)) offset = 20;
    else return -1;
    return section_has(sec, 4, offset, 4) ? int4(sec[4] + offset) : -1;
}

// The ensemble items follow the common part of the template, which ends at offset 33, or at 35 in
// the chemical templates.
int code_table_4_6(unsigned char** sec) {
    int p = pdt(sec);
    if (p == 1 || p == 11) return octet(sec, 4, 34);
    if (p == 41 || p == 43) return octet(sec, 4, 36);
    return -1;
}

int perturbation_number(unsigned char** sec) {
    int p = pdt(sec);
    if (p == 1 || p == 11) return octet(sec, 4, 35);
    if (p == 41 || p == 43) return octet(sec, 4, 37);
    return -1;
}

int code_table_4_7(unsigned char** sec) {
    int p = pdt(sec);
    if (in(p, 2, 4) || p == 12) return octet(sec, 4, 34);
    return -1;
}

// Returns a pointer into the section, not a copy. All 11 octets from the type to the end of the
// upper limit are checked here, so f_prob can read them without further tests.
unsigned char* code_table_4_9_location(unsigned char** sec) {
    int p = pdt(sec);
    if ((p == 5 || p == 9) && section_has(sec, 4, 36, 11)) return sec[4] + 36;
    return nullptr;
}

// In templates 8 to 14 the process lies 12 octets after the start of the end time used in
// stat_proc_verf_time: seven for the time, one for the number of ranges and four for the count of
// missing values. Template 8 gives 34 + 12 = 46. The two lists must stay in step.
int code_table_4_10(unsigned char** sec) {
    switch (pdt(sec)) {
        case 8: return octet(sec, 4, 46);
        case 9: return octet(sec, 4, 59);
        case 10: return octet(sec, 4, 47);
        case 11: return octet(sec, 4, 49);
        case 12: return octet(sec, 4, 48);
        case 13: return octet(sec, 4, 80);
        case 14: return octet(sec, 4, 76);
        // Template 15 has no end time; its process comes directly after the surfaces, followed by
        // the spatial type of code_table_4_15.
        case 15: return octet(sec, 4, 34);
        case 42: return octet(sec, 4, 48);
        case 43: return octet(sec, 4, 51);
        case 1001: return octet(sec, 4, 26);
        case 1002: return octet(sec, 4, 24);
        case 1101: return octet(sec, 4, 38);
        default: return -1;
    }
}

int code_table_4_15(unsigned char** sec) { return pdt(sec) == 15 ? octet(sec, 4, 35) : -1; }

int code_table_4_230(unsigned char** sec) {
    return in(pdt(sec), 40, 43) ? octets2(sec, 4, 11) : -1;
}

int code_table_5_0(unsigned char** sec) { return octets2(sec, 5, 9); }

int code_table_5_1(unsigned char** sec) {
    int d = drt(sec);
    if (in(d, 0, 3) || d == 40 || d == 41) return octet(sec, 5, 20);
    return -1;
}

// Only the complex packings, templates 2 and 3, have group splitting and missing value management.
int code_table_5_4(unsigned char** sec) {
    int d = drt(sec);
    return (d == 2 || d == 3) ? octet(sec, 5, 21) : -1;
}

int code_table_5_5(unsigned char** sec) {
    int d = drt(sec);
    return (d == 2 || d == 3) ? octet(sec, 5, 22) : -1;
}

int code_table_5_6(unsigned char** sec) { return drt(sec) == 3 ? octet(sec, 5, 47) : -1; }

int code_table_6_0(unsigned char** sec) { return octet(sec, 6, 5); }

int flag_table_3_3(unsigned char** sec) {
    int g = gdt(sec);
    if (in(g, 0, 3) || in(g, 40, 43) || g == 204 || ncep_e_grid(sec, g)) return octet(sec, 3, 54);
    if (g == 10 || g == 20 || g == 30 || g == 31 || g == 90 || g == 110) return octet(sec, 3, 46);
    return -1;
}

// The scanning flags come after the grid's own parameters, so their offset changes with the
// template. A wrong offset would still give a plausible octet, with rows or columns read in the
// wrong direction.
int flag_table_3_4(unsigned char** sec) {
    int g = gdt(sec);
    if (in(g, 0, 3) || in(g, 40, 43) || g == 204 || ncep_e_grid(sec, g)) return octet(sec, 3, 71);
    switch (g) {
        case 10: return octet(sec, 3, 59);
        case 20:
        case 30:
        case 31: return octet(sec, 3, 64);
        case 90: return octet(sec, 3, 63);
        case 110: return octet(sec, 3, 56);
        case 120:
        case 190: return octet(sec, 3, 38);
        case 1000: return octet(sec, 3, 50);
        default: return -1;
    }
}

int flag_table_3_5(unsigned char** sec) {
    int g = gdt(sec);
    if (g == 20 || g == 30 || g == 31) return octet(sec, 3, 63);
    if (g == 110) return octet(sec, 3, 55);
    return -1;
}

// Always returns 0, so callers must look at undef1 and undef2. The defaults are set before any
// test, so each early return leaves both surfaces as type 255 with an undefined value.
int fixed_surfaces(unsigned char** sec, int* type1, float* value1, int* undef1, int* type2,
                   float* value2, int* undef2) {
    *type1 = *type2 = 255;
    *value1 = *value2 = UNDEFINED;
    *undef1 = *undef2 = 1;
    int p = pdt(sec);
    unsigned offset;
    if (in(p, 0, 15) || p == 1100 || p == 1101) offset = 22;
    else if (in(p, 40, 43)) offset = 24;
    else if (p == 20 || p == 30 || p == 31 || p == 254 || in(p, 1000, 1002)) return 0;
    else {
        // A message without a usable section 4 has p = -1 and also ends here.
        reader_message("levels: product definition template #%d not supported\n", p);
        return 0;
    }
    // Two runs of six octets: type, scale factor and four octets of value. With offset 22 the
    // second run starts at 28.
    if (!section_has(sec, 4, offset, 12)) return 0;
    const unsigned char* run = sec[4] + offset;
    int* types[2] = {type1, type2};
    float* values[2] = {value1, value2};
    int* undefs[2] = {undef1, undef2};
    for (int k = 0; k < 2; k++, run += 6) {
        if (run[0] == 255) continue;
        *types[k] = run[0];
        // A surface may have a type but no value, as the ground does. Its type is then kept while
        // undef stays 1.
        bool value_missing = run[2] == 255 && run[3] == 255 && run[4] == 255 && run[5] == 255;
        if (run[1] != 255 && !value_missing) {
            *values[k] = scaled2flt(int1(run + 1), int4(run + 2));
            *undefs[k] = 0;
        }
    }
    return 0;
}

// Returns how many substitutes are in use, and only that many outputs are written. On 0 neither
// output should be relied on, since the first may already be set when the second turns out to be
// cut off.
int sub_missing_values(unsigned char** sec, float* first, float* second) {
    int m = code_table_5_5(sec);
    if (m != 1 && m != 2) return 0;
    int t = code_table_5_1(sec);
    if (t != 0 && t != 1) return 0;
    unsigned offsets[2] = {23, 27};
    float* outputs[2] = {first, second};
    for (int k = 0; k < m; k++) {
        if (!section_has(sec, 5, offsets[k], 4)) return 0;
        const unsigned char* p = sec[5] + offsets[k];
        // All bits set means that no substitute was given. This is tested before decoding, because
        // the same bits would be a NaN as an IEEE number.
        if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) *outputs[k] = UNDEFINED;
        else *outputs[k] = t == 0 ? ieee2flt(p) : float(int4(p));
    }
    return m;
}

// Unlike the getters above, this reports success with 0 and failure with 1, and clears all six
// outputs on failure.
int stat_proc_verf_time(unsigned char** sec, int* year, int* month, int* day, int* hour,
                        int* minute, int* second) {
    unsigned offset;
    switch (pdt(sec)) {
        case 8: offset = 34; break;
        case 9: offset = 47; break;
        case 10: offset = 35; break;
        case 11: offset = 37; break;
        case 12: offset = 36; break;
        case 13: offset = 68; break;
        case 14: offset = 64; break;
        default: offset = 0;
    }
    // Offset 0 marks templates without an end time; it cannot be a real position, as the section's
    // own length is stored there.
    if (offset == 0 || !section_has(sec, 4, offset, 7)) {
        *year = *month = *day = *hour = *minute = *second = 0;
        return 1;
    }
    get_time(sec[4] + offset, year, month, day, hour, minute, second);
    return 0;
}

}  // namespace grib2
