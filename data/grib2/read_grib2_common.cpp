/*
 * Steps through a GRIB2 file one field per call and turns each field into a grid record. A call
 * with mode 0 must come first; later calls choose the next field, unpack its values unless only an
 * index is wanted, and fill in time, level, description and geometry. Message, sections, cached
 * grid definition and value buffer live in one file-wide state, so two files can't be read in
 * turns. Results are 0 for a filled record, -1 at the end, 1 for a field that can't be used, 2 for
 * lack of memory and 4 for a parse or decode failure.
 */
#include "data/grib2/read_grib2_common.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/gribSections.h"
#include "data/grib2/grib2_ext_name.h"
#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_grid.h"
#include "data/grib2/grib2_level.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_time.h"
#include "data/grib2/grib2_unpack.h"
#include "data/calccontourvalues.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace grib2 {

// Text buffer shared by the f_ functions called below: each call replaces the text, so whatever is
// needed later must be copied out first. The geometry readers parse it directly.
char inv_out[30000];

namespace {

// What has to survive between calls. field_number is 0 before the first message and otherwise the
// next field to read; above field_count it means that the next message is due.
struct ReaderState {
    int message_number = 1;
    int field_number = 0;
    int field_count = 0;
    long message_position = 0;
    long message_length = 0;
    int last_message = 0;
    unsigned char* message = nullptr;
    Sections sec = {};
    std::vector<unsigned char> grid_copy;
    unsigned grid_copy_length = 0;
    int nx = -1, ny = -1, res = -1, scan = -1;
    unsigned npnts = 0;
    std::vector<float> values;
    int center = 0;
};

ReaderState state;

}  // namespace

int current_message_number() { return state.message_number; }
// Already moved on once a field has been dealt with: after field 3 has been read this gives 4.
int current_field_number() { return state.field_number; }
int current_field_count() { return state.field_count; }
long current_message_position() { return state.message_position; }
int current_center() { return state.center; }

// Turns every decoder failure into 4. The count isn't passed on to unpk_grib, so the caller must
// size values from section 3.
int unpack_field(unsigned char*, unsigned char** sec, int, int, float* values, unsigned) {
    // Every packing is decoded here with its sizes checked against the message; packings
    // this decoder does not know are refused (g2clib double-frees on some damaged messages).
    int packing = code_table_5_0(sec);
    if (unpk_grib(sec, values) != 0) {
        reader_message("Fatal decode packing type %d\n", packing);
        return 4;
    }
    return 0;
}

// Builds the double array in display units, marks missing points, derives the contour limits from
// the valid range and hands the array to the grid. It returns 2, with the grid untouched, when
// memory is short.
int convert_values(int element_id, const float* values, unsigned n, micaps_data4& grid) {
    // At least one element is requested because malloc(0) may return null, which would look like a
    // lack of memory.
    double* out = static_cast<double*>(malloc(sizeof(double) * (n ? n : 1)));
    if (!out) {
        reader_message("read_grib2_direct: memory allocation error.\n");
        return 2;
    }
    double minimum = DBL_MAX, maximum = -DBL_MAX;
    for (unsigned k = 0; k < n; k++) {
        double v = values[k];
        // 101325 Pa becomes 1013.25, 300 K becomes 26.85 and 5880 gpm becomes 588; other ids, -1
        // for an unknown element included, keep their values.
        switch (element_id) {
            case 0: v *= 0.01; break;  // Pa to hPa
            case 2:
            case 4:
            case 40:
            case 41: v -= 273.15; break;  // K to degrees Celsius, dew point included
            case 1: v *= 0.1; break;      // gpm to dagpm
            default: break;
        }
        // Testing after the conversion still catches missing points: 9.999e20 times 0.01 is
        // 9.999e18, above the limit. NaN fails the comparison too and becomes undef, so neither
        // can distort the range.
        if (std::fabs(v) < 9.999e16 && std::fabs(v - 9.999e20) > 9.999e16) {
            if (v < minimum) minimum = v;
            if (v > maximum) maximum = v;
        } else {
            v = micaps_data4::undef;
        }
        out[k] = v;
    }
    if (minimum > maximum) minimum = maximum = 0.0;  // nothing valid
    calccontourvalues(element_id, grid.level, minimum, maximum, &grid.contour_first,
                      &grid.contour_interval, &grid.contour_last);
    grid.set_gridPtr(out);
    return 0;
}

// A scaled value of section 3: the four octets at value over ten to the power of the octet at
// factor.
static double scaled(const unsigned char* s, int factor, int value) {
    // A factor octet of 1 with the value 63712290 gives 6371229.
    return uint4(s + value) / std::pow(10.0, s[factor]);
}

// Axes of the earth of section 3 (shape of the earth, code table 3.2), metres; 0 for WGS84.
static void earth_axes(const unsigned char* s, tagGridProjection& p) {
    // Codes not listed below, 5 (WGS84) among them, leave both axes 0. Code 3 gives kilometres,
    // hence its factor of 1000; code 7 gives metres.
    double a = 0, b = 0;
    switch (s[14]) {
        case 0: a = b = 6367470; break;
        case 1: a = b = scaled(s, 15, 16); break;
        case 2: a = 6378160, b = 6356775; break;
        case 3: a = scaled(s, 20, 21) * 1000, b = scaled(s, 25, 26) * 1000; break;
        case 4: a = 6378137, b = 6356752.314; break;
        case 6: a = b = 6371229; break;
        case 7: a = scaled(s, 20, 21), b = scaled(s, 25, 26); break;
        case 8: a = b = 6371200; break;
        default: break;
    }
    // Both axes are stored or neither, so a half-filled section can't produce a mixed earth.
    p.earth_major = a > 0 && b > 0 ? a : 0;
    p.earth_minor = a > 0 && b > 0 ? b : 0;
}

// The Lambert conformal grid text: first point, orientation, standard parallels and steps (m).
// A projected grid's first point, true latitude, orientation and steps in metres, signed
// by the scanning mode.
static void place_projected_grid(micaps_data4& grid, int scan, double lat1, double lon1,
                                 double lat_true, double orientation, double dx, double dy) {
    // Bit 0x80 set means that points run towards -x, bit 0x40 set that rows run towards +y. A scan
    // of 0 thus keeps dx positive and makes dy negative.
    if (scan & 0x80) dx = -dx;
    if (!(scan & 0x40)) dy = -dy;
    grid.lat_start = lat1;
    grid.lon_start = lon1;
    // For projected grids the two end fields carry the true latitude and the orientation instead
    // of a last point.
    grid.lat_end = lat_true;
    grid.lon_end = orientation;
    grid.lon_step = dx;
    grid.lat_step = dy;
}

static int read_lambert(int scan, micaps_data4& grid) {
    double lat1 = 0, lon1 = 0, lov = 0, lad = 0, latin1 = 0, latin2 = 0, dx = 0, dy = 0;
    char w[8][64];
    // Each search finds the start of a group of label and number pairs in the text that f_grid
    // wrote, so f_grid must have been the last to fill inv_out. The grid is written only after all
    // three groups have parsed.
    const char* p = strstr(inv_out, "Lat1 ");
    const char* q = strstr(inv_out, "LatD ");
    const char* r = strstr(inv_out, "Dx ");
    if (!p || !q || !r ||
        sscanf(p, "%63s%lf%63s%lf%63s%lf", w[0], &lat1, w[1], &lon1, w[2], &lov) != 6 ||
        sscanf(q, "%63s%lf%63s%lf%63s%lf", w[3], &lad, w[4], &latin1, w[5], &latin2) != 6 ||
        sscanf(r, "%63s%lf%63s%63s%lf", w[6], &dx, w[7], w[7], &dy) != 5) {
        reader_message("read_grib2: read lambert comformal grid information error.\n");
        return 1;
    }
    place_projected_grid(grid, scan, lat1, lon1, lad, lov, dx, dy);
    grid.projection_param.standard_parallel1 = latin1;
    grid.projection_param.standard_parallel2 = latin2;
    return 0;
}

// Geometry of the grid text into the record; 0, or 1 (reported) when the text cannot be read.
static int read_geometry(int g, int scan, micaps_data4& grid) {
    // Latitude-longitude (0), polar stereographic (20) and Lambert (30) grids are handled; another
    // number would return 0 with nothing set, so the caller filters them first.
    if (g == 30) return read_lambert(scan, grid);
    double lat1 = 0, lat2 = 0, dlat = 0, lon1 = 0, lon2 = 0, dlon = 0;
    char w[20][64];
    const char* p;
    if (g == 0) {
        p = strstr(inv_out, "lat ");
        // Six label and number pairs make the 12 conversions; a smaller count means that the text
        // has another form and the grid is left as it was.
        if (!p || sscanf(p, "%63s%lf%63s%lf%63s%lf%63s%lf%63s%lf%63s%lf", w[0], &lat1, w[1], &lat2,
                         w[2], &dlat, w[3], &lon1, w[4], &lon2, w[5], &dlon) != 12) {
            reader_message("read_grib2: read lat-lon grid information error.\n");
            return 1;
        }
        // The steps take their sign from the scanning mode, so start plus index times step follows
        // the order of the stored points.
        if (scan & 0x80) dlon = -dlon;
        if (!(scan & 0x40)) dlat = -dlat;
        grid.lat_start = lat1;
        grid.lat_end = lat2;
        grid.lat_step = dlat;
        grid.lon_start = lon1;
        grid.lon_end = lon2;
        grid.lon_step = dlon;
    } else if (g == 20) {
        double lat_d = 0, lon_v = 0, dx = 0, dy = 0;
        p = strstr(inv_out, "lat1 ");
        if (!p ||
            sscanf(p, "%63s%lf%63s%lf%63s%lf%63s%lf%63s%lf%63s%63s%lf%63s", w[0], &lat1, w[1],
                   &lon1, w[2], &lat_d, w[3], &lon_v, w[4], &dx, w[5], w[6], &dy, w[7]) != 14) {
            reader_message("read_grib2: read polar stereographic grid information error.\n");
            return 1;
        }
        place_projected_grid(grid, scan, lat1, lon1, lat_d, lon_v, dx, dy);
    }
    return 0;
}

}  // namespace grib2

using namespace grib2;

static void release_values() {
    // clear alone would keep the capacity; shrink_to_fit asks for the memory of a large grid to be
    // given back.
    state.values.clear();
    state.values.shrink_to_fit();
}

static int initialise(unsigned char** message) {
    state.message_number = 1;
    state.field_number = 0;
    state.field_count = 0;
    state.message_position = 0;
    state.message_length = 0;
    state.last_message = 0;
    state.message = nullptr;
    release_values();
    // A cached length of 0 makes the first field's section 3 count as changed, so dimensions from
    // an earlier file aren't reused.
    state.grid_copy_length = 0;
    state.nx = state.ny = -1;
    if (message) *message = nullptr;
    try {
        if (state.grid_copy.size() < 100) state.grid_copy.resize(100);
    } catch (...) {
        reader_message("read_grib2: memory allocation error.\n");
        return 2;
    }
    return 0;
}

// Step B2: the next field of the file into state.sec; 0, -1 at the end, 4 on parse failure.
static int choose_field(FILE* file) {
    bool read_message = state.field_number == 0;
    // Fields remain in the current message: parse_next_msg carries on from the sections left by
    // the previous call, so state.sec must not be altered between calls.
    if (!read_message && state.field_number <= state.field_count) {
        if (parse_next_msg(state.sec) != 0) {
            reader_message("illegal format: parsing submessages\n");
            release_values();
            return 4;
        }
        return 0;
    }
    if (!read_message) {
        // The next message is looked for right behind the current one; before the first message
        // the position stays at 0.
        state.message_position += state.message_length;
        state.message_number++;
    }
    state.message =
        rd_grib2_msg(file, &state.message_position, &state.message_length, &state.field_count);
    if (!state.message) {
        release_values();
        state.last_message = 1;
        return -1;
    }
    state.field_number = 1;
    if (parse_1st_msg(state.sec) != 0) {
        reader_message("illegal format: parsing 1st submessage\n");
        release_values();
        return 4;
    }
    return 0;
}

int read_grib2_common(int mode, FILE* file, unsigned char** message, unsigned char** sections,
                      int* element_index, micaps_data4& grid, bool index_only) {
    // Returns before file, element_index or grid is touched, so these may be unset for the
    // resetting call.
    if (mode == 0) return initialise(message);

    *element_index = -1;
    int chosen = choose_field(file);
    if (chosen != 0) return chosen;
    unsigned char** sec = state.sec;
    if (message) *message = state.message;
    if (sections) memcpy(sections, state.sec, sizeof(Sections));
    // Kept because field_number is advanced before the messages and the locator further down need
    // this field's own number.
    const int this_field = state.field_number;

    // Fields usually share one grid definition: recompute its dimensions only when it changes.
    unsigned length = section_length(sec, 3);
    // Lengths are compared first, so memcmp never runs past the cached copy.
    if (length != state.grid_copy_length || memcmp(state.grid_copy.data(), sec[3], length) != 0) {
        if (state.grid_copy.size() < length) state.grid_copy.resize(length);
        memcpy(state.grid_copy.data(), sec[3], length);
        state.grid_copy_length = length;
        get_nxny(sec, &state.nx, &state.ny, &state.npnts, &state.res, &state.scan);
        set_output_order((state.nx == -1 || state.ny == -1) ? 0 : 1);
    }

    // Values are unpacked only when they are kept.
    unsigned n = GB2_Sec3_npts(sec);
    // Checked before the buffer is sized, so a damaged count can't ask for a huge allocation.
    // Moving field_number on lets the next call proceed to the following field.
    if (n > kMostGribPoints) {
        reader_message("read_grib2: field %d.%d: a grid of %u points is too large\n",
                       state.message_number, this_field, n);
        state.field_number++;
        return 1;
    }
    if (!index_only) {
        try {
            // A buffer of the right size is reused as it stands, old values included; unpacking
            // then overwrites them.
            if (state.values.size() != n) state.values.assign(n, 0.0f);
        } catch (...) {
            reader_message("read_grib2: memory allocation error.\n");
            return 2;
        }
        int unpacked = unpack_field(state.message, sec, this_field, state.message_number,
                                    state.values.data(), n);
        if (unpacked) {
            // The failed field counts as consumed; otherwise the next call would treat the state
            // as if this field were still to come.
            state.field_number++;
            return unpacked;
        }
    }

    f_ext_name(0, sec, nullptr, 0, inv_out, nullptr);
    char ext_name[32];
    // Copied out because the next f_ call replaces inv_out; the name is needed for the table
    // lookup and perhaps for the description.
    snprintf(ext_name, sizeof ext_name, "%s", inv_out);
    int row = import_row(ext_name);
    *element_index = row;

    f_t(0, sec, nullptr, 0, inv_out, nullptr);
    int year, month, day, hour, minute, second;
    reftime(sec, &year, &month, &day, &hour, &minute, &second);
    grid.year = year;
    grid.month = month;
    grid.day = day;
    grid.hour = hour;
    char description[256];
    const char* equals = strchr(inv_out, '=');
    snprintf(description, sizeof description, "%s", equals ? equals + 1 : inv_out);

    int vy, vmo, vd, vh, vmi, vs;
    int forecast = 0;
    if (verftime(sec, &vy, &vmo, &vd, &vh, &vmi, &vs) == 0)
        timediff(vy, vmo, vd, vh, vmi, vs, year, month, day, hour, minute, second, 3, &forecast);
    // A verification time before the reference time can't be shown as a forecast: the hour becomes
    // 0 and the element is reported as unknown, so the description falls back on ext_name.
    if (forecast < 0) {
        forecast = 0;
        *element_index = row = -1;
    }
    grid.forecast_hour = forecast;
    state.center = GB2_Center(sec);
    size_t used = strlen(description);
    // The hour is padded to three digits: 6 gives _006, 48 gives _048 and 120 gives _120. Each
    // append measures the text anew, so a cut-off description still leaves room for its
    // terminating zero.
    if (forecast < 10) snprintf(description + used, sizeof description - used, "_00%1d", forecast);
    else if (forecast < 100)
        snprintf(description + used, sizeof description - used, "_0%2d", forecast);
    else snprintf(description + used, sizeof description - used, "_%3d", forecast);
    used = strlen(description);
    snprintf(description + used, sizeof description - used, "%s", center_name(state.center));

    f_lev(0, sec, nullptr, 0, inv_out, nullptr);
    int level = 0, level_type = 255;
    // Receives the level text that f_lev has just written, so no other f_ call may come between
    // the two.
    field_level(sec, inv_out, &level, &level_type);
    grid.level = level;
    grid.level_type = level_type;
    char type_name[128], unit[32];
    level_names(level_type, type_name, unit);
    used = strlen(description);
    snprintf(description + used, sizeof description - used, "_%d%s%s", level, unit,
             row >= 0 ? GB2NcepImportTable[row].name : ext_name);
    snprintf(grid.description, sizeof grid.description, "%s", description);

    int g = code_table_3_1(sec);
    f_grid(0, sec, nullptr, 0, inv_out, nullptr);
    // The field is consumed from here on, so each return below lets the next call move on. Time,
    // level and description are already in the record even when 1 is returned.
    state.field_number++;
    if (g != 0 && g != 20 && g != 30) return 1;
    // Multiplied in 64 bits so that large dimensions can't wrap to a matching count. The array
    // stored later has n values, so nx times ny must equal n; grids without fixed dimensions (-1)
    // stop here too.
    if (state.nx <= 0 || state.ny <= 0 || uint64_t(state.nx) * uint64_t(state.ny) != n) {
        reader_message(
            "read_grib2: grid of %d x %d points does not hold the %u values of field %d.%d.\n",
            state.nx, state.ny, n, state.message_number, this_field);
        return 1;
    }
    // An unknown scan of -1 has all bits set and would flip the x step, so it is read as 0.
    if (read_geometry(g, state.scan < 0 ? 0 : state.scan, grid) != 0) return 1;
    grid.nx = state.nx;
    grid.ny = state.ny;
    grid.projection = g;
    if (g == 30) earth_axes(sec[3], grid.projection_param);
    grid.bold_value = 0;

    // Without values the contour fields serve as a locator: field number, message offset in the
    // file and number of fields in the message. With values, convert_values puts real contour
    // limits there.
    if (index_only) {
        grid.set_gridPtr(nullptr);
        grid.contour_interval = this_field;
        grid.contour_first = double(state.message_position);
        grid.contour_last = state.field_count;
    } else {
        int id = row >= 0 ? GB2NcepImportTable[row].id : -1;
        if (convert_values(id, state.values.data(), n, grid) != 0) return 2;
    }
    return 0;
}
