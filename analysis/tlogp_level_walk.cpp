/*
 * Keeps separate cursors for near and far queries and resumes each from its last position. A query
 * first rejects pressures outside the sounding, then moves its cursor up to the bracketing level,
 * and blend interpolates linearly in ln p. Logarithms of the bracketing levels are kept between
 * queries. Queries change this state, so one object serves one walk at a time, and the level array
 * must outlive it unchanged.
 */
#include "analysis/tlogp_level_walk.h"

#include <cmath>

#include "analysis/tlogp_thermo.h"

namespace {

bool usable(const tag_physics_layer& l) { return l.valid && l.p > 0 && l.p <= kTlogpMaxPressure; }

void blend(double& t, double& td, const tag_physics_layer& lo, const tag_physics_layer& up,
           double ln_p, double ln_lo, double ln_up) {
    double lambda = (ln_p - ln_lo) / (ln_up - ln_lo);
    t = lo.t + (up.t - lo.t) * lambda;
    td = lo.td + (up.td - lo.td) * lambda;
}

}  // namespace

// A null array is treated as empty, so no first level is found and both queries return false.
tlogp_level_walk::tlogp_level_walk(const tag_physics_layer* layers, int n)
    : layers_(layers),
      n_(layers ? n : 0),
      first_(-1),
      near_p_(-1),
      far_p_(-1),
      near_lo_(-1),
      near_up_(-1),
      far_up_(-1) {
    first_ = next_valid(-1);
}

double tlogp_level_walk::ln_p(int i, Log& slot) {
    if (slot.level != i) {
        slot.level = i;
        slot.value = std::log(layers_[i].p);
    }
    return slot.value;
}

int tlogp_level_walk::next_valid(int i) const {
    for (int k = i + 1; k < n_; ++k)
        if (usable(layers_[k])) return k;
    return -1;
}

bool tlogp_level_walk::near(double p, double& t, double& td) {
    if (first_ < 0 || !(p > 0) || p > layers_[first_].p) return false;
    // The cursor only moves upwards, so a higher pressure needs a fresh bracket.
    if (near_p_ < 0 || p > near_p_) {
        near_lo_ = first_;
        near_up_ = next_valid(first_);
    }
    near_p_ = p;
    // The stopping level of a lower pressure is never below that of a higher one.
    while (near_up_ >= 0 &&
           (p < layers_[near_up_].p || layers_[near_up_].p == layers_[near_lo_].p)) {
        near_lo_ = near_up_;
        near_up_ = next_valid(near_up_);
    }
    // No usable level lies at or above p; t and td stay as the caller left them.
    if (near_up_ < 0) return false;
    blend(t, td, layers_[near_lo_], layers_[near_up_], std::log(p), ln_p(near_lo_, logs_[0]),
          ln_p(near_up_, logs_[1]));
    return true;
}

bool tlogp_level_walk::far(double p, double& t, double& td) {
    if (first_ < 0 || !(p > 0) || p > layers_[first_].p) return false;
    if (far_p_ < 0 || p > far_p_) far_up_ = next_valid(first_);
    far_p_ = p;
    // The lower end is fixed at the first level. A level that repeats its pressure cannot be the
    // upper end, since the difference of logarithms would be zero.
    const double p0 = layers_[first_].p;
    while (far_up_ >= 0 && !(layers_[far_up_].p <= p && layers_[far_up_].p != p0))
        far_up_ = next_valid(far_up_);
    if (far_up_ < 0) return false;
    blend(t, td, layers_[first_], layers_[far_up_], std::log(p), ln_p(first_, logs_[2]),
          ln_p(far_up_, logs_[3]));
    return true;
}
