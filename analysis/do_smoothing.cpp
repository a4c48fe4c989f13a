/*
 * Smooths a grid in place with a symmetric kernel, then puts back the points whose window touched
 * a missing value. The weights array holds one half of the kernel, centre first, so n weights span
 * 2n - 1 points. An unknown method returns before anything is changed.
 */
#include "analysis/do_smoothing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/nr_gaussian_1d.h"
#include "data/micaps_data4.h"
#include "util/mGridSample.h"

void do_smoothing(double* values, int nx, int ny, int method) {
    if (!values || nx <= 0 || ny <= 0) return;
    double weights[32];
    int n = 0;
    switch (method) {
        case SMOOTH_5_POINTS:
            // Three weights span five points, and 5 * 0.2 = 1 leaves the level of the field
            // unchanged; likewise nine points of 1/9 below.
            n = 3;
            std::fill(weights, weights + n, 0.2);
            break;
        case SMOOTH_9_POINTS:
            n = 5;
            std::fill(weights, weights + n, 1.0 / 9.0);
            break;
        case SMOOTH_GAUSSIAN: {
            nr_gaussian_1d<double> kernel;
            // Must match the size of the weights array, which the kernel fills in place.
            kernel.capacity = 32;
            kernel.weights = weights;
            nr_create_gaussian_1d(1.4, kernel);
            n = kernel.size;
            break;
        }
        default: return;
    }
    size_t count = size_t(nx) * ny;
    // Taken before convolve overwrites values, as both the mask and the restored points need the
    // unsmoothed numbers.
    std::vector<double> original(values, values + count);
    convolve(values, weights, n, ny, nx, 0, ny, 0, nx);
    // A missing value would spread into its neighbours: every point whose smoothing window
    // ((2n - 1) squared points) holds one keeps its own value. Summed-area table of the mask.
    std::vector<int> missing((size_t(nx) + 1) * (ny + 1), 0);
    bool any = false;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            bool m = original[size_t(j) * nx + i] == micaps_data4::undef;
            any = any || m;
            // The table has an extra zero row and column, so the first row and column need no
            // special case. Entry (j + 1, i + 1) counts the missing points in rows 0 to j and
            // columns 0 to i.
            missing[size_t(j + 1) * (nx + 1) + i + 1] = m + missing[size_t(j) * (nx + 1) + i + 1] +
                                                        missing[size_t(j + 1) * (nx + 1) + i] -
                                                        missing[size_t(j) * (nx + 1) + i];
        }
    if (!any) return;
    int reach = n - 1;
    for (int j = 0; j < ny; ++j) {
        // Half-open bounds cut at the grid's edge: with n = 3 the reach is 2, and row 1 of a tall
        // grid looks at rows 0 to 3.
        int j0 = std::max(0, j - reach), j1 = std::min(ny, j + reach + 1);
        for (int i = 0; i < nx; ++i) {
            int i0 = std::max(0, i - reach), i1 = std::min(nx, i + reach + 1);
            int inside = missing[size_t(j1) * (nx + 1) + i1] - missing[size_t(j0) * (nx + 1) + i1] -
                         missing[size_t(j1) * (nx + 1) + i0] + missing[size_t(j0) * (nx + 1) + i0];
            // A missing point lies in its own window, so it is restored too.
            if (inside) values[size_t(j) * nx + i] = original[size_t(j) * nx + i];
        }
    }
}
