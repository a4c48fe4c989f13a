/*
 * Tests the multilevel spline fit of scattered points, along with the smoothing and file reading
 * around it. A typical test fills Points, builds an MBA on its vectors, sets domain and base type
 * where it needs them, runs MBAalg with the starting cell counts and the number of refinements,
 * then evaluates the surface or reads the coefficients. Standard output is captured around calls
 * that may print, and some tests check that text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "analysis/bspline/MBA.h"
#include "analysis/bspline/UCBspl.h"
#include "bspline_oracle.h"

using Vec = boost::shared_ptr<dVec>;

namespace {

// Entry k of the three vectors makes up one point. Copying a Points copies the shared pointers and
// not the data, and an MBA built from them works on the caller's vectors.
struct Points {
    Vec U{new dVec}, V{new dVec}, Z{new dVec};
    void add(double u, double v, double z) {
        U->push_back(u);
        V->push_back(v);
        Z->push_back(z);
    }
};

// All nodes of an nx x ny grid with z = g(i, j), in row order.
template <typename G>
Points gridNodes(int nx, int ny, G g) {
    Points p;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) p.add(i, j, g(i, j));
    return p;
}

}  // namespace

TEST(BsplineMBA, EqualValuesGiveThatConstantEverywhere) {
    Points p;
    oracle::Lcg rng(1);
    for (int k = 0; k < 40; ++k) p.add(rng.next() * 5, rng.next() * 3, 12.5);
    MBA mba(p.U, p.V, p.Z);
    testing::internal::CaptureStdout();
    mba.MBAalg(1, 1, 3);
    testing::internal::GetCapturedStdout();
    const UCBspl::SplineSurface s = mba.getSplineSurface();
    // The range is asked from the surface because it follows the random points. The samples also
    // fall between the points, where the constant must hold just as well.
    for (double u = s.umin(); u <= s.umax(); u += 0.31)
        for (double v = s.vmin(); v <= s.vmax(); v += 0.23) EXPECT_NEAR(s.f(u, v), 12.5, 1e-5);
}

TEST(BsplineMBA, SingleLevelCoefficientsFollowTheBasicStep) {
    // One point: every coefficient it touches gets w * z / S, and the surface passes through it.
    Points p;
    p.add(0.3, 0.8, 6.0);
    p.add(0.0, 0.0, 0.0);  // a value of 0 in the same cell adds weight but no numerator
    MBA mba(p.U, p.V, p.Z);
    // With the unit square as domain and a single cell, u and v are themselves the local positions
    // a and b used below.
    mba.setDomain(0.0, 0.0, 1.0, 1.0);
    // The expected values use z as it is, so no base surface may be subtracted first.
    mba.setBaseType(0);
    testing::internal::CaptureStdout();
    mba.MBAalg(1, 1, 0);
    testing::internal::GetCapturedStdout();
    const GenMatrix<float>& phi = *mba.getPHI();
    ASSERT_EQ(phi.noX(), 4);
    // Both points lie in the single cell; the coefficient (k, l) sees the weights of both.
    const double a[2] = {0.3, 0.0}, b[2] = {0.8, 0.0}, z[2] = {6.0, 0.0};
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k) {
            double delta = 0, omega = 0;
            for (int q = 0; q < 2; ++q) {
                // The sum of the squared weights over all 16 coefficients; dividing by it makes
                // the point's own proposals w * z / S add up to z at the point.
                double S = 0;
                for (int kk = 0; kk < 4; ++kk)
                    for (int ll = 0; ll < 4; ++ll)
                        S += std::pow(UCBspl::B(kk, a[q]) * UCBspl::B(ll, b[q]), 2);
                const double w = UCBspl::B(k, a[q]) * UCBspl::B(l, b[q]);
                // Proposals from several points are averaged with weights w^2. The second point
                // lies at a = b = 0, where B(3, 0) is 0, so coefficients with k = 3 or l = 3
                // follow the first point alone; elsewhere it pulls the value towards 0.
                delta += w * w * (w * z[q] / S);
                omega += w * w;
            }
            EXPECT_NEAR(phi(k, l), delta / omega, 1e-6) << k << "," << l;
        }
}

TEST(BsplineMBA, OneIsolatedPointIsReproducedExactly) {
    Points p;
    p.add(2.7, 1.4, -3.0);
    MBA mba(p.U, p.V, p.Z);
    // Gives cells of size 1, so the point falls inside cell (2, 1), away from any cell border.
    mba.setDomain(0.0, 0.0, 4.0, 4.0);
    mba.setBaseType(0);
    testing::internal::CaptureStdout();
    mba.MBAalg(4, 4, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(mba.getSplineSurface().f(2.7, 1.4), -3.0, 1e-6);
}

TEST(BsplineMBA, MoreLevelsFitTheResidualsAndTheProgramPathGivesSixtySevenSquared) {
    const auto g = [](int i, int j) { return std::sin(0.7 * i) * std::cos(0.5 * j) * 10.0 + i; };
    double previous = 1e30;
    // Each refinement doubles the cells: h = 6 gives 64 per direction and 64 + 3 = 67
    // coefficients. A basis function then spans about 4 * 9 / 64 = 0.56, less than the node
    // spacing of 1, so no two nodes share a coefficient and the fit is nearly exact.
    for (int h : {0, 1, 3, 6}) {
        Points p = gridNodes(10, 10, g);
        MBA mba(p.U, p.V, p.Z);
        testing::internal::CaptureStdout();
        mba.MBAalg(1, 1, h);
        testing::internal::GetCapturedStdout();
        const UCBspl::SplineSurface s = mba.getSplineSurface();
        EXPECT_EQ(s.umin(), 0.0);
        EXPECT_EQ(s.umax(), 9.0);
        EXPECT_EQ(s.vmax(), 9.0);
        EXPECT_EQ(s.numberOfPatchesU(), 1 << h);
        double worst = 0;
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                worst = std::max(worst, std::fabs(s.f(double(i), double(j)) - g(i, j)));
        // The error must fall strictly from one h to the next; the starting value of 1e30 lets the
        // first pass.
        EXPECT_LT(worst, previous) << "h = " << h;
        previous = worst;
        if (h == 6) {
            EXPECT_EQ(mba.getPHI()->noX(), 67);
            EXPECT_EQ(mba.getPHI()->noY(), 67);
            EXPECT_LT(worst, 1e-3);
            EXPECT_EQ(mba.data().baseType_, 0u);
            // The residuals are released by the end of the run, so another run needs a new MBA.
            EXPECT_TRUE(mba.data().Zresidual_.empty());
        }
    }
}

TEST(BsplineMBA, PlaneGridIsKeptAndPointsAtTheUpperCornerAreAccepted) {
    const auto plane = [](int i, int j) { return 3.0 + 0.5 * i - 2.0 * j; };
    Points p = gridNodes(12, 7, plane);
    MBA mba(p.U, p.V, p.Z);
    testing::internal::CaptureStdout();
    mba.MBAalg(1, 1, 6);
    testing::internal::GetCapturedStdout();
    const UCBspl::SplineSurface s = mba.getSplineSurface();
    // The last node, (11, 6), is the upper corner of the domain; it must be fitted like the
    // others, with the value 3 + 5.5 - 12 = -3.5.
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(s.f(double(i), double(j)), plane(i, j), 1e-3);
}

TEST(BsplineMBA, PointsOutsideAHandSetDomainAreRefused) {
    Points p;
    p.add(0.5, 0.5, 1.0);
    p.add(1.5, 0.5, 1.0);
    MBA mba(p.U, p.V, p.Z);
    mba.setDomain(0.0, 0.0, 1.0, 1.0);
    testing::internal::CaptureStdout();
    // One point at u = 1.5 is enough to refuse the whole run; it is not skipped.
    EXPECT_THROW(mba.MBAalg(1, 1, 2), std::runtime_error);
    testing::internal::GetCapturedStdout();
}

TEST(BsplineMBA, InvalidArgumentsThrowInsteadOfAllocatingWildly) {
    Points p;
    p.add(0, 0, 1);
    p.add(1, 1, 2);
    // In turn: no cells, negative cells, a negative level, and a level that would ask for 2^40
    // cells per direction.
    for (auto args : {std::vector<int>{0, 1, 2}, {1, -1, 2}, {1, 1, -1}, {1, 1, 40}}) {
        MBA mba(p.U, p.V, p.Z);
        EXPECT_THROW(mba.MBAalg(args[0], args[1], args[2]), std::runtime_error);
    }
    MBA done(p.U, p.V, p.Z);
    testing::internal::CaptureStdout();
    done.MBAalg(1, 1, 1);
    EXPECT_THROW(done.BAalg(),
                 std::runtime_error);  // the working values are gone: a new MBA is needed
    testing::internal::GetCapturedStdout();

    MBA bad(p.U, p.V, p.Z);
    // The type is accepted here and refused only when the algorithm runs.
    bad.setBaseType(7);
    testing::internal::CaptureStdout();
    EXPECT_THROW(bad.MBAalg(1, 1, 0), std::runtime_error);
    testing::internal::GetCapturedStdout();
}

TEST(BsplineMBA, CleanupKeepsTheCallersPoints) {
    Points p = gridNodes(4, 4, [](int i, int j) { return i + j; });
    MBA mba(p.U, p.V, p.Z);
    testing::internal::CaptureStdout();
    mba.MBAalg(1, 1, 2);
    mba.checkError();
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("RMS err = "), std::string::npos);
    // Releases the MBA's hold on the points; the caller's shared pointers keep the vectors alive,
    // which the sizes below confirm.
    mba.cleanup(2);
    EXPECT_EQ(p.U->size(), 16u);
    EXPECT_EQ(p.Z->size(), 16u);
    testing::internal::CaptureStdout();
    // Caught by hand because the message is checked too, not just the exception type.
    try {
        mba.checkError();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ERROR, no points. Has cleanup() been run?");
    }
    testing::internal::GetCapturedStdout();
}

TEST(BsplineMBA, ZeroSmoothingPassesAndEvenCounts) {
    Points p;
    p.add(0.1, 0.1, 5.0);
    p.add(0.2, 0.15, 4.0);
    // This far corner stretches the domain to 0.1..4.0, so the 4 x 4 cells between the two groups
    // leave some coefficients that no point reaches.
    p.add(4.0, 4.0, 1.0);
    MBA mba(p.U, p.V, p.Z);
    mba.setBaseType(0);
    testing::internal::CaptureStdout();
    mba.MBAalg(4, 4, 0);
    testing::internal::GetCapturedStdout();
    const GenMatrix<float> before = *mba.getPHI();
    testing::internal::CaptureStdout();
    mba.smoothZeros(0);
    // With no passes the flagging step is skipped too, so its line is absent from the output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Smoothing zeros with 0 iterations.\n");
    for (int j = 0; j < before.noY(); ++j)
        for (int i = 0; i < before.noX(); ++i) EXPECT_EQ((*mba.getPHI())(i, j), before(i, j));

    // An odd count is raised to the next even one: supported coefficients keep their sign and
    // value.
    GenMatrix<bool> zeros;
    mba.flagZeros(zeros);
    // The first two points lie in cell (0, 0) and reach coefficients 0..3 on both axes; the last
    // reaches 3..6. Coefficient (4, 0) belongs to neither block and is flagged.
    EXPECT_FALSE(zeros(0, 0));
    EXPECT_TRUE(zeros(4, 0));
    testing::internal::CaptureStdout();
    mba.smoothZeros(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Smoothing zeros with 2 iterations.\nFlagging zeros:\n");
    for (int j = 0; j < before.noY(); ++j)
        for (int i = 0; i < before.noX(); ++i)
            if (!zeros(i, j)) {
                // Compared exactly, since smoothing may alter only the flagged coefficients.
                EXPECT_EQ((*mba.getPHI())(i, j), before(i, j)) << i << "," << j;
            }

    testing::internal::CaptureStdout();
    mba.checkSparsity();
    const std::string s = testing::internal::GetCapturedStdout();
    // The label counts cells and the number counts coefficients: (4 + 3) * (4 + 3) = 49.
    EXPECT_EQ(s.substr(0, s.find('\n')), "Entries in PHI_(4,4): 49");
}

TEST(BsplineMBA, SmoothMatrixKeepsPlanesOnEvenPassesAndRefusesOddOnes) {
    GenMatrix<float> lattice(7, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i) lattice(i, j) = static_cast<float>(1.0 + 0.5 * i - 0.25 * j);
    const GenMatrix<float> before = lattice;
    testing::internal::CaptureStdout();
    // The count is printed before it is refused, so the line appears even though the call throws.
    EXPECT_THROW(MBA::smoothMatrix(lattice, 3), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Now smoothing with 3 iterations.\n");
    testing::internal::CaptureStdout();
    // Smooths the lattice in place. Each pass flips the sign because the weights sum to -1, and
    // the second pass turns it back.
    MBA::smoothMatrix(lattice, 2);
    testing::internal::GetCapturedStdout();
    // The mask is symmetric and sums to -1: two passes give a plane back, corners included.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(lattice(i, j), before(i, j), 1e-4) << i << "," << j;
    double sum = 0;
    for (float w : MBA::smoothing_filter_) sum += w;
    EXPECT_NEAR(sum, -1.0, 1e-6);
}

TEST(BsplineMBA, ScatteredDataFromAFile) {
    const std::string path = testing::TempDir() + "/mba_points.txt";
    FILE* f = fopen(path.c_str(), "w");
    // Covers a leading tab and a carriage return at the line end, both of which the reader must
    // take as plain white space.
    fputs("0 0 1\n2 1 3\n\t1 4 2\r\n", f);
    // Closing flushes the buffered text, so the reader finds all three points.
    fclose(f);
    MBAdata data;
    ASSERT_TRUE(data.readScatteredData(path.c_str()));
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ((*data.Z_)[2], 2.0);
    // The bounds are already worked out while reading, with no further call.
    EXPECT_EQ(data.umax_, 2.0);
    EXPECT_EQ(data.vmax_, 4.0);
    // A file that cannot be opened gives false, not an exception.
    EXPECT_FALSE(data.readScatteredData("/nonexistent/points.txt"));
}
