/*
 * Loads and saves scalar grids as MICAPS type 4 text. Reading fills a local object, checks the
 * size against the limit and the bytes left, and reads the values row by row; the caller's grid is
 * assigned only when all of it succeeded. A global grid that stops one step short of the full
 * circle gains a column on the way in. Unlike the wind grids, rows keep the file's order and the
 * latitude step keeps its sign. Writing puts out the grid as it stands in memory, with any added
 * column.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/micapsGridFiles.h"
#include "data/micapsGridLimits.h"
#include "data/micapsTextReader.h"
#include "data/micapsTextWriter.h"
#include "data/globalGridSeam.h"
#include "util/mReaderMessage.h"

int read_datatype4(const char* path, micaps_data4& grid) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    micaps_data4 g;
    int type = 0;
    int header = in.readHeader(type, g.description, sizeof g.description);
    if (header == -2 || (header == 0 && type != 4)) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    if (header != 0) {
        reader_message("read_datatype4(): %s: %s\n", path, in.errorText());
        return -1;
    }
    // Read as a real and compared with 20 further down, since this place may hold a projection
    // code instead.
    double smoothing = 0;
    bool ok = in.readInt(g.year) && in.readInt(g.month) && in.readInt(g.day) &&
              in.readInt(g.hour) && in.readInt(g.forecast_hour) && in.readInt(g.level) &&
              in.readDouble(g.lon_step) && in.readDouble(g.lat_step) &&
              in.readDouble(g.lon_start) && in.readDouble(g.lon_end) &&
              in.readDouble(g.lat_start) && in.readDouble(g.lat_end) && in.readInt(g.nx) &&
              in.readInt(g.ny) && in.readDouble(g.contour_interval) &&
              in.readDouble(g.contour_first) && in.readDouble(g.contour_last) &&
              // some producers write the smoothing coefficient as a real ("1.0")
              in.readDouble(smoothing) && in.readDouble(g.bold_value);
    if (!ok) {
        reader_message("read_datatype4(): %s: short header, %s\n", path, in.errorText());
        return -1;
    }
    // The size is multiplied in 64 bits, so large dimensions are rejected instead of wrapping
    // round to a small number.
    if (g.nx <= 0 || g.ny <= 0 || int64_t(g.nx) * g.ny > kMaxGridValues) {
        reader_message("read_datatype4(): %s: invalid grid size %d x %d\n", path, g.nx, g.ny);
        return -1;
    }
    int64_t count = int64_t(g.nx) * g.ny;
    if (!values_fit(count, in.size() - in.offset())) {
        reader_message("read_datatype4(): %s: the file is too short for %d x %d values\n", path,
                       g.nx, g.ny);
        return -1;
    }
    // Years of up to two digits are taken as 20xx: 8 becomes 2008 and 98 becomes 2098.
    if (g.year <= 99) g.year += 2000;
    // The smoothing place holds the projection code in files written by write_datatype4;
    // any other value there is a smoothing coefficient of a lon-lat grid.
    g.projection = smoothing == 20 ? 20 : 0;
    // The end longitude from the header is replaced by one that follows from start, step and
    // column count, so the three agree before the grid is tested for being global.
    g.lon_end = (g.nx - 1) * g.lon_step + g.lon_start;
    // A global grid whose last column stops one step short of 360 degrees gets a copy of its
    // first column; a grid whose last column already repeats the first keeps its columns.
    const bool wrap = grid_is_open_global(g);
    // With 360 columns of 1 degree from 0, the last is at 359; the added one makes 361 columns and
    // moves the end to 360.
    const int columns = wrap ? g.nx + 1 : g.nx;
    double* values = static_cast<double*>(malloc(sizeof(double) * size_t(columns) * g.ny));
    if (!values) {
        reader_message("Memory allocation error.\n");
        return -1;
    }
    for (int r = 0; r < g.ny; ++r) {
        // Rows are spaced by the widened column count although only g.nx values are read into
        // each, which leaves the last cell free for the copy of the first.
        double* row = values + size_t(r) * columns;
        size_t got = in.readDoubles(row, size_t(g.nx));
        if (got != size_t(g.nx)) {
            // The number read is the full rows so far plus the part of this one: failing after 3
            // values in row 2 of a 10-column grid reports 23.
            reader_message("read_datatype4(): %s: %lld of %lld grid values read: %s\n", path,
                           static_cast<long long>(int64_t(r) * g.nx + int64_t(got)),
                           static_cast<long long>(count), in.errorText());
            free(values);
            return -1;
        }
        if (wrap) row[g.nx] = row[0];
    }
    // Changed only after the loop, which needs the file's own column count to know how many values
    // a row has.
    g.nx = columns;
    g.lon_end = (columns - 1) * g.lon_step + g.lon_start;
    g.set_gridPtr(values);
    grid = g;
    return 0;
}

int write_datatype4(const char* path, const micaps_data4& grid) {
    if (!grid.gridPtr() || grid.nx <= 0 || grid.ny <= 0) {
        reader_message("write_datatype4(): %s: the grid holds no values\n", path);
        return -1;
    }
    micapsTextWriter out;
    if (out.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    out.header(4, grid.description);
    out.integer(grid.year);
    out.integer(grid.month);
    out.integer(grid.day);
    out.integer(grid.hour);
    out.integer(grid.forecast_hour);
    out.integer(grid.level);
    out.real(grid.lon_step);
    out.real(grid.lat_step);
    out.real(grid.lon_start);
    out.real(grid.lon_end);
    out.real(grid.lat_start);
    out.real(grid.lat_end);
    out.integer(grid.nx);
    out.integer(grid.ny);
    out.real(grid.contour_interval);
    out.real(grid.contour_first);
    out.real(grid.contour_last);
    // The reader takes only the value 20 here as a projection; any other value reads back as
    // projection 0.
    out.integer(grid.projection);  // in the place of the smoothing coefficient
    out.real(grid.bold_value);
    out.newline();
    const double* values = grid.gridPtr();
    int64_t count = int64_t(grid.nx) * grid.ny;
    // Lines break after every ten values and not at row ends, so the rows can be told apart only
    // by the column count in the header.
    for (int64_t i = 0; i < count && !out.failed(); ++i) {
        out.real(values[i]);
        if ((i + 1) % 10 == 0) out.newline();
    }
    // Ends a last line of fewer than ten values; a full one has been ended in the loop.
    if (count % 10 != 0) out.newline();
    if (out.close() != 0) {
        reader_message("write_datatype4(): %s: write error\n", path);
        return -1;
    }
    return 0;
}
