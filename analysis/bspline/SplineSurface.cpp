/*
 * Evaluates a bicubic B-spline surface with its slopes, second derivatives, unit normals and
 * curvatures. Queries at a domain point go through cellSum, which finds the cell and weights its 4
 * x 4 coefficients with the basis functions the caller passes in; queries at a lattice node use a
 * fixed 3 x 3 stencil. Both read the shared matrix PHI_, and without one of at least 4 x 4 entries
 * values and derivatives are 0. Refining and restricting swap in a new matrix.
 */
#include "analysis/bspline/SplineSurface.h"

#include <cmath>

#include "analysis/bspline/UCBspl.h"

namespace UCBspl {

SplineSurface::SplineSurface(boost::shared_ptr<GenMatrix<float>> PHI, double umin, double vmin,
                             double umax, double vmax) {
    init(PHI, umin, vmin, umax, vmax);
}

void SplineSurface::init(boost::shared_ptr<GenMatrix<float>> PHI, double umin, double vmin,
                         double umax, double vmax) {
    // Keeps the pointer, not a copy, so a change another holder makes to the matrix shows in later
    // evaluations. The evaluators divide by the domain widths, which must not be zero.
    PHI_ = PHI;
    umin_ = umin;
    vmin_ = vmin;
    umax_ = umax;
    vmax_ = vmax;
}

template <typename Wu, typename Wv>
double SplineSurface::cellSum(double u, double v, Wu wu, Wv wv) const {
    const GenMatrix<float>& phi = *PHI_;
    const int m = phi.noX() - 3, n = phi.noY() - 3;
    int i, j;
    double a, b;
    // With m = 4 on the domain 0..8, u = 5 becomes 2.5 cells, so i = 2, a = 0.5 and columns 2..5
    // are read. Outside the domain the edge cell's polynomial is extrapolated.
    locate(m * (u - umin_) / (umax_ - umin_), m, i, a);
    locate(n * (v - vmin_) / (vmax_ - vmin_), n, j, b);
    double sum = 0.0;
    for (int l = 0; l < 4; ++l) {
        double row = 0.0;
        for (int k = 0; k < 4; ++k) row += wu(k, a) * phi(i + k, j + l);
        sum += wv(l, b) * row;
    }
    return sum;
}

double SplineSurface::f(double u, double v) const {
    if (!valid()) return 0.0;
    return cellSum(u, v, B, B);
}

double SplineSurface::f(int i, int j) const {
    if (!valid()) return 0.0;
    // At local coordinate 0, B gives 1/6, 2/3, 1/6 and 0. The fourth row and column drop out, so i
    // = m still reads inside the lattice.
    static const double w[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6};
    const GenMatrix<float>& phi = *PHI_;
    double sum = 0.0;
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < 3; ++k) sum += w[k] * w[l] * phi(i + k, j + l);
    return sum;
}

void SplineSurface::derivatives(double u, double v, double& du, double& dv) const {
    du = dv = 0.0;
    if (!valid()) return;
    const double su = numberOfPatchesU() / (umax_ - umin_),
                 sv = numberOfPatchesV() / (vmax_ - vmin_);
    du = cellSum(u, v, dB, B) * su;
    dv = cellSum(u, v, B, dB) * sv;
}

void SplineSurface::secondDerivatives(double u, double v, double& duu, double& dvv,
                                      double& duv) const {
    duu = dvv = duv = 0.0;
    if (!valid()) return;
    // d/du = (m / width) d/ds, so each derivative order brings one factor.
    const double su = numberOfPatchesU() / (umax_ - umin_),
                 sv = numberOfPatchesV() / (vmax_ - vmin_);
    duu = cellSum(u, v, ddB, B) * su * su;
    dvv = cellSum(u, v, B, ddB) * sv * sv;
    duv = cellSum(u, v, dB, dB) * su * sv;
}

static void unitNormal(double du, double dv, double& nx, double& ny, double& nz) {
    // The length is at least 1, so the division cannot fail and nz stays positive; a surface
    // without a lattice gets (0, 0, 1).
    const double len = std::sqrt(du * du + dv * dv + 1.0);
    nx = -du / len;
    ny = -dv / len;
    nz = 1.0 / len;
}

void SplineSurface::normalVector(double u, double v, double& nx, double& ny, double& nz) const {
    double du, dv;
    derivatives(u, v, du, dv);
    unitNormal(du, dv, nx, ny, nz);
}

void SplineSurface::nodeDerivatives(int i, int j, double& du, double& dv) const {
    du = dv = 0.0;
    if (!valid()) return;
    static const double w[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6};
    // The values of dB at local coordinate 0, where the fourth is 0 as well.
    static const double d[3] = {-0.5, 0.0, 0.5};
    const GenMatrix<float>& phi = *PHI_;
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < 3; ++k) {
            du += d[k] * w[l] * phi(i + k, j + l);
            dv += w[k] * d[l] * phi(i + k, j + l);
        }
    du *= numberOfPatchesU() / (umax_ - umin_);
    dv *= numberOfPatchesV() / (vmax_ - vmin_);
}

void SplineSurface::normalVector(int i, int j, double& nx, double& ny, double& nz) const {
    double du, dv;
    nodeDerivatives(i, j, du, dv);
    unitNormal(du, dv, nx, ny, nz);
}

void SplineSurface::curvatures(double u, double v, double& k1, double& k2) const {
    double du, dv, duu, dvv, duv;
    derivatives(u, v, du, dv);
    secondDerivatives(u, v, duu, dvv, duv);
    // The steepest horizontal direction is (nx, ny)/|(nx, ny)| = -(du, dv)/|(du, dv)|.
    const double g = std::sqrt(du * du + dv * dv);
    double a = 1.0, b = 0.0;  // level point: take the u axis
    if (g > 0.0) {
        a = -du / g;
        b = -dv / g;
    }
    // Second derivatives along the unit vectors (a, b) and (-b, a). Reversing either vector
    // changes nothing, and the two add up to duu + dvv.
    const double q1 = a * a * duu + 2.0 * a * b * duv + b * b * dvv;
    const double q2 = b * b * duu - 2.0 * a * b * duv + a * a * dvv;
    k1 = q1 / std::pow(1.0 + q1 * q1, 1.5);
    k2 = q2 / std::pow(1.0 + q2 * q2, 1.5);
}

void SplineSurface::eval(double u, double v, double& z, double& nx, double& ny, double& nz) const {
    z = f(u, v);
    normalVector(u, v, nx, ny, nz);
}

void SplineSurface::eval(int i, int j, double& z, double& nx, double& ny, double& nz) const {
    z = f(i, j);
    normalVector(i, j, nx, ny, nz);
}

void SplineSurface::refineCoeffs() {
    if (!valid()) return;
    boost::shared_ptr<GenMatrix<float>> fine(new GenMatrix<float>);
    refineCoeffsC2(*PHI_, *fine);
    PHI_ = fine;
}

bool SplineSurface::restrictCoeffs() {
    if (!valid()) return false;
    boost::shared_ptr<GenMatrix<float>> coarse(new GenMatrix<float>);
    if (!restrictCoeffsC2(*PHI_, *coarse)) return false;
    // Reached only after success, so a failed restriction keeps the current lattice.
    PHI_ = coarse;
    return true;
}

}  // namespace UCBspl
