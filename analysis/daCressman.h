#pragma once
// Successive-correction (Cressman) analysis: a start field (first guess or the station mean)
// corrected in up to five scans of shrinking radius; stations departing from the field by
// more than the scan's limit are dropped. From the second scan on, stations reporting a wind
// also contribute a geostrophic estimate (sea-level pressure and height only).
#include "analysis/daBase.h"

class daCressman : public daBase {
  public:
    daCressman() = default;
    void init();  // weight factors, radii (grid steps) and rejection limits
    double* assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1, int n,
                       double undef, int* column_codes, double* station_table, int* grid_codes,
                       double* grids, tagDAPARAM* param) override;
    // The scans, in place on grid; marks rejected stations with cell -1.
    void do_cressman(double* grid, double* gx, double* gy, double* fx, double* fy, int* cell, int n,
                     int nx, int ny, double undef);

    double weightFactor = 1.0;
    double windWeightFactor = 0.25;
    int scans = 5;
    double radii[5] = {25, 10, 5, 2, 1};      // grid steps
    double limits[5] = {24, 21, 18, 15, 10};  // element units

  protected:
    // False (one line naming who) unless every scan's radius is positive and finite.
    bool radiiValid(const char* who) const;
    // The common start of an assimilation: scan count (out of range: 5), data pointers,
    // geometry, radii and element kind; false (one line naming who) when it cannot go on.
    bool prepare(const char* who, int nx, int ny, double lon0, double lon1, double lat0,
                 double lat1, int n, int* column_codes, double* station_table, int* grid_codes,
                 double* grids, tagDAPARAM* param);
    // Bilinear value of the grid at station l from its cell and position in the cell.
    static double interpolated(const double* grid, int nx, int cell, double fx, double fy);
    // Grid-unit position of each station; cell -1 for stations not used. Returns the count used.
    int locateStations(double* gx, double* gy, double* fx, double* fy, int* cell, double undef,
                       bool wrapLongitude, const unsigned short* accepted, double& mean) const;
    int elementKind_ = -1;  // of the running assimilation, for the geostrophic factor
};
