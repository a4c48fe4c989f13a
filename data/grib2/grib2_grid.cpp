/*
 * Reads the size, point count and flags of a field's grid from section 3 and turns them into a
 * text description. read_dims does the decoding for both get_nxny and f_grid, and it also copies
 * its results into the g_ variables. The text functions take sizes and flags from those variables,
 * so read_dims has to run for the same field first. get_nxny additionally collects the row or
 * column lengths of a quasi-regular grid and compares their sum with the count in section 3.
 */
#include "data/grib2/grib2_grid.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_numbers.h"
#include "util/mReaderMessage.h"

namespace grib2 {

namespace {

const char* NL = "\n\t";

// Indexed by the upper four bits of the scanning flags: flags 0x40 give index 4, "WE:SN".
const char* SCAN_NAMES[16] = {"WE:NS", "WE|EW:NS", "NS:WE", "NS(W|E)",  "WE:SN", "WE|EW:SN",
                              "SN:WE", "SN(W|E)",  "EW:NS", "EW|WE:NS", "NS:EW", "NS(E|W)",
                              "EW:SN", "EW|WE:SN", "SN:EW", "SN(E|W)"};

int output_order = 1;
std::vector<unsigned> variable_dim;  // points per row (or column) of a quasi-regular grid

// Grid state of the last get_nxny.
int g_nx = -1, g_ny = -1, g_res = -1, g_scan = -1;
unsigned g_npnts = 0;

// A missing flag octet (-1) maps to entry 0, so it prints like flags 0.
const char* scan_name(int scan) { return SCAN_NAMES[(scan < 0 ? 0 : scan >> 4) & 15]; }

// Octet offset in section 3 where the list of row lengths starts, which depends on the template's
// fixed part. 0 can stand for "no list" because offset 0 holds the section's own length.
unsigned list_offset(int g) {
    switch (g) {
        case 0:
        case 10:
        case 40:
        case 32768: return 72;
        case 1:
        case 2:
        case 41:
        case 42: return 84;
        case 3:
        case 43: return 96;
        case 32769: return 80;
        default: return 0;
    }
}

// Appends printf output to the end of text.
void add(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writing starts at the terminating null, so text must already be a terminated string; f_grid
// empties its buffer before the first call.
void add(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsprintf(text + strlen(text), format, args);
    va_end(args);
}

}  // namespace

void set_output_order(int order) { output_order = order; }

const char* output_order_name() {
    switch (output_order) {
        case 0: return "raw";
        case 1: return "WE:SN";
        case 2: return "WE:NS";
        default: return "order?";
    }
}

// Dimensions and flags of the grid, without the list of a quasi-regular grid.
static void read_dims(unsigned char** sec, int* nx, int* ny, unsigned* npnts, int* res, int* scan) {
    int g = code_table_3_1(sec);
    *res = flag_table_3_3(sec);
    *scan = flag_table_3_4(sec);
    // These two template numbers lie in the local-use range, so they are read this way just for
    // centre 7.
    bool ncep = (g == 32768 || g == 32769) && GB2_Center(sec) == 7;
    *npnts = GB2_Sec3_npts(sec);
    // Templates that keep nx and ny at offsets 30 and 34. Those listed in the next branch are a
    // plain run of points instead, described as npnts x 1.
    bool with_dims = (g >= 0 && g <= 3) || g == 10 || g == 20 || g == 30 || g == 31 ||
                     (g >= 40 && g <= 44) || g == 90 || g == 110 || g == 204 || ncep;
    if (with_dims && section_has(sec, 3, 30, 8)) {
        *nx = uint4_missing(sec[3] + 30);
        *ny = uint4_missing(sec[3] + 34);
    } else if ((g >= 50 && g <= 53) || g == 130) {
        *nx = int(*npnts);
        *ny = 1;
    } else {
        *nx = *ny = -1;
    }
    // Kept for the text functions, which receive no dimensions as arguments.
    g_nx = *nx;
    g_ny = *ny;
    g_npnts = *npnts;
    g_res = *res;
    g_scan = *scan;
}

int get_nxny(unsigned char** sec, int* nx, int* ny, unsigned* npnts, int* res, int* scan) {
    read_dims(sec, nx, ny, npnts, res, scan);
    int g = code_table_3_1(sec);
    // Cleared on each call so that a regular grid does not inherit the list of the field before.
    variable_dim.clear();
    unsigned long long count = 0;
    if (*nx >= 0 && *ny >= 0) {
        // Multiplied in 64 bits: 70000 x 70000 is 4900000000, which would wrap in 32 bits and
        // spoil the comparison below.
        count = (*nx > 0 && *ny > 0) ? (unsigned long long)(*nx) * unsigned(*ny) : 0;
    } else if ((*nx == -1) != (*ny == -1)) {
        // The dimension that is given tells how many list entries there are. With nx -1, ny 3 and
        // entries 20, 24, 20 the count becomes 64.
        int entries = *nx == -1 ? *ny : *nx;
        int width = section_has(sec, 3, 10, 1) ? sec[3][10] : 0;
        unsigned start = list_offset(g);
        if (start && width > 0 && width <= 4 &&
            section_has(sec, 3, start, unsigned(entries) * unsigned(width))) {
            for (int i = 0; i < entries; i++) {
                unsigned v = uint_n(sec[3] + start + unsigned(i) * unsigned(width), width);
                variable_dim.push_back(v);
                count += v;
            }
        }  // a list the section does not hold is left out: its length comes from the file
        bool south_north = *scan >= 0 && (*scan & 0x40);
        // Rows are listed in file order, so the list is turned round when the output runs the
        // other way. With scan 0 (north to south) and order 1 (WE:SN), 20, 24, 30 becomes 30, 24,
        // 20. Raw order leaves it alone.
        if (*nx == -1 &&
            ((!south_north && output_order == 1) || (south_north && output_order == 2)))
            std::reverse(variable_dim.begin(), variable_dim.end());
    }
    // A list that could not be read leaves count at 0 and is reported here too. The mismatch is
    // only a message; the caller still gets 0.
    if ((*nx != -1 || *ny != -1) && count != *npnts)
        reader_message("two values for number of points %u (GDS) %u (calculated)\n", *npnts,
                       unsigned(count));
    return 0;
}

// Reads up to octet offset 70, which the length test of 72 in f_grid covers.
static void latlon_text(unsigned char** sec, int g, char* out) {
    unsigned char* s = sec[3];
    int nx = g_nx, ny = g_ny, res = g_res;
    add(out, "%s", NL);
    if (nx == -1 || ny == -1) {
        // With one dimension variable, table 3.11 must say how the list is meant. Another value is
        // reported, and the description carries on regardless.
        int t = code_table_3_11(sec);
        if (t == 1) add(out, "thinned global ");
        else if (t == 2) add(out, "thinned regional ");
        else fatal_error_i("code table 3.11 =%d is not right", t);
    }
    if (g == 1) add(out, "rotated lat-lon grid:");
    else if (g == 2) add(out, "stretched lat-lon grid:");
    else if (g == 3) add(out, "stretched/rotated lat-lon grid:");
    else add(out, "lat-lon grid:");
    // Angles are stored as multiples of basic / subdivisions degrees. Basic 1 with 1000
    // subdivisions makes a stored 45000 mean 45 degrees.
    unsigned basic = uint4(s + 38), subdivisions = uint4(s + 42);
    double units = 1e-6;
    // Basic angle 0 or missing means micro-degrees; so does a missing or zero subdivision count.
    if (basic != 0 && basic != 0xffffffffu && subdivisions != 0 && subdivisions != 0xffffffffu)
        units = double(float(basic) / float(subdivisions));
    add(out, "(%d x %d)", nx, ny);
    add(out, " units %g input %s output %s res %d", units, scan_name(g_scan), output_order_name(),
        res);
    add(out, "%s", NL);
    double lat1 = int4(s + 46) * units, lon1 = uint4(s + 50) * units;
    double lat2 = int4(s + 55) * units, lon2 = uint4(s + 59) * units;
    // The increments count only when their flag bits are set. The res >= 0 test is needed because
    // a missing value of -1 has both bits set.
    double dlon = (res >= 0 && (res & 0x20)) ? int4(s + 63) * units : 0.0;
    double dlat = (res >= 0 && (res & 0x10)) ? int4(s + 67) * units : 0.0;
    if (ny == -1) add(out, "lat %lf to %lf with variable spacing", lat1, lat2);
    else add(out, "lat %lf to %lf by %lf", lat1, lat2, dlat);
    add(out, "%s", NL);
    if (nx == -1) add(out, "lon %lf to %lf with variable spacing", lon1, lon2);
    else add(out, "lon %lf to %lf by %lf", lon1, lon2, dlon);
    add(out, " #points=%u", g_npnts);
    // Reported on the side; the values already stand in the text as read.
    if (lon1 < 0.0 || lon1 > 360.0 || lon2 < 0.0 || lon2 > 360.0)
        reader_message("BAD GDS:lon1=%lf lon2=%lf should be 0..360\n", lon1, lon2);
}

// Angles are in micro-degrees and grid lengths in millimetres, so a stored dx of 25400000 prints
// as 25400 m.
static void polar_text(unsigned char** sec, char* out) {
    unsigned char* s = sec[3];
    add(out, "%spolar stereographic grid: (%d x %d) input %s output %s res %d%s", NL, g_nx, g_ny,
        scan_name(g_scan), output_order_name(), g_res, NL);
    add(out, "%s pole ", (flag_table_3_5(sec) & 0x80) ? "South" : "North");
    add(out, "lat1 %lf lon1 %lf latD %lf lonV %lf dx %lf m dy %lf m", int4(s + 38) * 1e-6,
        uint4(s + 42) * 1e-6, int4(s + 47) * 1e-6, uint4(s + 51) * 1e-6, uint4(s + 55) * 0.001,
        uint4(s + 59) * 0.001);
}

static void lambert_text(unsigned char** sec, char* out) {
    unsigned char* s = sec[3];
    add(out, "%sLambert Conformal: (%d x %d) input %s output %s res %d%s", NL, g_nx, g_ny,
        scan_name(g_scan), output_order_name(), g_res, NL);
    // Longitudes are read as signed numbers here, unlike in the polar stereographic text.
    add(out, "Lat1 %lf Lon1 %lf LoV %lf%s", int4(s + 38) * 1e-6, int4(s + 42) * 1e-6,
        int4(s + 51) * 1e-6, NL);
    add(out, "LatD %lf Latin1 %lf Latin2 %lf%s", int4(s + 47) * 1e-6, int4(s + 65) * 1e-6,
        int4(s + 69) * 1e-6, NL);
    add(out, "LatSP %lf LonSP %lf%s", int4(s + 73) * 1e-6, int4(s + 77) * 1e-6, NL);
    add(out, "%s (%d x %d) Dx %lf m Dy %lf m mode %d", (s[63] & 0x80) ? "South Pole" : "North Pole",
        g_nx, g_ny, int4(s + 55) * 0.001, int4(s + 59) * 0.001, g_res);
}

int f_grid(int mode, unsigned char** sec, float*, unsigned, char* inv_out, void**) {
    if (mode < 0) return 0;
    inv_out[0] = 0;
    // The template number occupies octets 12 and 13 counted from 0, hence 14 octets. A non-zero
    // octet 5 means the grid is not defined by a template in this section.
    if (!section_has(sec, 3, 0, 14) || sec[3][5] != 0) {
        strcpy(inv_out, "no grid template");
        return 0;
    }
    int g = code_table_3_1(sec);
    int nx, ny, res, scan;
    unsigned npnts;
    // Must come before the text functions. Using read_dims rather than get_nxny leaves
    // variable_dim untouched and avoids the point count message.
    read_dims(sec, &nx, &ny, &npnts, &res, &scan);
    add(inv_out, "grid_template=%d:", g);
    if (g_res >= 0) add(inv_out, "%s", (g_res & 0x08) ? "winds(grid):" : "winds(N/S):");
    unsigned length = section_length(sec, 3);
    // Each length covers the last octet its text function reads; for Lambert that is 4 octets at
    // offset 77, so 81.
    if (g >= 0 && g <= 3 && length >= 72) latlon_text(sec, g, inv_out);
    else if (g == 20 && length >= 65) polar_text(sec, inv_out);
    else if (g == 30 && length >= 81) lambert_text(sec, inv_out);
    else add(inv_out, "%sgrid template %d not described", NL, g);
    return 0;
}

}  // namespace grib2
