#include "analysis/oaFirstGuess.h"

#include <cmath>

namespace {

// Position of coordinate c on an axis of n points from start by step: the lower index of
// its interval and the weight of the upper one, clamped to the axis (or wrapped).
void axis(double c, double start, double step, int n, bool wrap, int& i, int& i2, double& w) {
    if (n < 2 || step == 0.0) {
        i = i2 = 0;
        w = 0.0;
        return;
    }
    double t = (c - start) / step;
    if (wrap) {
        t = std::fmod(t, static_cast<double>(n));
        if (t < 0) t += n;
        i = static_cast<int>(std::floor(t));
        if (i >= n) i = n - 1;
        i2 = (i + 1) % n;
        w = t - i;
        return;
    }
    if (t <= 0.0) {
        i = 0, i2 = 1, w = 0.0;
    } else if (t >= n - 1) {
        i = n - 2, i2 = n - 1, w = 1.0;
    } else {
        i = static_cast<int>(std::floor(t));
        i2 = i + 1;
        w = t - i;
    }
}

}  // namespace

bool interpolate_first_guess(const micaps_data4& model, int nx, int ny, double lon0, double lat0,
                             double step, double* out) {
    const double* v = model.gridPtr();
    const int M = model.nx, N = model.ny;
    if (!v || !out || M < 1 || N < 1) return false;
    // A grid whose columns close the circle (the last column one step short of 360 degrees).
    const bool global = M >= 2 && std::fabs(std::fabs(model.lon_step) * M - 360.0) < 1e-6 * 360.0;
    for (int k = 0; k < ny; ++k) {
        int j, j2;
        double wy;
        axis(lat0 + k * step, model.lat_start, model.lat_step, N, false, j, j2, wy);
        for (int l = 0; l < nx; ++l) {
            int i, i2;
            double wx;
            axis(lon0 + l * step, model.lon_start, model.lon_step, M, global, i, i2, wx);
            const double a0 = v[static_cast<size_t>(j) * M + i],
                         a1 = v[static_cast<size_t>(j) * M + i2];
            const double b0 = v[static_cast<size_t>(j2) * M + i],
                         b1 = v[static_cast<size_t>(j2) * M + i2];
            if (a0 == micaps_data4::undef || a1 == micaps_data4::undef ||
                b0 == micaps_data4::undef || b1 == micaps_data4::undef)
                return false;
            const double a = a0 + (a1 - a0) * wx, b = b0 + (b1 - b0) * wx;
            out[static_cast<size_t>(k) * nx + l] = a + (b - a) * wy;
        }
    }
    return true;
}
