#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "analysis/daBarnes.h"
#include "oa_stations.h"

TEST(OaBarnes, FirstPassWeightsByHand) {
    // Grid point (0, 0) on the equator; stations 1 degree east (10) and 2 degrees north (0),
    // both outside the grid's interior, so no correction pass changes anything at them:
    // value = 10 e^-1 / (e^-1 + e^-4).
    StationTable st;
    st.add(1, 1.0, -0.0000001, 10.0).add(2, -0.0000001, 2.0, 0.0);
    // Both stations lie on or outside the area's edge: computeStaVal leaves them alone and
    // the correction passes add zero.
    Area a{3, 3, 0, 2, 0, 2};
    daBarnes b;
    b.init();
    double* g = runScheme(b, st, a);
    ASSERT_NE(g, nullptr);
    const double d1 = daBase::sphereDistSqr(0, 0, 1.0, -0.0000001),
                 d2 = daBase::sphereDistSqr(0, 0, -0.0000001, 2.0);
    EXPECT_NEAR(a.at(g, 0, 0), 10.0 * std::exp(-d1) / (std::exp(-d1) + std::exp(-d2)), 1e-12);
    free(g);
}

TEST(OaBarnes, CorrectionPassWeightsNarrow) {
    // A station inside the area, whose first-pass field is diluted by its neighbour, is
    // pulled towards its own value by the correction passes.
    StationTable st;
    st.add(1, 1.5, 1.5, 10.0).add(2, 1.0, 4.0, 0.0);
    Area a{5, 5, 0, 4, 0, 4};
    daBarnes b;
    b.init();
    double* g = runScheme(b, st, a);
    ASSERT_NE(g, nullptr);
    // Bilinear value at the first station after all passes is closer to 10 than the first pass
    // gave.
    const double at = 0.25 * (a.at(g, 1, 1) + a.at(g, 2, 1) + a.at(g, 1, 2) + a.at(g, 2, 2));
    EXPECT_GT(at, 9.0);
    EXPECT_LT(at, 10.5);
    free(g);
}

TEST(OaBarnes, CoincidentGridPointTakesTheStationValue) {
    StationTable st;
    st.add(1, 2.0, 2.0, 7.25).add(2, 2.5, 2.0, 100.0).add(3, 2.0, 2.0, -50.0);
    Area a{9, 9, 0, 4, 0, 4};
    daBarnes b;
    b.init();
    double* g = runScheme(b, st, a);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(a.at(g, 4, 4), 7.25);  // the first coincident station in order
    free(g);
}

TEST(OaBarnes, FarFromEveryStationIsMissingAndNoStationFails) {
    // Stations in the west; the east of a 30-degree wide area is beyond reach.
    StationTable st;
    st.add(1, 1.0, 1.0, 5.0).add(2, 2.0, 2.0, 6.0);
    Area a{31, 5, 0, 30, 0, 4};
    daBarnes b;
    b.init();
    double* g = runScheme(b, st, a);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(a.at(g, 30, 2), 9999.0);
    EXPECT_NEAR(a.at(g, 1, 1), 5.0, 1e-9);
    EXPECT_NE(a.at(g, 6, 2), 9999.0);  // 4 to 5 degrees from a station: still reached
    free(g);

    for (double r : {0.0, -20.0}) {
        daBarnes bad;
        bad.init();
        bad.radius = r;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runScheme(bad, st, a), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid weight scale"),
                  std::string::npos);
    }

    StationTable none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runScheme(b, none, a), nullptr);
    StationTable missing;
    missing.add(1, 1, 1, 9999).add(2, 2, 2, 9999);
    EXPECT_EQ(runScheme(b, missing, a), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "daBarnes::assimilate: no station has a valid value.\n"
              "daBarnes::assimilate: no station has a valid value.\n");
}

TEST(OaBarnes, StationsAcrossTheDateLineAreReached) {
    // A grid from 170 to 190 east and a station given as -175 (185 east).
    StationTable st;
    st.add(1, -175.0, 0.0, 3.0);
    Area a{21, 3, 170, 190, -1, 1};
    daBarnes b;
    b.init();
    double* g = runScheme(b, st, a);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(a.at(g, 15, 1), 3.0, 1e-12);
    EXPECT_NEAR(a.at(g, 12, 1), 3.0, 1e-9);
    free(g);
}
