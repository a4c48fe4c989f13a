#ifndef BENCH_MGRAL_WARM_CORE_FIELD_H
#define BENCH_MGRAL_WARM_CORE_FIELD_H

#include <cmath>
#include <cstddef>
#include <memory>

#include "mgral/RegularGrid.h"

// The volume benchmarks' analytic field over an n^3 lattice: a warm core in a cold ramp
// (isosurface_vtk_peer.py makes the same).
inline float warmCore(int n, int i, int j, int k) {
    const float x = (i - 0.5f * (n - 1)) / n, y = (j - 0.55f * (n - 1)) / n,
                z = (k - 0.5f * (n - 1)) / n;
    return 0.15f + 0.3f * float(j) / float(n - 1) +
           0.55f * std::exp(-(x * x + y * y + z * z) / 0.02f);
}

// One block of n^3 values; extents as given.
inline std::unique_ptr<RegularGrid> warmCoreField(int n, const float* extents) {
    const RegularGrid::size_type side = RegularGrid::size_type(n);
    RegularGrid::size_type block[3] = {side, side, side}, lo[3] = {0, 0, 0},
                           hi[3] = {side - 1, side - 1, side - 1};
    float** blocks = new float*[1];
    blocks[0] = new float[size_t(n) * size_t(n) * size_t(n)];
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                blocks[0][(size_t(k) * size_t(n) + size_t(j)) * size_t(n) + size_t(i)] =
                    warmCore(n, i, j, k);
    const bool periodic[3] = {false, false, false};
    float e[6];
    for (int a = 0; a < 6; ++a) e[a] = extents[a];
    return std::unique_ptr<RegularGrid>(new RegularGrid(block, lo, hi, e, periodic, blocks, false));
}

#endif
