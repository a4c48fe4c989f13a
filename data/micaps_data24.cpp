/*
 * Keeps a cross-section grid as plain header fields and one reference-counted block of values.
 * Copies share that block, so copying costs the same for a small and a large grid apart from the
 * list of levels. set_gridPtr() gives this object a block of its own and leaves the other holders
 * on the old one. It does not touch nx and ny, which the caller must keep in step with the array.
 */
#include "data/micaps_data24.h"

#include <cstdio>
#include <cstring>
#include "util/mReaderMessage.h"

const double micaps_data24::undef = 9999.0;

micaps_data24::micaps_data24()
    : year(0),
      month(0),
      day(0),
      hour(0),
      forecast_hour(0),
      x_start(0),
      x_step(0),
      x_end(0),
      y_start(0),
      y_step(0),
      y_end(0),
      nx(0),
      ny(0),
      contour_first(0),
      contour_interval(0),
      contour_last(0),
      projection(0),
      bold_value(0),
      block(data_smartPtr<double>::create(nullptr)) {
    description[0] = '\0';
}

micaps_data24::micaps_data24(const micaps_data24& other) : block(other.block->acquire()) {
    copy_header(other);
}

micaps_data24& micaps_data24::operator=(const micaps_data24& other) {
    if (this == &other) return *this;
    // The hold on the other grid's block comes before the release, so assigning between grids that
    // already share it leaves the count as it was.
    data_smartPtr<double>* shared = other.block->acquire();
    data_smartPtr<double>::release(block);
    block = shared;
    copy_header(other);
    return *this;
}

micaps_data24::~micaps_data24() { data_smartPtr<double>::release(block); }

// Both the copy constructor and the assignment rely on this list of fields; one left out would
// stay unset in a newly constructed copy.
void micaps_data24::copy_header(const micaps_data24& other) {
    memcpy(description, other.description, sizeof description);
    description[sizeof description - 1] = '\0';
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    forecast_hour = other.forecast_hour;
    x_start = other.x_start;
    x_step = other.x_step;
    x_end = other.x_end;
    y_start = other.y_start;
    y_step = other.y_step;
    y_end = other.y_end;
    nx = other.nx;
    ny = other.ny;
    levels = other.levels;
    contour_first = other.contour_first;
    contour_interval = other.contour_interval;
    contour_last = other.contour_last;
    projection = other.projection;
    bold_value = other.bold_value;
}

data_smartPtr<double>* micaps_data24::set_gridPtr(double* values) {
    data_smartPtr<double>* fresh = data_smartPtr<double>::create(values);
    if (!fresh) {
        reader_message("micaps_data24::set_gridPtr(): memory allocation error.\n");
        return block;
    }
    data_smartPtr<double>::release(block);
    block = fresh;
    return block;
}
