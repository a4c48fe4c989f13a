// Small helpers shared by the index functions.
#ifndef TALVIX_ANALYSIS_TLOGP_INDEX_SUPPORT_H
#define TALVIX_ANALYSIS_TLOGP_INDEX_SUPPORT_H

#include <cmath>

#include "analysis/tag_physics_layer.h"
#include "analysis/tlogp_levels.h"
#include "analysis/tlogp_thermo.h"

namespace tlogp_support {

const double kMiss = kTlogpMissing;
const double kCp = 1004.842;
const double kG = 9.81;
const double kL = 2501000.0;
const double kRd = 287.05;

inline bool known(double x) { return !tlogp_missing(x); }

// The standard level at exactly p hPa (first valid level there), or null.
inline const tag_physics_layer* level_at(const tag_physics_layer* layers, int n, double p) {
    int i = get_layer_p(layers, n, p);
    return i < 0 ? nullptr : layers + i;
}

inline bool has_wind(const tag_physics_layer& l) {
    return known(l.wind_speed) && known(l.wind_dir);
}

// Lowest valid pressure of the array (where every search above ends); 0 when none.
inline double top_pressure(const tag_physics_layer* layers, int n) {
    double top = 0;
    for (int i = 0; i < n; ++i)
        if (layers[i].valid && layers[i].p > 0 && (top == 0 || layers[i].p < top))
            top = layers[i].p;
    return top;
}

// Sum of the positive runs of a profile in ln p (trapezoids), as CAPE and CIN
// integrate: feed the steps from the bottom up.
class PositiveArea {
  public:
    void add(double p, double dT) {
        if (!(dT > 0)) {
            prev_positive_ = false;
            return;
        }
        if (prev_positive_) sum_ += (std::log(p_prev_) - std::log(p)) * (dT_prev_ + dT) / 2;
        prev_positive_ = true;
        p_prev_ = p;
        dT_prev_ = dT;
    }
    double sum() const { return sum_; }

  private:
    bool prev_positive_ = false;
    double p_prev_ = 0, dT_prev_ = 0, sum_ = 0;
};

}  // namespace tlogp_support

#endif
