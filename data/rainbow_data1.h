#pragma once
// The gridded "rainbow" type-1 record: several variables over common times, each with its own
// levels and latitude-longitude geometry, all values in one shared block of doubles laid out
// variable by variable, time by time, level by level, each grid ny rows of nx values.
// Copies share the block, as micaps_data4 copies do.
#include <cstdint>
#include <vector>

#include "data/data_smartPtr.h"

struct rainbow_data1_variable {
    int element_id = 0;  // physics element id
    int level_type = 0;  // level type code
    int nx = 0, ny = 0;
    double lon_start = 0, lon_step = 0, lon_end = 0;  // degrees
    double lat_start = 0, lat_step = 0, lat_end = 0;  // degrees
    int level_count = 0;
    std::vector<double> levels;
};

class rainbow_data1 {
  public:
    char title[128];
    int year, month, day, hour, forecast_hour;  // the first grid's date
    int time_count;
    std::vector<int> times;  // hours after the first time
    int variable_count;
    std::vector<rainbow_data1_variable> variables;
    double undef;       // missing value
    int64_t data_size;  // bytes of the value block

    rainbow_data1();
    rainbow_data1(const rainbow_data1& other);
    rainbow_data1& operator=(const rainbow_data1& other);
    ~rainbow_data1();

    // Takes ownership of a malloc'ed array (null: empty block); returns the new block.
    data_smartPtr<double>* setDataPtr(double* values);
    double* dataPtr() const { return block->values; }

    // Values of all grids the header describes: sum of nx * ny * levels * times; -1 on overflow.
    int64_t expected_value_count() const;

  private:
    data_smartPtr<double>* block;
};
