// Moist adiabats T(ln p, theta_se) tabulated once per process, on 1 to 2000 hPa
// and -100 to 180 deg C of theta_se. tlogp_moist_adiabat_lookup answers what
// the 0.1 deg C bisection (tlogp_moist_adiabat_search with tolerance 0.1)
// answers, to the last bit: the table only says which 0.1 deg C step of the
// bisection holds the adiabat, and theta_se_s is evaluated where the table
// cannot tell. Outside the table the bisection runs as before.
#ifndef TALVIX_ANALYSIS_TLOGP_MOIST_ADIABAT_TABLE_H
#define TALVIX_ANALYSIS_TLOGP_MOIST_ADIABAT_TABLE_H

double tlogp_moist_adiabat_lookup(double p,
                                  double theta_se);  // hPa, deg C -> deg C; 9999 when missing

// Width of the steps among whose middles the bisection answers (deg C): the
// answer lies within half a step of the true adiabat.
const double kTlogpMoistAdiabatStep = 200.0 / 2048.0;

// Bounds of the true adiabat at p (deg C); false outside the table.
bool tlogp_moist_adiabat_bounds(double p, double theta_se, double& low, double& high);

#endif
