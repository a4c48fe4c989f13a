#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "analysis/daCressman.h"
#include "analysis/daCressmanNMC.h"
#include "oa_stations.h"

namespace {

struct GridPtr {
    double* p;
    explicit GridPtr(double* q) : p(q) {}
    ~GridPtr() { free(p); }
    operator bool() const { return p != nullptr; }
};

void setup(daCressman& c, int scans) {
    c.init();
    c.scans = scans;
}

}  // namespace

TEST(OaCressman, WeightsOfASinglePointByHand) {
    // Grid point (0, 0) of a 1-degree grid; first guess 0; one scan of radius 25 steps.
    // Stations 1 step east (value 4) and 2 steps north (value -2):
    // w1 = (625 - 1) / (625 + 1), w2 = (625 - 4) / (625 + 4), value = (4 w1 - 2 w2) / (w1 + w2).
    StationTable st;
    st.add(1, 1.0, 0.0, 4.0).add(2, 0.0, 2.0, -2.0);
    Area a{11, 11, 0, 10, 0, 10};
    std::vector<double> guess(121, 0.0);
    daCressman c;
    c.init();
    c.scans = 1;
    GridPtr g(runScheme(c, st, a, guess.data()));
    ASSERT_TRUE(g);
    EXPECT_NEAR(a.at(g.p, 0, 0), 1.01440014745751, 1e-12);
}

TEST(OaCressman, OneStationLiftsEveryPointInReach) {
    StationTable st;
    st.add(7, 3.5, 4.5, 10.0);
    Area a{11, 11, 0, 10, 0, 10};
    std::vector<double> guess(121, 0.0);
    daCressman c;
    setup(c, 5);
    GridPtr g(runScheme(c, st, a, guess.data()));
    ASSERT_TRUE(g);
    for (int k = 0; k < 121; ++k) EXPECT_NEAR(g.p[k], 10.0, 1e-9);
}

TEST(OaCressman, RejectionLimitsPerScan) {
    // Radii too small to reach any grid point: the field stays the first guess and the
    // station's departure stays 12 (rejected only by the last limit, 10), or 5 (never).
    for (double departure : {12.0, 5.0}) {
        StationTable st;
        st.add(42, 2.5, 2.5, departure);
        Area a{6, 6, 0, 5, 0, 5};
        std::vector<double> guess(36, 0.0);
        daCressman c;
        setup(c, 5);
        for (double& r : c.radii) r = 0.1;
        testing::internal::CaptureStdout();
        GridPtr g(runScheme(c, st, a, guess.data()));
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(g);
        if (departure > 10) EXPECT_EQ(out, "Station rejected in 4-th scan: 42, 2.5, 2.5, 12\n");
        else EXPECT_EQ(out, "");
        EXPECT_EQ(a.at(g.p, 2, 2), 0.0);  // no station in reach: the value stays
    }
}

TEST(OaCressman, GeostrophicTermUsesTheGridStep) {
    // Heights (kind 1) on a 0.5-degree grid; first guess equal to the station value, so only
    // the wind term corrects, from scan 1 on. A westerly of 10 m/s at 40 N: one step south of
    // the station the height is higher by f / g * u * dy = 0.5316 dagpm; the wind weight 0.25
    // against the Cressman weight 1 gives a fifth of it.
    const double value = 560.0;
    Area a{21, 21, 100, 110, 35, 45};
    std::vector<double> guess(21 * 21, value);
    const double expected =
        10.0 * 111137.0 * 0.5 * 0.1 * 1.458423e-4 * std::sin(40 * M_PI / 180) / 9.8;
    struct Case {
        double lat, dir, speed;
        int scans;
        double south;  // expected change one step south
    } cases[] = {
        {40, 270, 10, 2, 0.2 * expected},
        {40, 270, 10, 1, 0.0},  // never in scan 0
        {40, 9999, 10, 2, 0.0},
        {40, 270, 9999, 2, 0.0},  // missing wind
        {38, 270, 10, 2,
         0.2 * 10.0 * 111137.0 * 0.5 * 0.1 * 1.458423e-4 * std::sin(38 * M_PI / 180) / 9.8},
    };
    for (const Case& c : cases) {
        StationTable st;
        st.add(1, 105.0, c.lat, value, c.dir, c.speed);
        daCressman cr;
        setup(cr, c.scans);
        cr.radii[1] = 1.5;
        GridPtr g(runScheme(cr, st, a, guess.data(), {1, 500, 0}));
        ASSERT_TRUE(g);
        const int i = 10, j = static_cast<int>((c.lat - 35) / 0.5) - 1;
        EXPECT_NEAR(a.at(g.p, i, j) - value, c.south, 1e-9)
            << c.lat << " " << c.dir << " " << c.scans;
        EXPECT_NEAR(a.at(g.p, i, j + 1), value, 1e-9);  // the station's own point
    }
    // South of 23 degrees no wind term.
    Area tropics{21, 21, 100, 110, 10, 20};
    std::vector<double> guess2(21 * 21, value);
    StationTable st;
    st.add(1, 105.0, 15.0, value, 270, 10);
    daCressman cr;
    setup(cr, 2);
    GridPtr g(runScheme(cr, st, tropics, guess2.data(), {1, 500, 0}));
    for (int k = 0; k < 21 * 21; ++k) EXPECT_EQ(g.p[k], value);
}

TEST(OaCressman, StationPositionsAndLongitudeWrap) {
    // Half a step west of the first column: gx = -0.5 truncates to cell 0 and is used by the
    // customised scheme (the plain one would move it a full turn east, out of the grid).
    StationTable west;
    west.add(1, -0.5, 2.0, 3.0);
    Area a{6, 6, 0, 5, 0, 5};
    daCressmanNMC c;
    c.init();
    testing::internal::CaptureStdout();
    GridPtr g(runScheme(c, west, a));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(g);
    EXPECT_NEAR(a.at(g.p, 0, 0), 3.0, 1e-12);  // the mean of one station

    // Longitude -100 on a 0..360 grid is 260 for the plain scheme, outside for the customised one.
    StationTable wrap;
    wrap.add(1, -100, 10, 5.0);
    Area globe{37, 7, 0, 360, 0, 60};
    daCressman plain;
    setup(plain, 1);
    GridPtr ok(runScheme(plain, wrap, globe));
    EXPECT_TRUE(ok);
    daCressmanNMC nmc;
    nmc.init();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GridPtr none(runScheme(nmc, wrap, globe));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "daCressmanNMC::assimilate: no station has valid height.\n");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(none);
}

TEST(OaCressman, DegenerateInputFailsClearly) {
    struct Case {
        const char* what;
        std::vector<StationTable::Station> stations;
        Area area;
        const char* message;
    } cases[] = {
        {"no station",
         {},
         {6, 6, 0, 5, 0, 5},
         "daCressman::assimilate: no station has valid height.\n"},
        {"all missing",
         {{1, 1, 1, 9999}, {2, 2, 2, 9999}},
         {6, 6, 0, 5, 0, 5},
         "daCressman::assimilate: no station has valid height.\n"},
        {"outside",
         {{1, 50, 50, 3}},
         {6, 6, 0, 5, 0, 5},
         "daCressman::assimilate: no station has valid height.\n"},
        {"one column",
         {{1, 1, 1, 3}},
         {1, 6, 0, 0, 0, 5},
         "daCressman::assimilate: invalid grid of 1 x 6 points over 0..0, 0..5.\n"},
        {"reversed",
         {{1, 1, 1, 3}},
         {6, 6, 5, 0, 0, 5},
         "daCressman::assimilate: invalid grid of 6 x 6 points over 5..0, 0..5.\n"},
    };
    for (const Case& c : cases) {
        StationTable st;
        st.stations = c.stations;
        daCressman cr;
        setup(cr, 5);
        testing::internal::CaptureStderr();
        GridPtr g(runScheme(cr, st, c.area));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
        EXPECT_FALSE(g) << c.what;
    }
    // Radii of zero or below are refused, not divided by.
    for (double r : {0.0, -3.0}) {
        StationTable st;
        st.add(1, 2.0, 2.0, 4.0);
        daCressman bad;
        setup(bad, 5);
        bad.radii[2] = r;
        testing::internal::CaptureStderr();
        GridPtr g(runScheme(bad, st, {6, 6, 0, 5, 0, 5}));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid radius"), std::string::npos);
        EXPECT_FALSE(g);
    }
    // Coincident stations are simply two observations at one place.
    StationTable twins;
    twins.add(1, 2.0, 2.0, 4.0).add(2, 2.0, 2.0, 6.0);
    daCressman cr;
    setup(cr, 5);
    GridPtr g(runScheme(cr, twins, {6, 6, 0, 5, 0, 5}));
    ASSERT_TRUE(g);
    EXPECT_NEAR(g.p[2 * 6 + 2], 5.0, 1e-9);
}
