/*
 * Checks wind, temperature and humidity diagnostics on small latitude-longitude grids, and column
 * fields on stacked pressure levels, against closed forms or the point functions for a single
 * parcel. Fields are stored row by row, and the sign of the latitude step tells whether rows run
 * north or south; the wind derivative tests run in both orders. The functions fill an output array
 * and report its range through lo and hi. The value 9999 marks missing data and must neither enter
 * a derivative nor the range.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "analysis/grid_column_fields.h"
#include "analysis/grid_diagnostics.h"
#include "analysis/tlogp_thermo.h"

namespace {

// Earth radius in metres. It has to match the library's own closely: 6371000 would shift the
// divergence expected below by more than 1e-10, against a tolerance of 1e-12.
const double kA = 6371110.0;
const double kRad = 0.017453292519943;

// A grid of nx x ny at lon0 + i dlon, lat0 + j dlat, with f(lon, lat) in degrees.
struct Grid {
    // A negative dlat makes row 0 the northernmost one.
    int nx, ny;
    double lon0, dlon, lat0, dlat;
    template <typename F>
    std::vector<double> field(F f) const {
        std::vector<double> v(size_t(nx) * ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                v[size_t(j) * nx + i] = f(lon0 + i * dlon, lat0 + j * dlat);
        return v;
    }
    double lat(int j) const { return lat0 + j * dlat; }
};

// Both grids cover the same points, latitudes 34 to 50, with the rows in opposite order.
const Grid kNorthToSouth{21, 17, 100, 1, 50, -1};
const Grid kSouthToNorth{21, 17, 100, 1, 34, 1};

}  // namespace

TEST(GridDiagnostics, UniformWindHasNoDivergenceOrVorticity) {
    for (const Grid& g : {kNorthToSouth, kSouthToNorth}) {
        std::vector<double> u = g.field([](double, double) { return 10.0; });
        std::vector<double> v = g.field([](double, double) { return -3.0; });
        std::vector<double> out(u.size());
        double lo, hi;
        ASSERT_EQ(compute_field_div(out.data(), lo, hi, u.data(), v.data(), g.nx, g.ny, g.lat0,
                                    g.dlat, g.lon0, g.dlon, 1),
                  0);
        // Zero is right only for the planar form. A spherical term v tan(lat) / a would add about
        // 5.6e-7 at 50 degrees for v = -3, far above the tolerance.
        for (double d : out) EXPECT_NEAR(d, 0, 1e-15);
        ASSERT_EQ(compute_field_vor(out.data(), lo, hi, u.data(), v.data(), g.nx, g.ny, g.lat0,
                                    g.dlat, g.lon0, g.dlon, 1),
                  0);
        for (double d : out) EXPECT_NEAR(d, 0, 1e-15);
        ASSERT_EQ(compute_field_absvor(out.data(), lo, hi, u.data(), v.data(), g.nx, g.ny, g.lat0,
                                       g.dlat, g.lon0, g.dlon, 1e5),
                  0);
        for (int j = 0; j < g.ny; ++j)
            EXPECT_NEAR(out[size_t(j) * g.nx + 3], 0.0001458423 * std::sin(g.lat(j) * kRad) * 1e5,
                        1e-9);
    }
}

TEST(GridDiagnostics, SolidBodyRotationAndDeformationMatchClosedForms) {
    for (const Grid& g : {kNorthToSouth, kSouthToNorth}) {
        const double U = 20;
        // u = U cos(lat): the planar vorticity -du/dy is U sin(lat) / a.
        std::vector<double> u =
            g.field([&](double, double lat) { return U * std::cos(lat * kRad); });
        std::vector<double> zero = g.field([](double, double) { return 0.0; });
        std::vector<double> out(u.size());
        double lo, hi;
        compute_field_vor(out.data(), lo, hi, u.data(), zero.data(), g.nx, g.ny, g.lat0, g.dlat,
                          g.lon0, g.dlon, 1);
        // The cosine profile is curved, so only inner rows are compared. A centred difference over
        // one-degree rows errs by about 5e-5 of the value, while a one-sided one at the edge would
        // exceed the 1e-3 allowed.
        for (int j = 1; j + 1 < g.ny; ++j) {
            double expected = U * std::sin(g.lat(j) * kRad) / kA;
            EXPECT_NEAR(out[size_t(j) * g.nx + 5], expected, 1e-3 * std::fabs(expected)) << j;
        }
        // u = c * lon (radians): du/dx = c / (a cos lat), exactly for a linear field.
        const double c = 50;
        std::vector<double> stretch = g.field([&](double lon, double) { return c * lon * kRad; });
        compute_field_div(out.data(), lo, hi, stretch.data(), zero.data(), g.nx, g.ny, g.lat0,
                          g.dlat, g.lon0, g.dlon, 1);
        // The field is linear in longitude, so one-sided differences are exact too and the edges
        // can be included.
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i)
                EXPECT_NEAR(out[size_t(j) * g.nx + i], c / (kA * std::cos(g.lat(j) * kRad)), 1e-12);
    }
}

TEST(GridDiagnostics, AdvectionOfALinearFieldPointsNorthInBothRowOrders) {
    for (const Grid& g : {kNorthToSouth, kSouthToNorth}) {
        // s grows eastwards and northwards; the wind blows from the south-west.
        const double A = 2, B = 5, u0 = 4, v0 = 3;
        std::vector<double> s =
            g.field([&](double lon, double lat) { return A * lon * kRad + B * lat * kRad; });
        std::vector<double> u = g.field([&](double, double) { return u0; });
        std::vector<double> v = g.field([&](double, double) { return v0; });
        std::vector<double> out(s.size());
        double lo, hi;
        compute_field_adv(out.data(), lo, hi, s.data(), u.data(), v.data(), g.nx, g.ny, g.lat0,
                          g.dlat, g.lon0, g.dlon, 1);
        for (int j = 0; j < g.ny; ++j) {
            // At 50 degrees the two terms are 12.45 / a and 15 / a. If the row order were ignored
            // in one grid, the second would change sign and the sum would turn positive, which the
            // check on hi catches as well.
            double expected = -(u0 * A / (kA * std::cos(g.lat(j) * kRad)) + v0 * B / kA);
            EXPECT_NEAR(out[size_t(j) * g.nx + 7], expected, 1e-12) << j;
        }
        EXPECT_LT(hi, 0);
    }
}

TEST(GridDiagnostics, MissingValuesPropagate) {
    const Grid& g = kNorthToSouth;
    std::vector<double> u = g.field([](double lon, double) { return lon; });
    std::vector<double> v = g.field([](double, double lat) { return lat; });
    u[size_t(5) * g.nx + 5] = 9999;
    std::vector<double> out(u.size());
    double lo, hi;
    compute_field_div(out.data(), lo, hi, u.data(), v.data(), g.nx, g.ny, g.lat0, g.dlat, g.lon0,
                      g.dlon, 1e5);
    // Columns 4 and 6 have the missing point as a neighbour in their east-west difference, so they
    // become missing. Column 8 lies out of its reach.
    EXPECT_EQ(out[size_t(5) * g.nx + 4], 9999);
    EXPECT_EQ(out[size_t(5) * g.nx + 6], 9999);
    EXPECT_NE(out[size_t(5) * g.nx + 8], 9999);
    // Regular values here stay near 2.3, while a difference that took in 9999 would reach
    // thousands.
    EXPECT_LT(hi, 10);  // no 9999 / dx spike
    std::vector<double> t = g.field([](double, double) { return 10.0; });
    t[3] = 9999;
    compute_field_theta(out.data(), lo, hi, t.data(), 850, g.nx, g.ny, 1);
    EXPECT_EQ(out[3], 9999);
    // theta() works in degrees Celsius and the field is in kelvin, hence the added 273.15.
    EXPECT_NEAR(out[4], theta(850, 10) + 273.15, 1e-9);
    EXPECT_NEAR(hi, theta(850, 10) + 273.15, 1e-9);
    compute_field_isotachs(out.data(), lo, hi, u.data(), v.data(), g.nx, g.ny, 10);
    // Longitude 100 and latitude 50 serve as wind components: the speed is 111.8 and the result
    // 11.18. The last argument divides here, whereas in compute_field_q and compute_field_absvor
    // it multiplies.
    EXPECT_NEAR(out[0], std::sqrt(100.0 * 100 + 50.0 * 50) / 10, 1e-9);
}

TEST(GridDiagnostics, HumidityAndEquivalentTemperatures) {
    const Grid& g = kSouthToNorth;
    std::vector<double> t = g.field([](double, double) { return 20.0; });
    std::vector<double> td = g.field([](double, double) { return 12.0; });
    std::vector<double> out(t.size());
    double lo, hi;
    compute_field_thetase(out.data(), lo, hi, t.data(), td.data(), 850, g.nx, g.ny, 1);
    EXPECT_NEAR(out[0], theta_se(850, 20, 12) + 273.15, 1e-9);
    // The dew point is 8 degrees below the temperature, so using the temperature for both would
    // give too high a value.
    EXPECT_LT(out[0], theta_se_s(850, 20) + 273.15);  // not the saturated value
    compute_field_ttd2rh(out.data(), lo, hi, t.data(), td.data(), g.nx, g.ny, 1);
    EXPECT_NEAR(out[0], 100 * E(12) / E(20), 1e-9);
    compute_field_q(out.data(), lo, hi, td.data(), 850, g.nx, g.ny, 1000);
    EXPECT_NEAR(out[0], q(850, 12) * 1000, 1e-9);
}

TEST(GridDiagnostics, FrontogenesisOfUniformThetaIsZero) {
    const Grid& g = kNorthToSouth;
    std::vector<double> t = g.field([](double, double) { return 5.0; });
    std::vector<double> u = g.field([](double lon, double) { return lon; });
    // Filled with 1 so that the zeros checked below must have been written by the call.
    std::vector<double> out(t.size(), 1);
    double lo, hi;
    ASSERT_EQ(compute_field_frontogen(out.data(), lo, hi, t.data(), t.data(), t.data(), t.data(),
                                      u.data(), u.data(), u.data(), 850, 700, 925, g.nx, g.ny,
                                      21600, g.lat0, g.dlat, g.lon0, g.dlon, 1),
              0);
    // The winds vary, so the zero must come from the vanishing theta gradient. Dividing by the
    // length of that gradient would give NaN, which fails this comparison.
    for (double f : out) EXPECT_EQ(f, 0);
}

TEST(GridDiagnostics, SpacingAtThePolesAndNullOutput) {
    std::vector<double> dx(3 * 4), dy(3 * 4);
    compute_field_dxdy(dx.data(), dy.data(), 3, 4, 90, -1, 0, 1, true);
    // Row 0 lies on the pole, where the cosine of latitude vanishes. It takes the spacing of the
    // row at 89 degrees, which keeps later divisions by dx finite.
    EXPECT_DOUBLE_EQ(dx[0], dx[3]);
    EXPECT_GT(dx[0], 0);
    EXPECT_LT(dy[0], 0);  // rows run south
    double lo = 7, hi = 8;
    std::vector<double> u(12, 1);
    // A null output is reported with status 1 before the range is touched, so lo and hi keep their
    // 7 and 8.
    EXPECT_EQ(compute_field_div(nullptr, lo, hi, u.data(), u.data(), 3, 4, 0, 1, 0, 1, 1), 1);
    EXPECT_EQ(compute_field_diff(nullptr, lo, hi, u.data(), u.data(), 3, 4, 1), 1);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 8);
    std::vector<int> counts(3, 0);
    double values[3] = {1, 2, 9999};
    // Both calls work on the same counts, so the expected 0, 1, 0 is their joint result. The
    // missing 9999 adds nothing although it is the largest value.
    compute_field_probability(values, counts.data(), 2, 2, 3, 1, 9999);
    compute_field_probability(values, counts.data(), 2, 1, 3, 1, 9999);
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0}));
}

TEST(GridColumnFields, CapeIsTheSameInBothLevelOrders) {
    const int nx = 3, ny = 2;
    const double p[5] = {300, 500, 700, 850, 1000};
    const double t_levels[5] = {-40, -12, 4, 16, 28};
    const double td_levels[5] = {-50, -25, -2, 14, 24};
    std::vector<std::vector<double>> t(5), td(5);
    for (int l = 0; l < 5; ++l) {
        t[l].assign(nx * ny, t_levels[l]);
        td[l].assign(nx * ny, td_levels[l]);
    }
    // Level 4 is the 1000 hPa level, so column 1 loses its lowest temperature.
    t[4][1] = 9999;  // one column without a surface
    const double *tp[5], *tdp[5], *tr[5], *tdr[5];
    double pr[5];
    for (int l = 0; l < 5; ++l) {
        tp[l] = t[l].data();
        tdp[l] = td[l].data();
        // Temperature, dew point and pressure must be reversed together, or the levels would no
        // longer belong to their pressures.
        tr[l] = t[4 - l].data();
        tdr[l] = td[4 - l].data();
        pr[l] = p[4 - l];
    }
    std::vector<double> down(nx * ny), up(nx * ny);
    double lo, hi;
    ASSERT_EQ(compute_field_cape(down.data(), lo, hi, tp, tdp, p, 5, nx, ny, 1), 0);
    ASSERT_EQ(compute_field_cape(up.data(), lo, hi, tr, tdr, pr, 5, nx, ny, 1), 0);
    // The profile has to be clearly unstable; otherwise the comparison below could pass with zeros
    // on both sides.
    EXPECT_GT(down[0], 100);
    for (int k = 0; k < nx * ny; ++k) EXPECT_DOUBLE_EQ(down[k], up[k]);
    // hi comes from the second call. The column with missing data must not set the maximum, which
    // the intact columns share.
    EXPECT_DOUBLE_EQ(hi, down[0]);
}

TEST(GridColumnFields, SurfacesOfPotentialVorticityAndTemperature) {
    const int n = 2;
    const double p[3] = {300, 500, 700};
    std::vector<double> th0 = {340, 340}, th1 = {320, 320}, th2 = {300, 300};
    std::vector<double> pv0 = {6, 6}, pv1 = {2, 2}, pv2 = {0.5, 0.5};
    const double* th[3] = {th0.data(), th1.data(), th2.data()};
    const double* pv[3] = {pv0.data(), pv1.data(), pv2.data()};
    std::vector<double> out(n);
    double lo, hi;
    compute_field_isentropic_pv(out.data(), lo, hi, pv, th, p, 330, -1, 3, n, 1);
    // Theta 330 is midway between 340 and 320, so PV is midway between 6 and 2.
    EXPECT_NEAR(out[0], 4, 1e-12);  // halfway between 300 and 500 hPa
    // 360 and 290 lie outside the column's range of 300 to 340. The result is the fill value -1,
    // with no extrapolation.
    compute_field_isentropic_pv(out.data(), lo, hi, pv, th, p, 360, -1, 3, n, 1);
    EXPECT_EQ(out[0], -1);
    compute_field_isentropic_pv(out.data(), lo, hi, pv, th, p, 290, -1, 3, n, 1);
    EXPECT_EQ(out[0], -1);
    std::vector<double> z0 = {9000, 9000}, z1 = {5500, 5500}, z2 = {3000, 3000};
    const double* z[3] = {z0.data(), z1.data(), z2.data()};
    EXPECT_EQ(compute_field_height_pvunit(out.data(), lo, hi, pv, z, p, 4, -1, 3, n, 1), 0);
    // PV 4 is midway between 6 and 2, so the height is (9000 + 5500) / 2 = 7250.
    EXPECT_NEAR(out[0], 7250, 1e-9);
    // 0.1 is below the smallest PV of 0.5 in both columns, so no point gets a height and the
    // status is -1 instead of 0.
    EXPECT_EQ(compute_field_height_pvunit(out.data(), lo, hi, pv, z, p, 0.1, -1, 3, n, 1), -1);
}

TEST(GridColumnFields, StreamfunctionWind) {
    const int nx = 6, ny = 5;
    std::vector<double> psi(nx * ny), u(nx * ny), v(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) psi[j * nx + i] = 1e6 * i;
    ASSERT_EQ(compute_field_psi2wind(u.data(), v.data(), psi.data(), nx, ny, 0, 0, 0, 1), 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 1; i + 1 < nx; ++i) {
            // The streamfunction grows eastwards only, so v = dpsi/dx is positive and u = -dpsi/dy
            // is exactly zero. This fixes the sign convention, not the size of the wind.
            EXPECT_GT(v[j * nx + i], 0);
            EXPECT_EQ(u[j * nx + i], 0);
        }
}
