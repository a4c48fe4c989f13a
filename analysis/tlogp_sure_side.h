// Runs of 0.1 hPa steps over which a parcel on the moist adiabat of theta_se
// is surely colder or surely warmer than the sounding, as t_wet_adiabat
// compares: the parcel walks pass over them without evaluating each step.
// Only levels sorted by falling pressure are taken; others give no runs.
#ifndef TALVIX_ANALYSIS_TLOGP_SURE_SIDE_H
#define TALVIX_ANALYSIS_TLOGP_SURE_SIDE_H

#include "analysis/tag_physics_layer.h"

class tlogp_sure_side {
  public:
    tlogp_sure_side(const tag_physics_layer* layers, int n, double theta_se);
    // At p (hPa) with sounding temperature te (deg C, as the level walk gives
    // it): side -1 when t_wet_adiabat(p) < te surely, +1 when > te surely,
    // else 0; returns how many further steps above p keep that side.
    long steps(double p, double te, int& side) const;

  private:
    double theta_se_;
    bool sorted_ = true;
    double top_ = 0;              // lowest pressure of the levels, hPa
    double fall_ = 0, rise_ = 0;  // largest fall and rise of te upward, deg C per unit ln p
};

#endif
