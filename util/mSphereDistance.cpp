/*
 * Computes the distance between two points given in degrees by two formulas on the same sphere,
 * each finding the central angle in radians and multiplying it by the radius.
 */
#include "util/mSphereDistance.h"

#include <cmath>

namespace {
const double kRadius = 6371110.0;
const double kRad = M_PI / 180.0;
}  // namespace

double spheredist(double lon1, double lat1, double lon2, double lat2, double* degrees) {
    double p1 = lat1 * kRad, p2 = lat2 * kRad;
    double c = std::sin(p1) * std::sin(p2) +
               std::cos(p1) * std::cos(p2) * std::cos(std::fabs(lon2 - lon1) * kRad);
    // Rounding can push the cosine just past 1 for coinciding points, and acos() would then return
    // NaN.
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    double d = std::acos(c);
    if (degrees) *degrees = d * 180.0 / M_PI;
    return d * kRadius;
}

double sphere_dist(double lon1, double lat1, double lon2, double lat2) {
    double l1 = lon1 * kRad, p1 = lat1 * kRad, l2 = lon2 * kRad, p2 = lat2 * kRad;
    double dx = std::cos(p1) * std::sin(l1) - std::cos(p2) * std::sin(l2);
    double dy = std::cos(p1) * std::cos(l1) - std::cos(p2) * std::cos(l2);
    double dz = std::sin(p1) - std::sin(p2);
    double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Half the unit-sphere chord is the sine of half the angle: 90 degrees apart gives 0.7071, so
    // 45 degrees, doubled.
    double half = chord / 2.0;
    return 2.0 * std::asin(half > 1.0 ? 1.0 : half) * kRadius;
}
