#pragma once
// Two-component (U, V) wind grid of MICAPS type 11 and of cross-section wind fields.
// Rows run south to north after the type-11 reader. Copies share both value blocks.
#include <vector>

#include "data/data_smartPtr.h"

class micaps_data4;

class micaps_data11 {
  public:
    static const double undef;  // missing value, 9999

    char description[128];
    int year, month, day, hour;
    int forecast_hour;  // hours
    int level;
    double lon_step, lat_step;                      // degrees
    double lon_start, lon_end, lat_start, lat_end;  // degrees
    int nx, ny;
    std::vector<double> levels;  // vertical axis values (cross sections); empty from files

    micaps_data11();
    micaps_data11(const micaps_data11& other);
    micaps_data11& operator=(const micaps_data11& other);
    ~micaps_data11();

    // Take ownership of malloc'ed nx x ny arrays (null: empty block); return the new block.
    data_smartPtr<double>* set_gridPtrU(double* values);
    data_smartPtr<double>* set_gridPtrV(double* values);
    double* gridPtrU() const { return block_u->values; }
    double* gridPtrV() const { return block_v->values; }

  private:
    void copy_header(const micaps_data11& other);
    data_smartPtr<double>* block_u;
    data_smartPtr<double>* block_v;
};

// Gives a grid of a value worked out from the wind (its speed, divergence) the wind's header:
// description, time, level, area and size.
void copy_wind_header(micaps_data4& grid, const micaps_data11& wind);
