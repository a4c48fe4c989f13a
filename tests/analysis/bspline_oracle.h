#pragma once
// Independent dense B-spline evaluation for the tests: every coefficient times the centred
// cubic B-spline N, with no cell location or per-cell pieces involved.
#include <cmath>
#include <functional>

#include "analysis/bspline/GenMatrix.h"

namespace oracle {

inline double N(double x) {
    x = std::fabs(x);
    if (x < 1.0) return 2.0 / 3.0 - x * x + x * x * x / 2.0;
    if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
}

inline double dN(double x) {
    const double a = std::fabs(x), sg = x < 0 ? -1.0 : 1.0;
    if (a < 1.0) return sg * (-2.0 * a + 1.5 * a * a);
    if (a < 2.0) return sg * (-0.5 * (2.0 - a) * (2.0 - a));
    return 0.0;
}

// Storage index p of an axis is centred at cell coordinate p - 1.
inline double surface(const GenMatrix<float>& phi, double umin, double vmin, double umax,
                      double vmax, double u, double v) {
    const int m = phi.noX() - 3, n = phi.noY() - 3;
    const double s = m * (u - umin) / (umax - umin), r = n * (v - vmin) / (vmax - vmin);
    double sum = 0.0;
    for (int q = 0; q < phi.noY(); ++q)
        for (int p = 0; p < phi.noX(); ++p) sum += phi(p, q) * N(s - (p - 1)) * N(r - (q - 1));
    return sum;
}

// Integral over [a, b] of g by composite Simpson with k (even) intervals.
inline double simpson(const std::function<double(double)>& g, double a, double b, int k = 2000) {
    const double h = (b - a) / k;
    double s = g(a) + g(b);
    for (int i = 1; i < k; ++i) s += (i % 2 ? 4.0 : 2.0) * g(a + i * h);
    return s * h / 3.0;
}

// Deterministic pseudo-random numbers in [0, 1).
struct Lcg {
    unsigned long long state;
    explicit Lcg(unsigned long long seed) : state(seed) {}
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

}  // namespace oracle
