#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "analysis/daCressmanNMC.h"
#include "oa_stations.h"

namespace {

struct Probe : daCressmanNMC {
    using daBase::setGeometry;
    void bind(StationTable& st, tagDAPARAM param) {
        double* t = st.data();
        initDataPointers(st.n(), st.codes, t, 0, st.gridCodes, nullptr);
        std::vector<unsigned short> accepted(st.n());
        testing::internal::CaptureStdout();
        qualityControl(accepted.data(), st.n(), &param);
        testing::internal::GetCapturedStdout();
    }
};

// A 5 x 5 window minimum at grid point (5, 5) of an 11 x 11 one-degree grid over 100..110, 30..40.
std::vector<double> bowl() {
    std::vector<double> g(121);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i) g[j * 11 + i] = (i - 5) * (i - 5) + (j - 5) * (j - 5);
    return g;
}

}  // namespace

TEST(OaCressmanNMC, ExtremaCompensation) {
    // A station listed as a minimum (all 8 surrounding stations higher, four quadrants) sits
    // 1 degree from the grid minimum. Temperature -8 (whole part divisible by 4) drops by 2;
    // -7 takes the Laplacian rule: 4 * 0.5 * exp(-0.25 d^2).
    for (double value : {-8.0, -7.0}) {
        StationTable st;
        st.add(1, 106, 35, value);
        for (int k = 0; k < 8; ++k)
            st.add(10 + k, 106 + std::cos(k * M_PI / 4) * 1.5,
                   35 + std::sin(k * M_PI / 4) * 1.5 + 0.01, 0.0);
        Probe p;
        tagDAPARAM param{2, 850, 1};
        p.bind(st, param);
        ASSERT_FALSE(p.extrema().empty());
        ASSERT_EQ(p.extrema()[0].station, 0);
        std::vector<double> g = bowl();
        ASSERT_TRUE(p.setGeometry("test", 11, 11, 100, 110, 30, 40));
        testing::internal::CaptureStdout();
        p.extremaCompensate(g.data(), 11, 11, 100, 30, 1, 1, &param);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Stations whose observation values are enhanced:\n");
        const double d = daBase::sphereDist(106, 35, 105, 35);
        const double expect = value == -8.0 ? -10.0 : -7.0 - 4.0 * 0.5 * std::exp(-0.25 * d * d);
        EXPECT_NEAR(st.value(0), expect, 1e-12) << value;
    }
}

TEST(OaCressmanNMC, TibetanPlateauMean) {
    StationTable st;
    st.add(1, 90, 30, 600).add(2, 95, 35, 620).add(3, 120, 30, 1010);
    Probe p;
    p.bind(st, {0, 2000, 0});
    ASSERT_TRUE(p.setGeometry("test", 11, 11, 60, 160, 0, 50));
    std::vector<double> g(121, 1000.0);
    unsigned short accepted[3] = {1, 1, 1};
    p.neutralizeTibetPlateau(g.data(), 60, 110, 20, 50, 10, 5, accepted);
    EXPECT_EQ(g[4 * 11 + 0], 610.0);   // 60 E, 20 N
    EXPECT_EQ(g[10 * 11 + 5], 610.0);  // 110 E, 50 N
    EXPECT_EQ(g[3 * 11 + 0], 1000.0);  // 15 N: outside
    EXPECT_EQ(g[5 * 11 + 6], 1000.0);  // 120 E: outside

    // No accepted station inside the box: the first guess stays (no division by zero).
    unsigned short none[3] = {0, 0, 1};
    std::vector<double> h(121, 1000.0);
    p.neutralizeTibetPlateau(h.data(), 60, 110, 20, 50, 10, 5, none);
    for (double v : h) EXPECT_EQ(v, 1000.0);
}

TEST(OaCressmanNMC, FullRunScreensStationsAndSmooths) {
    // A smooth temperature field sampled at 60 stations, one of them 30 degrees off.
    StationTable st;
    int number = 0;
    for (double lon = 101; lon <= 119; lon += 2.5)
        for (double lat = 21; lat <= 39; lat += 2.5)
            st.add(++number, lon, lat, 0.5 * (lon - 100) - 0.3 * (lat - 20));
    st.stations[20].value += 30.0;
    Area a{41, 41, 100, 120, 20, 40};
    daCressmanNMC nmc;
    nmc.init();
    testing::internal::CaptureStdout();
    double* g = runScheme(nmc, st, a, nullptr, {2, 850, 1});
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(out.find("l2 and linf residual after relaxing: "), std::string::npos);
    // The outlier is dropped; the field near it follows its neighbours.
    const StationTable::Station& bad = st.stations[20];
    const int i = static_cast<int>(std::lround((bad.lon - 100) / 0.5)),
              j = static_cast<int>(std::lround((bad.lat - 20) / 0.5));
    EXPECT_NEAR(a.at(g, i, j), bad.value - 30.0, 1.5);
    free(g);
}
