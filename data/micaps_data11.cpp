/*
 * Keeps a wind grid as a header copied by value and two reference-counted blocks, one for each
 * component. Copying takes a further hold on the other object's blocks, the destructor gives both
 * holds back, and a setter swaps in a new block for this object, so other copies keep the old
 * values. Without values a component still has a block, whose value pointer is null.
 */
#include "data/micaps_data11.h"

#include <cstdio>
#include <cstring>
#include "data/gridHeader.h"
#include "data/micaps_data4.h"
#include "util/mReaderMessage.h"

const double micaps_data11::undef = 9999.0;

micaps_data11::micaps_data11()
    : year(0),
      month(0),
      day(0),
      hour(0),
      forecast_hour(0),
      level(0),
      lon_step(0),
      lat_step(0),
      lon_start(0),
      lon_end(0),
      lat_start(0),
      lat_end(0),
      nx(0),
      ny(0),
      block_u(data_smartPtr<double>::create(nullptr)),
      block_v(data_smartPtr<double>::create(nullptr)) {
    description[0] = '\0';
}

micaps_data11::micaps_data11(const micaps_data11& other)
    : block_u(other.block_u->acquire()), block_v(other.block_v->acquire()) {
    copy_header(other);
}

micaps_data11& micaps_data11::operator=(const micaps_data11& other) {
    if (this == &other) return *this;
    // Both new holds are taken before the old ones are dropped, so objects that already share
    // blocks end with unchanged counts.
    data_smartPtr<double>* u = other.block_u->acquire();
    data_smartPtr<double>* v = other.block_v->acquire();
    data_smartPtr<double>::release(block_u);
    data_smartPtr<double>::release(block_v);
    block_u = u;
    block_v = v;
    copy_header(other);
    return *this;
}

micaps_data11::~micaps_data11() {
    data_smartPtr<double>::release(block_u);
    data_smartPtr<double>::release(block_v);
}

void micaps_data11::copy_header(const micaps_data11& other) {
    copy_grid_header(*this, other);
    // The grid header shared with micaps_data4 has no vertical axis, so the levels are copied
    // here.
    levels = other.levels;
}

static data_smartPtr<double>* replace_block(data_smartPtr<double>*& block, double* values) {
    // The new block is made first: if that fails, the old one stays in place and is returned, so
    // the result does not reveal the failure.
    data_smartPtr<double>* fresh = data_smartPtr<double>::create(values);
    if (!fresh) {
        reader_message("micaps_data11::set_gridPtr(): memory allocation error.\n");
        return block;
    }
    data_smartPtr<double>::release(block);
    block = fresh;
    return block;
}

data_smartPtr<double>* micaps_data11::set_gridPtrU(double* values) {
    return replace_block(block_u, values);
}

data_smartPtr<double>* micaps_data11::set_gridPtrV(double* values) {
    return replace_block(block_v, values);
}

void copy_wind_header(micaps_data4& grid, const micaps_data11& wind) {
    copy_grid_header(grid, wind);
}
