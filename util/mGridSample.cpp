/*
 * Samples and smooths row-major grids. The sampler turns a position into a cell and a fraction per
 * axis, blends along x in two rows, then blends those two results along y. The smoother weights
 * along rows into a scratch buffer first and then combines buffered rows into the grid, so the
 * grid is overwritten in place only after its last read.
 */
#include "util/mGridSample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cell index along one axis (0..count-2, or 0 for a single value) and the
// fraction inside it, limited to 0..1.
void cellOf(float p, float origin, float step, int count, int* cell, float* frac) {
    double u = step != 0.0f ? (double(p) - origin) / step : 0.0;
    if (!std::isfinite(u)) u = 0.0;
    int last = std::max(0, count - 2);
    // The comparison is made on the double, because casting a huge position to int would be
    // undefined. With count 5 and u = 7.2, last is 3, i is 3 and f = 4.2 is cut to 1, which
    // selects the last grid value.
    double t = std::trunc(u);
    int i = t < 0 ? 0 : (t > last ? last : static_cast<int>(t));
    double f = u - i;
    *cell = i;
    *frac = static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
}

// When both values are missing, the first test returns b, which is missing too.
float blend(float a, float b, float t, float missing) {
    if (a == missing) return b;
    if (b == missing) return a;
    return a + (b - a) * t;
}

}  // namespace

float bilerp(const float* grid, int nx, int ny, float x, float y, float x0, float y0, float dx,
             float dy, float missing) {
    if (!grid || nx < 1 || ny < 1) return missing;
    int i, j;
    float tx, ty;
    cellOf(x, x0, dx, nx, &i, &tx);
    cellOf(y, y0, dy, ny, &j, &ty);
    int i1 = std::min(i + 1, nx - 1);
    int j1 = std::min(j + 1, ny - 1);
    float lower = blend(grid[j * nx + i], grid[j * nx + i1], tx, missing);
    float upper = blend(grid[j1 * nx + i], grid[j1 * nx + i1], tx, missing);
    return blend(lower, upper, ty, missing);
}

double* convolve(double* grid, const double* kernel, int n, int ny, int nx, int row0, int row1,
                 int col0, int col1) {
    if (!grid || !kernel || n < 1 || nx < 1 || ny < 1) return grid;
    row0 = std::max(row0, 0);
    col0 = std::max(col0, 0);
    row1 = std::min(row1, ny);
    col1 = std::min(col1, nx);
    if (row0 >= row1 || col0 >= col1) return grid;
    const int wcols = col1 - col0;
    std::vector<double> rows(static_cast<size_t>(row1 - row0) * wcols);

    for (int r = row0; r < row1; ++r) {
        const double* v = grid + static_cast<size_t>(r) * nx;
        for (int c = col0; c < col1; ++c) {
            double sum = kernel[0] * v[c];
            for (int k = 1; k < n; ++k) {
                int left = c - k, right = c + k;
                double pair;
                // Beyond an edge the inner partner counts twice, which keeps the weight sum: with
                // nx = 5, c = 1 and k = 2 the pair is 2 * v[3].
                if (left >= 0 && right < nx) pair = v[left] + v[right];
                else if (right < nx) pair = 2.0 * v[right];
                else if (left >= 0) pair = 2.0 * v[left];
                else  // kernel longer than the row on both sides: use the edges
                    pair = v[0] + v[nx - 1];
                sum += kernel[k] * pair;
            }
            rows[static_cast<size_t>(r - row0) * wcols + (c - col0)] = sum;
        }
    }

    // Only rows whose whole kernel lies in the window are written: with rows 0..9 and n = 3 these
    // are 2..7.
    for (int r = row0 + n - 1; r <= row1 - n; ++r) {
        for (int c = col0; c < col1; ++c) {
            auto t = [&](int rr) {
                return rows[static_cast<size_t>(rr - row0) * wcols + (c - col0)];
            };
            double sum = kernel[0] * t(r);
            for (int k = 1; k < n; ++k) sum += kernel[k] * (t(r - k) + t(r + k));
            grid[static_cast<size_t>(r) * nx + c] = sum;
        }
    }
    return grid;
}
