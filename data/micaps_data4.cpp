/*
 * Keeps a grid as a header and a reference-counted block of values, and cuts it to a requested
 * area. clip() lets find_clip_region() turn the area into snapped bounds and a first column and
 * row, using snap_axis() once for each axis, then copies the sub-grid into a new array and works
 * out new contour levels from it. Header and block change only after the copy is complete, and
 * other grids sharing the old block keep their values.
 */
#include "data/micaps_data4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/calccontourvalues.h"
#include "data/gridHeader.h"
#include "util/mReaderMessage.h"

const double micaps_data4::undef = 9999.0;

micaps_data4::micaps_data4()
    : year(0),
      month(0),
      day(0),
      hour(0),
      forecast_hour(0),
      level(0),
      level_type(0),
      lon_step(0),
      lat_step(0),
      lon_start(0),
      lon_end(0),
      lat_start(0),
      lat_end(0),
      nx(0),
      ny(0),
      contour_interval(0),
      contour_first(0),
      contour_last(0),
      projection(0),
      projection_param{0, 0, 0, 0},
      bold_value(0),
      block(data_smartPtr<double>::create(nullptr)) {
    description[0] = '\0';
}

micaps_data4::micaps_data4(const micaps_data4& other) : block(other.block->acquire()) {
    copy_header(other);
}

micaps_data4& micaps_data4::operator=(const micaps_data4& other) {
    if (this == &other) return *this;
    // Acquiring before releasing leaves the count unchanged when both grids already share one
    // block.
    data_smartPtr<double>* shared = other.block->acquire();
    data_smartPtr<double>::release(block);
    block = shared;
    copy_header(other);
    return *this;
}

micaps_data4::~micaps_data4() { data_smartPtr<double>::release(block); }

void micaps_data4::copy_header(const micaps_data4& other) {
    memcpy(description, other.description, sizeof description);
    description[sizeof description - 1] = '\0';
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    forecast_hour = other.forecast_hour;
    level = other.level;
    level_type = other.level_type;
    lon_step = other.lon_step;
    lat_step = other.lat_step;
    lon_start = other.lon_start;
    lon_end = other.lon_end;
    lat_start = other.lat_start;
    lat_end = other.lat_end;
    nx = other.nx;
    ny = other.ny;
    contour_interval = other.contour_interval;
    contour_first = other.contour_first;
    contour_last = other.contour_last;
    projection = other.projection;
    projection_param = other.projection_param;
    bold_value = other.bold_value;
}

data_smartPtr<double>* micaps_data4::set_gridPtr(double* values) {
    data_smartPtr<double>* fresh = data_smartPtr<double>::create(values);
    if (!fresh) {
        reader_message("micaps_data4::set_gridPtr(): memory allocation error.\n");
        return block;
    }
    data_smartPtr<double>::release(block);
    block = fresh;
    return block;
}

// The target keeps its own block, so the caller has to supply values that match the copied nx and
// ny. With projection set to 0, the target is marked as a longitude-latitude grid, and the
// source's projection parameters are not carried over.
void data4copy(micaps_data4& target, const micaps_data4& source) {
    copy_grid_header(target, source);
    target.level_type = source.level_type;
    target.contour_interval = source.contour_interval;
    target.contour_first = source.contour_first;
    target.contour_last = source.contour_last;
    target.projection = 0;
    target.bold_value = 0;
}

namespace {

// Point count along one axis from its bounds and signed step, rounded (9.9999 counts as 10).
int axis_count(double start, double end, double step) {
    // The signs of distance and step cancel: 50 to 10 by -2.5 is 16 steps, so 17 points. A step
    // that points away from the end gives a count below 1, as 0 to 10 by -1 gives -9, which the
    // callers test for.
    return static_cast<int>(std::floor((end - start) / step + 0.5)) + 1;
}

// Snaps [req_min, req_max] onto the axis start..end (count points, spacing |step|): first index
// and last index of the sub-range, in the axis' own order, and the snapped bounds.
void snap_axis(double start, double end, double step, int count, double req_min, double req_max,
               double& new_start, double& new_end, int& first, int& last) {
    double a = std::fabs(step);
    double x = std::min(start, end);
    int i = 0;
    // The walk runs upward from the smaller bound, whichever way the axis is stored. On an axis 0
    // to 10 by 1, a request of 2.5 to 6.2 gives 3 to 7: both ends move up to the next grid point.
    // A request wholly outside the axis leaves the one point at the nearer edge, because the index
    // limits stop the walk.
    while (x < req_min && i < count - 1) {
        x += a;
        ++i;
    }
    new_start = x;
    int d = i;
    while (x < req_max && x < std::max(start, end) && d < count - 1) {
        x += a;
        ++d;
    }
    new_end = x;
    // The indexes found so far count from the smaller bound, so an axis stored downward needs them
    // mirrored. For 50 to 10 by -10 and a request of 15 to 35, the walk finds 20 to 40 at indexes
    // 1 and 3 of 5; mirrored, the first is 5 - 3 - 1 = 1 (40) and the last 5 - 1 - 1 = 3 (20).
    if (start > end) {
        std::swap(new_start, new_end);
        int first_desc = count - d - 1;
        d = count - i - 1;
        i = first_desc;
    }
    first = i;
    last = d;
}

}  // namespace

bool find_clip_region(double lon_min, double lon_max, double lat_min, double lat_max,
                      double lon_step, double lat_step, double& lon_start, double& lon_end,
                      double& lat_start, double& lat_end, int& first_column, int& first_row) {
    // A zero or non-finite step has no grid points to snap to, and no map places longitudes
    // beyond a hundred turns (adding a turn to 1e300 changes nothing): the whole grid stays.
    const double kFarthest = 36000;
    // The longitude tests are written as !(x <= limit) because a comparison with NaN is false, so
    // a NaN bound is caught too. The limit also keeps the turn loops below to about a hundred
    // rounds.
    if (!(std::isfinite(lon_step) && std::isfinite(lat_step)) || lon_step == 0 || lat_step == 0 ||
        !(std::fabs(lon_start) <= kFarthest) || !(std::fabs(lon_end) <= kFarthest) ||
        !std::isfinite(lat_start) || !std::isfinite(lat_end)) {
        first_column = 0;
        first_row = 0;
        return false;
    }
    double o = lon_start, w = lon_end, t = 0;
    // Both bounds move by the same whole turns, which keeps the width, and t remembers the shift.
    // A grid from 370 to 400 is searched as 10 to 40 with t = 360.
    while (o < -360 || w < -360) {
        o += 360;
        w += 360;
        t -= 360;
    }
    while (o > 360 || w > 360) {
        o -= 360;
        w -= 360;
        t += 360;
    }
    int m = axis_count(lon_start, lon_end, lon_step);
    int n = axis_count(lat_start, lat_end, lat_step);
    if (m < 1 || n < 1) {
        first_column = 0;
        first_row = 0;
        return false;
    }
    double new_lon_start, new_lon_end, new_lat_start, new_lat_end;
    int i, d, j, h;
    snap_axis(o, w, lon_step, m, lon_min, lon_max, new_lon_start, new_lon_end, i, d);
    snap_axis(lat_start, lat_end, lat_step, n, lat_min, lat_max, new_lat_start, new_lat_end, j, h);
    // Adding the shift back returns the longitudes in the grid's own numbering, so 20 in that
    // example becomes 380.
    lon_start = new_lon_start + t;
    lon_end = new_lon_end + t;
    lat_start = new_lat_start;
    lat_end = new_lat_end;
    first_column = i;
    first_row = j;
    return !(j == 0 && h == n - 1 && i == 0 && d == m - 1);
}

void micaps_data4::clip(double lon_min, double lon_max, double lat_min, double lat_max,
                        int element_id) {
    // The search overwrites its bounds, so it works on copies; an early return then leaves the
    // grid as it was.
    double new_lon_start = lon_start, new_lon_end = lon_end;
    double new_lat_start = lat_start, new_lat_end = lat_end;
    int c0 = 0, r0 = 0;
    if (!find_clip_region(lon_min, lon_max, lat_min, lat_max, lon_step, lat_step, new_lon_start,
                          new_lon_end, new_lat_start, new_lat_end, c0, r0))
        return;
    int new_ny = axis_count(new_lat_start, new_lat_end, lat_step);
    int new_nx = axis_count(new_lon_start, new_lon_end, lon_step);
    // The header may disagree with the value count: never read outside the array.
    if (new_nx > nx - c0) {
        // With bounds 0 to 10 by 1 but only 8 columns, a cut from column 2 would ask for 9; it
        // gets 8 - 2 = 6, and the end longitude becomes 2 + 5 = 7.
        new_nx = nx - c0;
        new_lon_end = new_lon_start + (new_nx - 1) * lon_step;
    }
    if (new_ny > ny - r0) {
        new_ny = ny - r0;
        new_lat_end = new_lat_start + (new_ny - 1) * lat_step;
    }
    // A first column or row beyond the real array has made the count zero or negative by now, and
    // an empty block has nothing to copy.
    if (new_nx < 1 || new_ny < 1 || !block->values) return;
    double* values =
        static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(new_nx) * new_ny));
    if (!values) {
        reader_message("Memory allocation error in micaps_data4::clip()\n");
        return;
    }
    double minimum = DBL_MAX, maximum = -DBL_MAX;
    for (int r = 0; r < new_ny; ++r) {
        // Rows are still spaced by the old nx, so the member must not take its new value before
        // this loop is done.
        const double* row = block->values + static_cast<size_t>(r0 + r) * nx + c0;
        for (int k = 0; k < new_nx; ++k) {
            double v = row[k];
            values[static_cast<size_t>(r) * new_nx + k] = v;
            if (v == undef) continue;  // missing values would spoil the levels
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    lon_start = new_lon_start;
    lon_end = new_lon_end;
    lat_start = new_lat_start;
    lat_end = new_lat_end;
    nx = new_nx;
    ny = new_ny;
    // This drops the hold on the old block, so row pointers into it must not be used afterwards.
    set_gridPtr(values);
    calccontourvalues(element_id, level, minimum, maximum, &contour_first, &contour_interval,
                      &contour_last);
}
