// Near and far log-pressure interpolation for pressures visited from the
// bottom of a sounding upwards, as the parcel walks do. Each answer equals
// that of interpolate_t_at_p_near / interpolate_t_at_p_far; the bracketing
// level is sought from where the previous, higher pressure found it, so a
// whole walk costs one pass over the levels. A higher pressure than the last
// starts again from the surface.
#ifndef TALVIX_ANALYSIS_TLOGP_LEVEL_WALK_H
#define TALVIX_ANALYSIS_TLOGP_LEVEL_WALK_H

#include "analysis/tag_physics_layer.h"

class tlogp_level_walk {
  public:
    tlogp_level_walk(const tag_physics_layer* layers, int n);
    bool near(double p, double& t, double& td);  // hPa -> deg C
    bool far(double p, double& t, double& td);

  private:
    int next_valid(int i) const;
    struct Log {
        int level = -1;
        double value = 0;
    };
    double ln_p(int i, Log& slot);  // ln of the pressure of level i, kept in slot while i is in use
    Log logs_[4];                   // near lower and upper, far lower and upper
    const tag_physics_layer* layers_;
    int n_;
    int first_;                       // first valid level, -1 when none
    double near_p_, far_p_;           // last pressures asked
    int near_lo_, near_up_, far_up_;  // where the last answers were found
};

#endif
