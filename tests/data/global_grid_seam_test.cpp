// The rule for global grids, shared by the type-4 reader and the grid layers' analysis:
// only a longitude-latitude grid one step short of the globe is open, and closing it repeats
// its first column at lon_start + 360.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/globalGridSeam.h"

namespace {

micaps_data4 columns(double start, double step, int nx, int projection) {
    micaps_data4 g;
    g.nx = nx;
    g.ny = 3;
    g.lon_start = start;
    g.lon_step = step;
    g.lon_end = start + step * (nx - 1);
    g.lat_start = 0;
    g.lat_step = 1;
    g.lat_end = 2;
    g.projection = projection;
    double* v = static_cast<double*>(std::malloc(sizeof(double) * size_t(nx) * 3));
    for (int i = 0; i < nx * 3; ++i) v[i] = i % nx;
    g.set_gridPtr(v);
    return g;
}

TEST(GlobalGridSeamRule, OnlyGridsOneStepShortOfTheGlobeAreOpenGlobal) {
    struct Case {
        double start, step;
        int nx, projection;
        bool open;
    } cases[] = {
        {0, 2.5, 144, 0, true},    // 0 to 357.5
        {-180, 1, 360, 0, true},   // -180 to 179
        {0, 0.25, 1440, 0, true},  // fine steps
        {0, 2.5, 145, 0, false},   // 0 to 360: closed already
        {0, 2.5, 143, 0, false},   // 0 to 355: two steps short
        {0, 0.3, 1199, 0, false},  // 359.7 round: the repeated column would not fall on 360
        {0, 2.5, 144, 20, false},  // not on longitudes and latitudes
        {0, 0, 144, 0, false},     // no step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.step) + " x " +
                     std::to_string(c.nx));
        micaps_data4 g = columns(c.start, c.step, c.nx, c.projection);
        EXPECT_EQ(grid_is_open_global(g), c.open);
        micaps_data4 closed = closed_global_grid(g);
        EXPECT_EQ(g.nx, c.nx) << "the grid given is left as it was";
        if (!c.open) {
            EXPECT_EQ(closed.nx, c.nx);
            continue;
        }
        ASSERT_EQ(closed.nx, c.nx + 1);
        EXPECT_DOUBLE_EQ(closed.lon_end, c.start + 360);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(closed.gridPtr()[r * closed.nx + c.nx], closed.gridPtr()[r * closed.nx])
                << "row " << r;
    }
}

}  // namespace
