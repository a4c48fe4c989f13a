/*
 * Drives daBase through Probe, a daBarnes that opens up what the tests need, and checks sphere
 * distances, column binding, quality control and the smoothers against values worked out by hand.
 * The quality-control tests fill a StationTable and hand it to control(), which binds it, runs the
 * check at one level and returns a flag per station, 1 for kept and 0 for rejected. What the run
 * listed is then read from the same Probe through extrema(), so it has to be inspected before the
 * next control() call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "analysis/daBarnes.h"
#include "oa_stations.h"

namespace {

// daBase with its quality control and smoothers reachable from a plain station table.
struct Probe : daBarnes {
    using daBase::setGeometry;
    // Must run before qualityControl(), which is given only flags, a count and the level. No grids
    // are passed, so there is no first guess.
    void bind(StationTable& st) {
        double* t = st.data();
        initDataPointers(st.n(), st.codes, t, 0, st.gridCodes, nullptr);
    }
    const double* firstGuess() const { return firstGuess_; }
    const double* values() const { return values_; }
    const double* windSpeeds() const { return windSpeeds_; }
};

std::vector<unsigned short> control(Probe& probe, StationTable& st, int level,
                                    std::string* out = nullptr) {
    probe.bind(st);
    // Prefilled with 7, neither of the two expected flags, so a station whose flag was not written
    // fails the comparison with 0 or 1.
    std::vector<unsigned short> accepted(st.n(), 7);
    tagDAPARAM param{0, level, 0};
    testing::internal::CaptureStdout();
    probe.qualityControl(accepted.data(), st.n(), &param);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return accepted;
}

}  // namespace

TEST(OaBase, SphereDistances) {
    // The pair at latitude 89 is joined over the pole, 1 + 1 = 2 degrees, and -170 to 170 goes
    // across the date line, 20 degrees and not 340.
    struct Case {
        double lon1, lat1, lon2, lat2, degrees;
    } cases[] = {{0, 0, 90, 0, 90.0},   {10, 20, 10, 20, 0.0},   {0, 0, 1, 0, 1.0},
                 {0, 89, 180, 89, 2.0}, {-170, 0, 170, 0, 20.0}, {0, -90, 0, 90, 180.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(daBase::sphereDist(c.lon1, c.lat1, c.lon2, c.lat2), c.degrees,
                    1e-6 * (1 + c.degrees));
        EXPECT_NEAR(daBase::sphereDistSqr(c.lon1, c.lat1, c.lon2, c.lat2), c.degrees * c.degrees,
                    1e-5 * (1 + c.degrees * c.degrees));
    }
}

TEST(OaBase, ColumnCodesBindRowsAndTheFirstGuess) {
    Probe p;
    // Stored column by column: with two stations the fourth column starts at table[6], so
    // values()[1] is table[7] = 200.
    double table[8] = {1, 2, 10, 20, 5, 6, 100, 200};  // two stations: numbers, lons, lats, values
    int codes[6] = {1, 2, 3, 4, 0, 0};
    double grids[6] = {0, 0, 0, 7, 7, 7};
    int first[2] = {11, 0}, second[2] = {0, 11};
    // Each grid has 3 values, so grids + 3 is the second one: code 11 marks the first guess and
    // the other grid is returned.
    EXPECT_EQ(p.initDataPointers(2, codes, table, 3, first, grids), grids + 3);
    EXPECT_EQ(p.firstGuess(), grids);
    EXPECT_EQ(p.values()[1], 200);
    EXPECT_EQ(p.windSpeeds(), nullptr);
    EXPECT_EQ(p.initDataPointers(2, codes, table, 3, second, grids), grids);
    EXPECT_EQ(p.firstGuess(), grids);
    // Rebinding without grids has to clear the first guess kept from the calls above.
    p.initDataPointers(2, codes, table, 3, first, nullptr);
    EXPECT_EQ(p.firstGuess(), nullptr);
}

TEST(OaBase, NeighbourRadiusDependsOnTheLevel) {
    // Two stations 6 degrees apart with very different values: neighbours at 500 hPa (radius 8),
    // where both are extrema with a difference of at least 10 and are rejected; strangers at the
    // surface (radius 5), where both stay.
    StationTable st;
    st.add(1, 100, 30, 50).add(2, 106, 30, 0);
    Probe p;
    const auto upper = control(p, st, 500);
    EXPECT_EQ(upper[0], 0);
    EXPECT_EQ(upper[1], 0);
    std::string text;
    const auto surface = control(p, st, 2000, &text);
    EXPECT_EQ(surface[0], 1);
    EXPECT_EQ(surface[1], 1);
    EXPECT_EQ(text,
              "station 1 has no neighbors: 100.0, 30.0, 50\nstation 2 has no neighbors: 106.0, "
              "30.0, 0\n");
    // Having no neighbours keeps a station but does not make it an extremum.
    EXPECT_TRUE(p.extrema().empty());
}

TEST(OaBase, SurfaceExtremaAreRejectedFromALimitOfEight) {
    // A centre station above three neighbours (three quadrants occupied).
    for (double excess : {8.0, 7.9}) {
        StationTable st;
        // Seen from the centre, the neighbours lie north-east, south-east and south-west. The
        // limit counts from the highest of them, 20: 28 - 20 = 8 rejects, 27.9 - 20 = 7.9 keeps.
        st.add(10, 100, 30, 20 + excess)
            .add(11, 101, 31, 20)
            .add(12, 101, 29, 19)
            .add(13, 99, 29, 18);
        Probe p;
        const auto accepted = control(p, st, 2000);
        EXPECT_EQ(accepted[0], excess >= 8.0 ? 0 : 1) << excess;
        if (excess < 8.0) {
            ASSERT_EQ(p.extrema().size(), 1u);  // the corner stations see too few quadrants
            // The station field is an index into the table, 0 here, not the station number 10.
            EXPECT_EQ(p.extrema()[0].station, 0);
            EXPECT_EQ(p.extrema()[0].kind, daBase::EXTREMUM_MAXIMUM);
        }
    }
}

TEST(OaBase, WithAllFourQuadrantsOnlyTheNearestDecide) {
    // Higher than its four nearest neighbours, lower than a fifth farther away: a maximum.
    StationTable st;
    // Stations 2 to 5 fill one quadrant each. Station 6 shares the north-east one with station 2
    // but is farther out, so its 30 must not stop station 1 from being a maximum.
    st.add(1, 100, 30, 10)
        .add(2, 100.5, 30.5, 9)
        .add(3, 100.5, 29.5, 9)
        .add(4, 99.5, 29.5, 9)
        .add(5, 99.5, 30.5, 9)
        .add(6, 102, 30.2, 30);
    Probe p;
    const auto accepted = control(p, st, 850);
    EXPECT_EQ(accepted[0], 1);
    bool listed = false;
    for (const auto& e : p.extrema())
        listed |= e.station == 0 && e.kind == daBase::EXTREMUM_MAXIMUM;
    EXPECT_TRUE(listed);
}

TEST(OaBase, StationsRejectedAtTheSurfaceOnlyWhenConfigured) {
    StationTable st;
    st.add(4205, 100, 30, 10).add(4211, 100.5, 30, 10).add(99, 101, 30, 10);
    Probe p;
    auto accepted = control(p, st, 2000);
    EXPECT_EQ(accepted[0] + accepted[1], 2);
    // Listed in the opposite order to the table: stations are matched by number, not position.
    p.setRejectedSurfaceStations({4211, 4205});
    accepted = control(p, st, 2000);
    EXPECT_EQ(accepted[0] + accepted[1], 0);
    EXPECT_EQ(accepted[2], 1);
    // The list is still set, yet has no effect at a level other than the surface.
    accepted = control(p, st, 850);
    EXPECT_EQ(accepted[0] + accepted[1], 2);
}

TEST(OaBase, BoxAndGaussianSmoothing) {
    Probe p;
    std::vector<double> grid(11 * 11, 0.0);
    grid[5 * 11 + 5] = 25.0;
    p.boxSmooth(grid.data(), 11, 11, 5);
    // Five-point running mean along rows then columns: 25 / 25 over a 5 x 5 block.
    EXPECT_NEAR(grid[5 * 11 + 5], 1.0, 1e-12);
    // Two rows and two columns from the spike, the corner of the block; the next check is three
    // rows away and stays zero.
    EXPECT_NEAR(grid[3 * 11 + 7], 1.0, 1e-12);
    EXPECT_NEAR(grid[2 * 11 + 5], 0.0, 1e-12);

    std::vector<double> g(61 * 61, 0.0);
    g[30 * 61 + 30] = 1.0;
    p.gaussSmooth(g.data(), 61, 61, 4.0);
    // The weight at offset d is w0 * exp(-d * d / (2 * 4 * 4)), hence 144 / 32 at 12. The expected
    // values use w0 as it is, so the weights are not rescaled after the cut-off.
    const double w0 = 1.0 / (4.0 * 2.5066282746310002), w12 = w0 * std::exp(-144.0 / 32.0);
    EXPECT_NEAR(g[30 * 61 + 30], w0 * w0, 1e-12);
    EXPECT_NEAR(g[30 * 61 + 42], w0 * w12, 1e-12);  // 13 weights: offset 12 is the last
    EXPECT_EQ(g[30 * 61 + 43], 0.0);
}

// A plane has no curvature, so smoothing should return it within the tolerance, edges included.
// Only type 2 reports residuals on stdout.
TEST(OaBase, SplineSmoothingKeepsAPlane) {
    Probe p;
    for (int type : {1, 2}) {
        const int nx = 15, ny = 9;
        std::vector<double> grid(nx * ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) grid[j * nx + i] = 500.0 + 2.0 * i - 3.0 * j;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(p.splineSmooth(grid.data(), nx, ny, 6, type));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("l2 and linf residual before relaxing: ") != std::string::npos,
                  type == 2);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                EXPECT_NEAR(grid[j * nx + i], 500.0 + 2.0 * i - 3.0 * j, 2e-2)
                    << type << " " << i << "," << j;
    }
    // A single row is refused with false and a message on stderr.
    std::vector<double> row(7, 1.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.splineSmooth(row.data(), 7, 1, 6, 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("daBase::splineSmooth()"),
              std::string::npos);
}
