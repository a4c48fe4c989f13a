#pragma once
// Barnes analysis: Gaussian distance weights in great-circle degrees, a first pass from the
// observations and five correction passes with narrowing weights and radii. Grid points that
// no station reaches are missing.
#include "analysis/daBase.h"

class daBarnes : public daBase {
  public:
    daBarnes() = default;
    void init();  // kappa 0.25 deg^2, radius 20 deg, gamma 0.3
    double* assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1, int n,
                       double undef, int* column_codes, double* station_table, int* grid_codes,
                       double* grids, tagDAPARAM* param) override;
    void firstPass(double* grid, const double* lons, const double* lats);
    // Bilinear field value at every station strictly inside the area; others keep theirs.
    void computeStaVal(double* station_values, double* grid, double dlon, double dlat);
    void secondPass(double* grid, const double* lons, const double* lats,
                    const double* station_values, int pass);

    double kappa = 0.25;
    double radius = 20.0;
    double gamma = 0.3;
    double missing = 9999.0;  // value of grid points beyond every station's reach

  private:
    // Accumulates, for each station in order, its weighted contribution over the grid points
    // within sqrt(r2) degrees; weight(d2) gives the weight, term(k) the station's value.
    template <typename Weight, typename Term>
    void accumulate(const double* lons, const double* lats, double r2, bool exactOnly,
                    Weight weight, Term term, std::vector<double>& S, std::vector<double>& W,
                    std::vector<int>& taken) const;
    std::vector<int> used_;             // stations with a valid value and position
    mutable std::vector<double> unit_;  // unit vectors of the grid points, 3 per point
    double undef_ = 9999.0;
};
