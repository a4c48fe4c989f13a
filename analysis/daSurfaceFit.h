#pragma once
// Surface fitting: the grid minimising a roughness term (squared second differences along
// both axes, the zonal one weighted by (1/cos lat)^4) plus the squared misfit between the
// bilinearly interpolated surface and each station, by Polak-Ribiere conjugate gradients.
// Without a first guess the start values come from the same fit on coarser grids.
#include "analysis/daBase.h"

class daSurfaceFit : public daBase {
  public:
    daSurfaceFit() = default;
    double* assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1, int n,
                       double undef, int* column_codes, double* station_table, int* grid_codes,
                       double* grids, tagDAPARAM* param) override;
};

// Fits in place on x (nlon x nlat values, longitude-major: column i, row j at i * nlat + j,
// holding the start values). stations: m rows of { lon, lat, value }. False when the
// minimisation did not converge (x then holds the last iterate).
bool oav(double sm, int m, double (*stations)[3], int nlon, int nlat, double dlon, double dlat,
         double slon, double slat, double* x);
// Sets the problem up without fitting, for f0_cl and df0_cl; oav_release drops it.
void oav_setup(double sm, int m, double (*stations)[3], int nlon, int nlat, double dlon,
               double dlat, double slon, double slat);
void oav_release();
double f0_cl(double* x);                   // cost of the problem set up by oav
void df0_cl(double* x, double* gradient);  // its gradient
// Minimises f from x in place; 0 on convergence, 1 when 10000 iterations did not suffice.
int frprmn2(int n, double ftol, double* x, double (*f)(double*), void (*df)(double*, double*),
            double unused);
