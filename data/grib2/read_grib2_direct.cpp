/*
 * Loads one field of a GRIB edition 2 file from a known octet position, without walking the
 * messages before it. The caller passes the locator in the grid's contour fields: position in
 * contour_first, field number counted from 1 in contour_interval, field count in contour_last,
 * where 0 leaves the count untested. The grid's nx and ny must already be set, because they are
 * compared with the field's own point count before anything is unpacked.
 */
#include <cstdio>
#include <vector>

#include "data/grib2/grib2_ext_name.h"
#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/read_grib2.h"
#include "data/grib2/read_grib2_common.h"
#include "util/mReaderMessage.h"

using namespace grib2;

int read_grib2_direct(const char* path, micaps_data4* grid) {
    long position = long(grid->contour_first);
    int field_number = int(grid->contour_interval);
    int field_count = int(grid->contour_last);
    FILE* file = fopen(path, "rb");
    if (!file) {
        reader_message("read_grib2_direct: could not open file: %s\n", path);
        return 1;
    }
    long length = 0;
    int fields = 0;
    long found_at = position;
    unsigned char* message = rd_grib2_msg(file, &found_at, &length, &fields);
    fclose(file);
    // The locator must name this very message and one of its fields.
    if (!message || found_at != position || field_number < 1 || field_number > fields ||
        (field_count > 0 && field_count != fields)) {
        reader_message("read_grib2_direct: field %d of the message at %ld not found in %s\n",
                       field_number, position, path);
        return 4;
    }
    Sections sec = {};
    // Fields are parsed in order: field 3 takes parse_1st_msg once and parse_next_msg twice.
    for (int i = 1; i <= field_number; i++) {
        if ((i == 1 ? parse_1st_msg(sec) : parse_next_msg(sec)) != 0) {
            reader_message(i == 1 ? "illegal format: parsing 1st submessage\n"
                                  : "illegal format: parsing submessages\n");
            return 4;
        }
    }
    unsigned n = GB2_Sec3_npts(sec);
    // The product is taken in 64 bits so that large dimensions cannot wrap round to a matching n.
    if (grid->nx <= 0 || grid->ny <= 0 || uint64_t(grid->nx) * uint64_t(grid->ny) != n) {
        reader_message("read_grib2_direct: the field has %u values, the grid %d x %d\n", n,
                       grid->nx, grid->ny);
        return 4;
    }
    std::vector<float> values;
    try {
        values.resize(n);
    } catch (...) {
        reader_message("read_grib2: memory allocation error.\n");
        return 2;
    }
    if (unpack_field(message, sec, field_number, 0, values.data(), n) != 0) return 4;
    // Names are cut to 31 characters; one without a table row is converted under id -1.
    char name[32];
    f_ext_name(0, sec, nullptr, 0, inv_out, nullptr);
    snprintf(name, sizeof name, "%s", inv_out);
    int row = import_row(name);
    return convert_values(row >= 0 ? GB2NcepImportTable[row].id : -1, values.data(), n, *grid);
}
