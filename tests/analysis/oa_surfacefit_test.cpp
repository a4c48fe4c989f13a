#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/daSurfaceFit.h"
#include "oa_stations.h"

TEST(OaSurfaceFit, LinearFieldIsReproduced) {
    // A plane sampled at scattered stations over a fine grid near the equator.
    StationTable st;
    int number = 0;
    for (double lon = 100.3; lon < 110; lon += 1.1)
        for (double lat = -4.7; lat < 5; lat += 1.3)
            st.add(++number, lon, lat, 2.0 * lon - 3.0 * lat);
    Area a{41, 41, 100, 110, -5, 5};
    daSurfaceFit fit;
    testing::internal::CaptureStdout();
    double* g = runScheme(fit, st, a);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(g, nullptr);
    double worst = 0;
    for (int j = 4; j < 37; ++j)
        for (int i = 4; i < 37; ++i)
            worst = std::max(
                worst, std::fabs(a.at(g, i, j) - (2.0 * (100 + 0.25 * i) - 3.0 * (-5 + 0.25 * j))));
    EXPECT_LT(worst, 0.5);  // values span about 50
    free(g);
}

TEST(OaSurfaceFit, CostGradientAndLatitudeWeight) {
    // One row at 60 degrees: the zonal second difference is weighted (1/cos 60)^4 = 16.
    double none[1][3] = {{0, 0, 0}};
    oav_setup(0.2, 0, none, 3, 1, 1.0, 1.0, 0.0, 60.0);
    double x[3] = {0.0, 1.0, 0.0};
    EXPECT_NEAR(f0_cl(x), 0.2 * 16.0 * 4.0, 1e-5);
    oav_release();

    // Stations inside, one on the last column (no part); the gradient matches the cost, at
    // the grid's edges and inside it, on grids narrow and wide each way.
    double stations[3][3] = {{0.3, 60.4, 5.0}, {1.0, 60.2, 2.0}, {0.5, 60.0, -1.0}};
    const int sizes[][2] = {{3, 4}, {7, 9}, {2, 13}, {6, 5}, {1, 7}};
    for (const auto& size : sizes) {
        const int nlon = size[0], nlat = size[1], n = nlon * nlat;
        oav_setup(0.2, 3, stations, nlon, nlat, 0.5, 0.5, 0.0, 60.0);
        std::vector<double> y(n), grad(n);
        for (int k = 0; k < n; ++k) y[k] = 0.1 * k * k - k + std::sin(k);
        df0_cl(y.data(), grad.data());
        for (int k = 0; k < n; ++k) {
            const double h = 1e-6, keep = y[k];
            y[k] = keep + h;
            const double fp = f0_cl(y.data());
            y[k] = keep - h;
            const double fm = f0_cl(y.data());
            y[k] = keep;
            EXPECT_NEAR(grad[k], (fp - fm) / (2 * h), 1e-4 * (1 + std::fabs(grad[k])))
                << nlon << "x" << nlat << " at " << k;
        }
    }
    oav_setup(0.2, 3, stations, 3, 4, 0.5, 0.5, 0.0, 60.0);
    double y[12];
    for (int k = 0; k < 12; ++k) y[k] = 0.1 * k * k - k;
    // Moving the last-column station's value changes nothing.
    const double before = f0_cl(y);
    stations[1][2] = 1000.0;
    oav_setup(0.2, 3, stations, 3, 4, 0.5, 0.5, 0.0, 60.0);
    EXPECT_EQ(f0_cl(y), before);
    oav_release();
}

TEST(OaSurfaceFit, PolesGetAFiniteWeight) {
    double none[1][3] = {{0, 0, 0}};
    oav_setup(0.2, 0, none, 3, 3, 1.0, 45.0, 0.0, 0.0);  // rows at 0, 45 and 90 degrees
    double x[9] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
    EXPECT_TRUE(std::isfinite(f0_cl(x)));
    oav_release();
}

TEST(OaSurfaceFit, DegenerateInputFailsClearly) {
    daSurfaceFit fit;
    StationTable none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runScheme(fit, none, {5, 5, 0, 4, 0, 4}), nullptr);
    StationTable one;
    one.add(1, 1, 1, 4);
    EXPECT_EQ(runScheme(fit, one, {5, 1, 0, 4, 0, 0}), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "daSurfaceFit::assimilate: no station has a valid value.\n"
              "daSurfaceFit::assimilate: invalid grid of 5 x 1 points over 0..4, 0..0.\n");

    // No station inside the grid and equal start values: nothing to move, no NaN.
    StationTable outside;
    outside.add(1, 50, 50, 4);
    std::vector<double> guess(25, 3.0);
    double* g = runScheme(fit, outside, {5, 5, 0, 4, 0, 4}, guess.data());
    ASSERT_NE(g, nullptr);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(g[k], 3.0);
    free(g);

    // One station on a grid point: any bilinear surface through it is free of roughness; the
    // fit passes through the station.
    double* single = runScheme(fit, one, {5, 5, 0, 4, 0, 4});
    ASSERT_NE(single, nullptr);
    EXPECT_NEAR(single[1 * 5 + 1], 4.0, 0.05);
    for (int k = 0; k < 25; ++k) EXPECT_TRUE(std::isfinite(single[k]));
    free(single);
}

TEST(OaSurfaceFit, EveryStationTakesPartBeyondTenThousand) {
    // 10000 stations of 0, then one of 100: the last one still pulls the surface up.
    StationTable st;
    unsigned long long seed = 7;
    for (int k = 0; k < 10000; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(seed >> 11) / 9007199254740992.0;
        st.add(k, 0.1 + 3.8 * u, 0.1 + 1.8 * std::fmod(u * 977.0, 1.0), 0.0);
    }
    st.add(10001, 3.5, 3.5, 100.0);  // north of the others
    daSurfaceFit fit;
    testing::internal::CaptureStdout();
    double* g = runScheme(fit, st, {9, 9, 0, 4, 0, 4});
    testing::internal::GetCapturedStdout();
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g[7 * 9 + 7], 10.0);
    free(g);
}
