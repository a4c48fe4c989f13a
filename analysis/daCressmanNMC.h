#pragma once
// Customised Cressman analysis: stations screened by the quality control, the first guess
// prepared (Gaussian smoothing for temperature, a flat mean over the Tibetan plateau for
// sea-level pressure), and, when smoothing is asked for, extrema sharpened, the scans run
// again and the grid smoothed by the multilevel B-spline.
#include "analysis/daCressman.h"

class daCressmanNMC : public daCressman {
  public:
    daCressmanNMC() = default;
    double* assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1, int n,
                       double undef, int* column_codes, double* station_table, int* grid_codes,
                       double* grids, tagDAPARAM* param) override;
    // Grid points in the box get the mean of the accepted stations in it; none: untouched.
    void neutralizeTibetPlateau(double* grid, double lon_min, double lon_max, double lat_min,
                                double lat_max, double dlon, double dlat, unsigned short* accepted);
    // Moves listed extreme stations' values (in the caller's table) away from the field near
    // matching grid extrema.
    void extremaCompensate(double* grid, int nx, int ny, double lon0, double lat0, double dlon,
                           double dlat, tagDAPARAM* param);
};
