#pragma once
// General two-dimensional grid with plain-number axes (cross sections). Copies share the values.
#include <vector>

#include "data/data_smartPtr.h"

class micaps_data24 {
  public:
    static const double undef;  // missing value, 9999

    char description[128];
    int year, month, day, hour;
    int forecast_hour;
    double x_start, x_step, x_end;
    double y_start, y_step, y_end;
    int nx, ny;
    std::vector<double> levels;                            // the level of each row
    double contour_first, contour_interval, contour_last;  // note the order
    int projection;
    double bold_value;

    micaps_data24();
    micaps_data24(const micaps_data24& other);
    micaps_data24& operator=(const micaps_data24& other);
    ~micaps_data24();

    // Takes ownership of a malloc'ed nx x ny array (null: empty block).
    data_smartPtr<double>* set_gridPtr(double* values);
    double* gridPtr() const { return block->values; }

  private:
    void copy_header(const micaps_data24& other);
    data_smartPtr<double>* block;
};
