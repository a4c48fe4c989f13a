/*
 * Loads and saves wind grids of two components as MICAPS text, taking type 11 or type 111 on input
 * and writing type 11. The reader checks the header, the grid size and the bytes left in the file
 * before it allocates, then reads the whole u component and after it the whole v component. The
 * caller's object is changed only once both have been read, so a failed read leaves it as it was.
 * In memory the first row is the southern one and the latitude step is positive, whatever order
 * the file used, and the writer puts the rows out in that order.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/micapsGridFiles.h"
#include "data/micapsGridLimits.h"
#include "data/micapsTextReader.h"
#include "data/micapsTextWriter.h"
#include "util/mReaderMessage.h"

namespace {

// Reads one nx x ny component; file row i goes to row i (south first) or to row ny - 1 - i.
bool read_component(micapsTextReader& in, double* values, int nx, int ny, bool flip) {
    for (int i = 0; i < ny; ++i) {
        int row = flip ? ny - 1 - i : i;
        if (in.readDoubles(values + size_t(row) * nx, size_t(nx)) != size_t(nx)) return false;
    }
    return true;
}

}  // namespace

int read_datatype11(const char* path, micaps_data11& wind) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    char description[128];
    int type = 0;
    int header = in.readHeader(type, description, sizeof description);
    // An unusable header (-2) and a readable header of another type share this message; other
    // header failures fall through to the next check, which prints the reader's own error text.
    if (header == -2 || (header == 0 && type != 11 && type != 111)) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    if (header != 0) {
        reader_message("read_datatype11(): %s: %s\n", path, in.errorText());
        return -1;
    }
    int unused[3];
    // Type 111 has three more integers before the date. They are read only to move past them.
    if (type == 111 && !(in.readInt(unused[0]) && in.readInt(unused[1]) && in.readInt(unused[2]))) {
        reader_message("read_datatype11(): %s: short header, %s\n", path, in.errorText());
        return -1;
    }
    int year, month, day, hour, fhour, level, nx, ny;
    double dlon, dlat, lon0, lon1, lat0, lat1;
    // The operands stand in file order and && stops at the first failure, so reordering them would
    // change the format that is read.
    bool ok = in.readInt(year) && in.readInt(month) && in.readInt(day) && in.readInt(hour) &&
              in.readInt(fhour) && in.readInt(level) && in.readDouble(dlon) &&
              in.readDouble(dlat) && in.readDouble(lon0) && in.readDouble(lon1) &&
              in.readDouble(lat0) && in.readDouble(lat1) && in.readInt(nx) && in.readInt(ny);
    if (!ok) {
        reader_message("read_datatype11(): %s: short header, %s\n", path, in.errorText());
        return -1;
    }
    // The product is formed in 64 bits: 100000 x 100000 would overflow an int before the
    // comparison could reject it.
    if (nx <= 0 || ny <= 0 || int64_t(nx) * ny > kMaxGridValues) {
        reader_message("read_datatype11(): %s: invalid grid size %d x %d\n", path, nx, ny);
        return -1;
    }
    size_t count = size_t(nx) * ny;
    // Tested before the allocation, so a short file with large dimensions in its header does not
    // reserve memory for values it cannot hold.
    if (!values_fit(2 * int64_t(count), in.size() - in.offset())) {
        reader_message("read_datatype11(): %s: the file is too short for 2 x %d x %d values\n",
                       path, nx, ny);
        return -1;
    }
    if (year < 100) year += 2000;
    double* u = static_cast<double*>(malloc(sizeof(double) * count));
    double* v = static_cast<double*>(malloc(sizeof(double) * count));
    // free() accepts null, so one branch serves whichever allocation failed.
    if (!u || !v) {
        free(u);
        free(v);
        reader_message("Memory allocation error.\n");
        return -1;
    }
    bool flip = dlat < 0;
    // Type 111 has one extra token between the two components, which must be skipped or it would
    // be read as the first v value.
    ok = read_component(in, u, nx, ny, flip) && (type != 111 || in.skipToken()) &&
         read_component(in, v, nx, ny, flip);
    if (!ok) {
        reader_message("read_datatype11(): %s: short grid data, %s\n", path, in.errorText());
        free(u);
        free(v);
        return -1;
    }
    wind.set_gridPtrU(u);
    wind.set_gridPtrV(v);
    // The copy length is the member's size, so the member must not grow beyond the local 128-byte
    // buffer.
    memcpy(wind.description, description, sizeof wind.description);
    wind.year = year;
    wind.month = month;
    wind.day = day;
    wind.hour = hour;
    wind.forecast_hour = fhour;
    wind.level = level;
    wind.lon_step = dlon;
    // With a step of -2.5 from 90 to -90, this stores step 2.5, start -90 and end 90, which
    // matches the rows flipped above.
    wind.lat_step = std::fabs(dlat);
    wind.lon_start = lon0;
    wind.lon_end = lon1;
    wind.lat_start = dlat > 0 ? lat0 : lat1;
    wind.lat_end = dlat > 0 ? lat1 : lat0;
    wind.nx = nx;
    wind.ny = ny;
    return 0;
}

int write_datatype11(const char* path, const micaps_data11& wind) {
    if (!wind.gridPtrU() || !wind.gridPtrV() || wind.nx <= 0 || wind.ny <= 0) {
        reader_message("write_datatype11(): %s: the wind grid holds no values\n", path);
        return -1;
    }
    micapsTextWriter out;
    if (out.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    out.header(11, wind.description);
    out.integer(wind.year);
    out.integer(wind.month);
    out.integer(wind.day);
    out.integer(wind.hour);
    out.integer(wind.forecast_hour);
    out.integer(wind.level);
    out.real(wind.lon_step);
    out.real(wind.lat_step);
    out.real(wind.lon_start);
    out.real(wind.lon_end);
    out.real(wind.lat_start);
    out.real(wind.lat_end);
    out.integer(wind.nx);
    out.integer(wind.ny);
    out.newline();
    int64_t count = int64_t(wind.nx) * wind.ny;
    int64_t written = 0;
    // The counter runs on from u into v, so lines break every ten values regardless of component:
    // a 3 x 2 grid gives one line of six u and four v values, then one of two.
    for (const double* values : {wind.gridPtrU(), wind.gridPtrV()}) {
        for (int64_t i = 0; i < count && !out.failed(); ++i) {
            out.real(values[i]);
            if (++written % 10 == 0) out.newline();
        }
    }
    if (written % 10 != 0) out.newline();
    if (out.close() != 0) {
        reader_message("write_datatype11(): %s: write error\n", path);
        return -1;
    }
    return 0;
}
