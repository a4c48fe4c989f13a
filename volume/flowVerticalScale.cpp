/*
 * Turns the vertical wind of pressure levels into a speed on the grid index scale of the
 * horizontal wind. The input is copied, and in the copy a level gets a new array of scaled values
 * if its pressure step is known and its grid has data; other grids pass through as they were.
 */
#include "volume/flowVerticalScale.h"

#include <cmath>
#include <cstdlib>

namespace {

const double kMetresPerDegree = 6371110.0 * M_PI / 180.0;

// Pressure step (Pa) around level k of the levels (hPa, bottom first); 0 when unknown.
double pressure_step(const std::vector<int>& levels, size_t k) {
    if (levels.size() < 2) return 0;
    // Neighbours on both sides are used where they exist: for 1000, 925, 850 the middle level
    // gives |1000 - 850| * 100 / 2 = 7500 Pa, the bottom one |1000 - 925| * 100 / 1 = 7500 Pa.
    const size_t lo = k == 0 ? 0 : k - 1, hi = k + 1 < levels.size() ? k + 1 : k;
    return std::fabs(double(levels[lo] - levels[hi])) * 100.0 / double(hi - lo);
}

}  // namespace

tagUniversalModelTemporalData flow_vertical_component(const tagUniversalModelTemporalData& w,
                                                      const std::vector<int>& levels,
                                                      int levelType) {
    tagUniversalModelTemporalData out = w;
    if (levelType != 100) return out;
    for (micaps_data4& g : out.grids) {
        size_t k = 0;
        while (k < levels.size() && levels[k] != g.level) ++k;
        const double dp = k < levels.size() ? pressure_step(levels, k) : 0.0;
        const double* src = g.gridPtr();
        if (dp <= 0 || !src || g.nx <= 0 || g.ny <= 0) continue;
        // Negative because omega is positive downwards: with 1 degree columns and dp = 7500 Pa the
        // factor is about -14.8, so omega = -0.1 Pa/s becomes +1.48.
        const double factor = -std::fabs(g.lon_step) * kMetresPerDegree / dp;
        const size_t n = size_t(g.nx) * size_t(g.ny);
        double* values = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (!values) continue;
        for (size_t i = 0; i < n; ++i)
            values[i] = src[i] == micaps_data4::undef ? src[i] : src[i] * factor;
        g.set_gridPtr(values);
    }
    return out;
}
