/*
 * Normalises vectors and intersects a line with a plane, working on unit copies of the direction
 * and normal.
 */
#include "util/mGeometry3D.h"

#include <cmath>

bool normalize_vector(double* v, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += v[i] * v[i];
    // Written as a negation so that a NaN sum is rejected as well.
    if (!(s > 1e-9)) return false;
    double inv = 1.0 / std::sqrt(s);
    for (int i = 0; i < n; ++i) v[i] *= inv;
    return true;
}

int line_plane_intersection(const double* p0, const double* dir, const double* q,
                            const double* normal, double* out) {
    double d[3] = {dir[0], dir[1], dir[2]};
    double nv[3] = {normal[0], normal[1], normal[2]};
    if (!normalize_vector(d, 3) || !normalize_vector(nv, 3)) return 0;
    double m = nv[0] * d[0] + nv[1] * d[1] + nv[2] * d[2];
    // With both vectors at unit length, m is the cosine between them, so this limit does not
    // depend on the input lengths.
    if (std::fabs(m) < 1e-9) return 0;
    double g = nv[0] * (q[0] - p0[0]) + nv[1] * (q[1] - p0[1]) + nv[2] * (q[2] - p0[2]);
    double t = std::fabs(g) < 1e-9 ? 0.0 : g / m;
    for (int i = 0; i < 3; ++i) out[i] = p0[i] + d[i] * t;
    return 1;
}
