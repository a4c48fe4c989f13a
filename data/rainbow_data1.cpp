/*
 * Manages the record's value block and computes how many values its header describes. The header
 * fields and lists are copied per record while the block is shared, so each copy acquires it and
 * each destructor releases it. setDataPtr() replaces the block of one record only, and data_size
 * must be set separately to match.
 */
#include "data/rainbow_data1.h"

#include <cstring>

// Even an empty record gets a block object around a null array, because dataPtr() and copying
// dereference block unchecked.
rainbow_data1::rainbow_data1()
    : year(0),
      month(0),
      day(0),
      hour(0),
      forecast_hour(0),
      time_count(0),
      variable_count(0),
      undef(9999),
      data_size(0),
      block(data_smartPtr<double>::create(nullptr)) {
    memset(title, 0, sizeof title);
}

rainbow_data1::rainbow_data1(const rainbow_data1& other)
    : year(other.year),
      month(other.month),
      day(other.day),
      hour(other.hour),
      forecast_hour(other.forecast_hour),
      time_count(other.time_count),
      times(other.times),
      variable_count(other.variable_count),
      variables(other.variables),
      undef(other.undef),
      data_size(other.data_size),
      block(other.block->acquire()) {
    memcpy(title, other.title, sizeof title);
}

rainbow_data1& rainbow_data1::operator=(const rainbow_data1& other) {
    if (this == &other) return *this;
    data_smartPtr<double>* shared = other.block->acquire();
    data_smartPtr<double>::release(block);
    block = shared;
    memcpy(title, other.title, sizeof title);
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    forecast_hour = other.forecast_hour;
    time_count = other.time_count;
    times = other.times;
    variable_count = other.variable_count;
    variables = other.variables;
    undef = other.undef;
    data_size = other.data_size;
    return *this;
}

rainbow_data1::~rainbow_data1() { data_smartPtr<double>::release(block); }

// The new holder is created before the old one is released, so on failure the record keeps its
// former block. The array is freed in that case, so the caller gives it up either way.
data_smartPtr<double>* rainbow_data1::setDataPtr(double* values) {
    data_smartPtr<double>* fresh = data_smartPtr<double>::create(values);
    if (!fresh) {
        free(values);
        return nullptr;
    }
    data_smartPtr<double>::release(block);
    block = fresh;
    return block;
}

int64_t rainbow_data1::expected_value_count() const {
    // Keeps the result small enough for callers to multiply it by 8 for a byte size.
    const int64_t limit = INT64_MAX / 16;
    int64_t total = 0;
    for (const rainbow_data1_variable& v : variables) {
        if (v.nx < 0 || v.ny < 0 || v.level_count < 0 || time_count < 0) return -1;
        int64_t n = int64_t(v.nx) * v.ny;
        if (n > limit) return -1;
        // Dividing the limit tests the product before it is formed; a zero count skips the
        // division and makes the product 0.
        if (v.level_count && n > limit / v.level_count) return -1;
        n *= v.level_count;
        if (time_count && n > limit / time_count) return -1;
        n *= time_count;
        if (total > limit - n) return -1;
        total += n;
    }
    return total;
}
