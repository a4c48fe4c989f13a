#pragma once
// Longitude-latitude grid of doubles with the header of a MICAPS type-4 file.
// Copies share one reference-counted value block (constant-time copy);
// a private copy of the values is made with malloc + set_gridPtr.
#include "data/data_smartPtr.h"

// Parameters of a grid's own map projection beyond those kept in the header fields.
struct tagGridProjection {
    double standard_parallel1, standard_parallel2;  // degrees, Lambert conformal
    double earth_major, earth_minor;                // m; equal for a sphere, 0 for WGS84
};

class micaps_data4 {
  public:
    static const double undef;  // missing value, 9999

    char description[128];
    int year, month, day, hour;  // four-digit year
    int forecast_hour;           // hours after the base time
    int level;                   // hPa for isobaric levels
    int level_type;              // level type code of model readers; 0 from MICAPS files
    double lon_step, lat_step;   // degrees; lat_step < 0 when rows run north to south
    double lon_start, lon_end, lat_start, lat_end;         // degrees, first and last grid point
    int nx, ny;                                            // columns, rows
    double contour_interval, contour_first, contour_last;  // or a model reader's locator
    // 0 lon-lat; 20 polar stereographic, 30 Lambert conformal: then lon_start and lat_start
    // are the first grid point, lon_end the orientation longitude, lat_end the latitude where
    // the grid length is true, the steps are metres (signed by the scanning direction).
    int projection;
    tagGridProjection projection_param;
    double bold_value;

    micaps_data4();
    micaps_data4(const micaps_data4& other);
    micaps_data4& operator=(const micaps_data4& other);
    ~micaps_data4();

    // Takes ownership of a malloc'ed array (null: empty block); returns the new block.
    data_smartPtr<double>* set_gridPtr(double* values);
    double* gridPtr() const { return block->values; }  // row-major ny x nx, or null
    data_smartPtr<double>* gridBlock() const { return block; }

    // Cuts the grid to the points inside the area (degrees) and recomputes its contour fields.
    void clip(double lon_min, double lon_max, double lat_min, double lat_max, int element_id);

  private:
    void copy_header(const micaps_data4& other);
    data_smartPtr<double>* block;
};

// Copies description and geometry (not the values); target projection and bold value become 0.
void data4copy(micaps_data4& target, const micaps_data4& source);

// Index arithmetic of clip. In: the requested area, the grid's signed steps and (in the four
// references) the grid's bounds. Out: the area snapped to grid points and the column and row
// of its first point. True when the sub-area differs from the whole grid.
bool find_clip_region(double lon_min, double lon_max, double lat_min, double lat_max,
                      double lon_step, double lat_step, double& lon_start, double& lon_end,
                      double& lat_start, double& lat_end, int& first_column, int& first_row);
