#include "volume/flow_grid_support.h"

std::unique_ptr<RegularGrid> makeFlowGrid(int nx, int ny, int nz, const float lo[3],
                                          const float hi[3],
                                          const std::function<float(float, float, float)>& f,
                                          const float* missing) {
    typedef RegularGrid::size_type st;
    const st n[3] = {st(nx), st(ny), st(nz)};
    const st min[3] = {0, 0, 0};
    const st max[3] = {n[0] - 1, n[1] - 1, n[2] - 1};
    const float extents[6] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    float** blocks = new float*[1];
    blocks[0] = new float[n[0] * n[1] * n[2]];
    for (st k = 0; k < n[2]; ++k)
        for (st j = 0; j < n[1]; ++j)
            for (st i = 0; i < n[0]; ++i) {
                auto at = [&](int a, st idx) {
                    return n[a] > 1 ? lo[a] + (hi[a] - lo[a]) * float(idx) / float(n[a] - 1)
                                    : lo[a];
                };
                blocks[0][(k * n[1] + j) * n[0] + i] = f(at(0, i), at(1, j), at(2, k));
            }
    const bool periodic[3] = {false, false, false};
    if (missing)
        return std::make_unique<RegularGrid>(n, min, max, extents, periodic, blocks, false,
                                             *missing);
    return std::make_unique<RegularGrid>(n, min, max, extents, periodic, blocks, false);
}
