/*
 * Builds small block-structured grids for tests. makeGrid works out which blocks the window
 * touches, fills them with NaN, writes the function's values into the window and hands the block
 * array to a new RegularGrid. oneBlockSpec prepares its simplest input, a single block without
 * voxels outside the window.
 */
#include "mgral/grid_support.h"

#include <cmath>
#include <limits>

RegularGrid* makeGrid(const GridSpec& s, const std::function<float(int, int, int)>& f) {
    typedef RegularGrid::size_type st;
    st count[3], first[3];
    for (int a = 0; a < 3; ++a) {
        // Both ends of the window are inclusive. With blocks of 4, min 3 and max 9 touch blocks 0
        // to 2, so count is 3 and first is 3.
        count[a] = s.max[a] / s.blockSize[a] - s.min[a] / s.blockSize[a] + 1;
        first[a] = s.min[a] % s.blockSize[a];
    }
    st total = count[0] * count[1] * count[2];
    st perBlock = s.blockSize[0] * s.blockSize[1] * s.blockSize[2];
    float** blocks = new float*[total];
    for (st b = 0; b < total; ++b) {
        blocks[b] = new float[perBlock];
        for (st v = 0; v < perBlock; ++v) blocks[b][v] = std::numeric_limits<float>::quiet_NaN();
    }
    for (st k = 0; k <= s.max[2] - s.min[2]; ++k)
        for (st j = 0; j <= s.max[1] - s.min[1]; ++j)
            for (st i = 0; i <= s.max[0] - s.min[0]; ++i) {
                // Measured from the corner of the first block, with x running fastest. In the
                // example above, i = 2 gives p = 5: block 1, offset 1.
                st p[3] = {i + first[0], j + first[1], k + first[2]};
                st block = (p[2] / s.blockSize[2] * count[1] + p[1] / s.blockSize[1]) * count[0] +
                           p[0] / s.blockSize[0];
                st inside = ((p[2] % s.blockSize[2]) * s.blockSize[1] + p[1] % s.blockSize[1]) *
                                s.blockSize[0] +
                            p[0] % s.blockSize[0];
                blocks[block][inside] = f(int(i), int(j), int(k));
            }
    const bool periodic[3] = {false, false, false};
    if (s.hasMissing)
        return new RegularGrid(s.blockSize, s.min, s.max, s.extents, periodic, blocks, s.multiLevel,
                               s.missingValue);
    return new RegularGrid(s.blockSize, s.min, s.max, s.extents, periodic, blocks, s.multiLevel);
}

GridSpec oneBlockSpec(int nx, int ny, int nz) {
    GridSpec s;
    const int n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        s.blockSize[a] = n[a];
        s.min[a] = 0;
        // max is inclusive, hence n - 1; each size must be at least 1.
        s.max[a] = n[a] - 1;
        s.extents[a] = 0.0f;
        s.extents[a + 3] = float(n[a] - 1);
    }
    return s;
}
