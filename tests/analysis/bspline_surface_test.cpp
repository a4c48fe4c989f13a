/*
 * Checks the cubic B-spline basis, surface evaluation and lattice resampling against independent
 * answers: the dense sum in the oracle, central differences and cases worked by hand. Surfaces
 * share their coefficient lattice through a pointer, so the refinement and restriction tests also
 * check who sees a change. A lattice has three more coefficients than cells on each axis, and most
 * of the sizes below follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/bspline/SplineSurface.h"
#include "analysis/bspline/UCBspl.h"
#include "bspline_oracle.h"

using Lattice = GenMatrix<float>;
using LatticePtr = boost::shared_ptr<Lattice>;

namespace {

// The generator is seeded and the fill order fixed, so a given size and seed yield the same
// lattice on each run. Values lie between -5 and 5.
LatticePtr randomLattice(int nx, int ny, unsigned long long seed) {
    LatticePtr phi(new Lattice(nx, ny));
    oracle::Lcg rng(seed);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) (*phi)(i, j) = static_cast<float>(rng.next() * 10.0 - 5.0);
    return phi;
}

// Domain [2, 7] x [-1, 3] on a 5 x 3 cell lattice: cells are neither unit nor square.
struct Fixture {
    // Must stay declared before surface, whose initialiser reads it; members are initialised in
    // order of declaration.
    LatticePtr phi = randomLattice(8, 6, 11);
    UCBspl::SplineSurface surface{phi, 2.0, -1.0, 7.0, 3.0};
};

}  // namespace

TEST(BsplineSurface, BasisIsAPartitionOfUnityWithMatchingDerivatives) {
    // Both ends of the piece are included. The differences there step 1e-5 outside 0 to 1, which
    // works only while the basis functions are plain polynomials that do not clamp t.
    for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        double sum = 0, dsum = 0, ddsum = 0;
        for (int k = 0; k < 4; ++k) {
            sum += UCBspl::B(k, t);
            dsum += UCBspl::dB(k, t);
            ddsum += UCBspl::ddB(k, t);
            const double h = 1e-5;
            EXPECT_NEAR(UCBspl::dB(k, t), (UCBspl::B(k, t + h) - UCBspl::B(k, t - h)) / (2 * h),
                        1e-8);
            EXPECT_NEAR(UCBspl::ddB(k, t), (UCBspl::dB(k, t + h) - UCBspl::dB(k, t - h)) / (2 * h),
                        1e-8);
            // At t = 0 the four pieces are N(1), N(0), N(-1) and N(-2), that is 1/6, 2/3, 1/6 and
            // 0, which add up to 1.
            EXPECT_NEAR(UCBspl::B(k, t), oracle::N(t + 1 - k),
                        1e-15);  // piece k of the centred spline
        }
        EXPECT_NEAR(sum, 1.0, 1e-15);
        // The weights add up to the constant 1, so their first and second derivatives must add up
        // to 0.
        EXPECT_NEAR(dsum, 0.0, 1e-15);
        EXPECT_NEAR(ddsum, 0.0, 1e-15);
    }
}

TEST(BsplineSurface, ValuesAgreeWithDenseEvaluationIncludingTheUpperEdges) {
    Fixture fx;
    // At u = 7 the cell coordinate is 5, one past the last cell index 4, so the evaluation has to
    // fall back to the end of the last cell. The oracle locates no cells and is unaffected.
    const double us[] = {2.0, 2.3, 4.5, 6.99, 7.0};
    const double vs[] = {-1.0, 0.1, 1.7, 3.0};
    for (double u : us)
        for (double v : vs)
            EXPECT_NEAR(fx.surface.f(u, v), oracle::surface(*fx.phi, 2, -1, 7, 3, u, v), 1e-5)
                << u << " " << v;
}

TEST(BsplineSurface, NodeValuesAndNodeNormalsMatchTheContinuousOnes) {
    Fixture fx;
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i <= 5; ++i) {
            const double u = 2.0 + i * 1.0, v = -1.0 + j * 4.0 / 3.0;
            // The argument types pick the overload: integers address a lattice node, doubles a
            // position in the domain. Node (i, j) lies at u = 2 + i, v = -1 + 4j/3, and the loops
            // include the last node of each axis.
            EXPECT_NEAR(fx.surface.f(i, j), fx.surface.f(u, v), 1e-5);
            double a[3], b[3], z;
            fx.surface.normalVector(i, j, a[0], a[1], a[2]);
            fx.surface.eval(u, v, z, b[0], b[1], b[2]);
            EXPECT_NEAR(z, fx.surface.f(u, v), 1e-12);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 1e-6);
        }
}

TEST(BsplineSurface, DerivativesAreInDomainUnits) {
    Fixture fx;
    const double h = 1e-4;
    for (double u : {2.4, 4.1, 6.6})
        for (double v : {-0.7, 0.9, 2.8}) {
            // Cells are 4/3 long in v, so a result left in cell units would be off by 4/3 in dv
            // and by 16/9 in dvv.
            double du, dv, duu, dvv, duv;
            fx.surface.derivatives(u, v, du, dv);
            fx.surface.secondDerivatives(u, v, duu, dvv, duv);
            const auto f = [&](double a, double b) { return fx.surface.f(a, b); };
            EXPECT_NEAR(du, (f(u + h, v) - f(u - h, v)) / (2 * h), 1e-3);
            EXPECT_NEAR(dv, (f(u, v + h) - f(u, v - h)) / (2 * h), 1e-3);
            // Second derivatives are checked by differencing derivatives(), which the two lines
            // above have just tied to f.
            double du1, dv1, du0, dv0;
            fx.surface.derivatives(u + h, v, du1, dv1);
            fx.surface.derivatives(u - h, v, du0, dv0);
            EXPECT_NEAR(duu, (du1 - du0) / (2 * h), 1e-3);
            EXPECT_NEAR(duv, (dv1 - dv0) / (2 * h), 1e-3);
            fx.surface.derivatives(u, v + h, du1, dv1);
            fx.surface.derivatives(u, v - h, du0, dv0);
            EXPECT_NEAR(dvv, (dv1 - dv0) / (2 * h), 1e-3);
        }
}

TEST(BsplineSurface, ConstantLatticeIsFlatAndLevelPointsHaveFiniteCurvature) {
    LatticePtr phi(new Lattice(6, 7));
    phi->fill(3.5f);
    UCBspl::SplineSurface s(phi, 0, 0, 10, 20);
    double du, dv, duu, dvv, duv, k1, k2, nx, ny, nz;
    for (double u : {0.0, 3.3, 10.0}) {
        EXPECT_NEAR(s.f(u, 7.0), 3.5, 1e-6);
        s.derivatives(u, 7.0, du, dv);
        s.secondDerivatives(u, 7.0, duu, dvv, duv);
        EXPECT_NEAR(
            std::fabs(du) + std::fabs(dv) + std::fabs(duu) + std::fabs(dvv) + std::fabs(duv), 0.0,
            1e-6);
        s.normalVector(u, 7.0, nx, ny, nz);
        EXPECT_NEAR(nz, 1.0, 1e-12);
        // With a zero gradient there is no steepest direction to normalise, and dividing by its
        // length would give NaN.
        s.curvatures(u, 7.0, k1, k2);
        EXPECT_TRUE(std::isfinite(k1) && std::isfinite(k2));
        EXPECT_NEAR(k1, 0.0, 1e-6);
    }
}

TEST(BsplineSurface, CurvaturesFollowTheSteepestSlope) {
    // z = u^2 / 2 + v: a lattice of exact quadratic reproduction along u, linear along v.
    LatticePtr phi(new Lattice(7, 7));
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            // Cubic B-spline weights applied to x^2 give x^2 + 1/3, so half a square needs its
            // coefficients lowered by 1/6. The 4 x 4 cells on a domain of 0 to 4 make cell and
            // domain coordinates equal.
            const double x = i - 1.0;  // cell coordinate of the coefficient
            (*phi)(i, j) = static_cast<float>(x * x / 2.0 - 1.0 / 6.0 + (j - 1.0));
        }
    UCBspl::SplineSurface s(phi, 0, 0, 4, 4);
    double k1, k2;
    s.curvatures(0.0, 2.0, k1, k2);  // slope (0, 1): steepest along v, where z is straight
    EXPECT_NEAR(k1, 0.0, 1e-5);
    // The divisor is (1 + 0 + 1)^1.5 = 2.828, which gives about 0.354.
    EXPECT_NEAR(k2, 1.0 / std::pow(2.0, 1.5), 1e-4);  // q2 = z_uu = 1
    EXPECT_NEAR(s.f(2.0, 2.0), 2.0 + 2.0, 1e-5);
}

TEST(BsplineLattice, RefinementIsExactAndSizesDouble) {
    LatticePtr one(new Lattice(4, 4));
    *one = *randomLattice(4, 4, 3);
    Lattice fine, finer;
    UCBspl::refineCoeffsC2(*one, fine);
    EXPECT_EQ(fine.noX(), 5);
    EXPECT_EQ(fine.noY(), 5);
    UCBspl::refineCoeffsC2(fine, finer);
    // Cells double from 1 to 2 to 4, so the sizes run 4, 5, 7.
    EXPECT_EQ(finer.noX(), 7);

    Fixture fx;
    // The copy shares its lattice with fx.surface, so refining must install a new lattice rather
    // than rewrite the shared one.
    UCBspl::SplineSurface refined = fx.surface;
    refined.refineCoeffs();
    EXPECT_EQ(refined.numberOfPatchesU(), 10);
    EXPECT_EQ(refined.numberOfPatchesV(), 6);
    EXPECT_EQ(fx.surface.numberOfPatchesU(), 5);  // the other sharer keeps the old lattice
    for (double u = 2.0; u <= 7.0; u += 0.37)
        for (double v = -1.0; v <= 3.0; v += 0.29)
            EXPECT_NEAR(refined.f(u, v), fx.surface.f(u, v), 1e-5);
    // The steps of 0.37 and 0.29 jump over the upper edges, so the far corner is checked on its
    // own.
    EXPECT_NEAR(refined.f(7.0, 3.0), fx.surface.f(7.0, 3.0), 1e-5);
}

TEST(BsplineLattice, RestrictionRulesAndRefusals) {
    // Size 6 means 3 cells, an odd number that cannot be halved.
    Lattice odd(6, 7), out(2, 2);
    EXPECT_FALSE(UCBspl::restrictCoeffsC2(odd, out));
    EXPECT_EQ(out.noX(), 2);  // untouched

    // A single coefficient at standard index (1, 1) of a 2 x 2 cell lattice reaches the coarse
    // entries 0 and 1 of both axes with 4/15 each (the near rule at 0, the far rule at k = 1).
    Lattice fine(5, 5), coarse;
    fine.fill(0.0f);
    fine(2, 2) = 1.0f;
    ASSERT_TRUE(UCBspl::restrictCoeffsC2(fine, coarse));
    ASSERT_EQ(coarse.noX(), 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Storage entries 1 and 2 are standard 0 and 1; the two axes multiply, 4/15 * 4/15 =
            // 16/225.
            const double e = (i == 1 || i == 2) && (j == 1 || j == 2) ? 16.0 / 225.0 : 0.0;
            EXPECT_NEAR(coarse(i, j), e, 1e-7) << i << "," << j;
        }

    Lattice base = *randomLattice(7, 9, 5), up, down;
    UCBspl::refineCoeffsC2(base, up);
    ASSERT_TRUE(UCBspl::restrictCoeffsC2(up, down));
    // Only the sizes are compared: 4 x 6 cells refine to 8 x 12 and come back as 4 x 6.
    EXPECT_EQ(down.noX(), 7);
    EXPECT_EQ(down.noY(), 9);

    Lattice flat(9, 11);
    flat.fill(2.0f);
    ASSERT_TRUE(UCBspl::restrictCoeffsC2(flat, down));
    // A constant survives only if the restriction weights add up to 1 at each entry, borders
    // included.
    for (int j = 0; j < down.noY(); ++j)
        for (int i = 0; i < down.noX(); ++i) EXPECT_NEAR(down(i, j), 2.0, 1e-6);

    Fixture fx;  // 5 x 3 cells: odd, cannot be restricted
    UCBspl::SplineSurface s = fx.surface;
    EXPECT_FALSE(s.restrictCoeffs());
    EXPECT_EQ(s.getCoefficients(), fx.phi);
}

TEST(BsplineLattice, C1RefinementRule) {
    Lattice c(4, 4), f;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            c(i, j) = static_cast<float>(i == 1 ? 8 : 0);  // one column of 8 along u index 1
    ASSERT_TRUE(UCBspl::refineCoeffsC1(c, f));
    // Four coefficients become six here, where the C2 rule gives five. The input is constant along
    // v, so the row tested below shows the u rule alone.
    ASSERT_EQ(f.noX(), 6);
    ASSERT_EQ(f.noY(), 6);
    // Along u, c = (0, 8, 0, 0): (3c0 + c1)/4, (c0 + 3c1)/4, (c0 + 5c1 + 2c2)/8, (2c1 + 5c2 +
    // c3)/8, then 0, 0.
    const double expect[6] = {2, 6, 5, 2, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(f(i, 3), expect[i], 1e-6) << i;
    Lattice odd(5, 4);
    EXPECT_FALSE(UCBspl::refineCoeffsC1(odd, f));
}

TEST(BsplineLattice, ResizeWithinTheAllocationKeepsMemory) {
    Lattice a(20, 30);
    a(3, 4) = 7.0f;
    a.resize(5, 6);
    // Shrinking changes the logical size only. The value at (3, 4) must stay reachable at the same
    // indices, both now and after growing back to 20 x 30.
    EXPECT_EQ(a.allocatedX(), 20);
    EXPECT_EQ(a(3, 4), 7.0f);
    a.resize(20, 30);
    EXPECT_EQ(a(3, 4), 7.0f);
    Lattice b;
    b.init(a);
    EXPECT_EQ(b.allocatedY(), 30);
    EXPECT_EQ(b(3, 4), 7.0f);
}
