/*
 * Computes entries of the matrix that measures the bending of a bicubic spline surface, from
 * integrals of products of basis functions. Reference integrals over one unit cell are tabulated
 * once; axisProduct sums them over the cells two functions share, and operator() combines both
 * directions and scales by cell size. Nothing is stored per entry, so each access recomputes its
 * value.
 */
#include "analysis/bspline/SmoothMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/bspline/UCBspl.h"

namespace {

// piece[d][k][l] = integral over [0, 1] of the k-th and l-th basis pieces, differentiated
// d times. Four-point Gauss-Legendre is exact for these polynomials of degree <= 6.
struct PieceProducts {
    double piece[3][4][4];
    PieceProducts() {
        const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                             0.8611363115940526};
        const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                             0.3478548451374538};
        for (int d = 0; d < 3; ++d)
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l) {
                    double s = 0.0;
                    for (int q = 0; q < 4; ++q) {
                        // Maps the nodes from [-1, 1] to [0, 1]; the factor 0.5 in the sum
                        // accounts for the halved length.
                        const double t = 0.5 * (x[q] + 1.0);
                        const double a = d == 0   ? UCBspl::B(k, t)
                                         : d == 1 ? UCBspl::dB(k, t)
                                                  : UCBspl::ddB(k, t);
                        const double b = d == 0   ? UCBspl::B(l, t)
                                         : d == 1 ? UCBspl::dB(l, t)
                                                  : UCBspl::ddB(l, t);
                        s += 0.5 * w[q] * a * b;
                    }
                    piece[d][k][l] = s;
                }
    }
};

const PieceProducts& products() {
    // The table is built on the first call and then shared by all matrices, as it does not depend
    // on lattice or cell size.
    static const PieceProducts p;
    return p;
}

}  // namespace

// du and dv are cell sizes and must not be 0. A size of 0.5 is stored as 2 and 8.
SmoothMatrix::SmoothMatrix(int noU, int noV, double du, double dv)
    : noU_(noU),
      noV_(noV),
      duInv_(1.0 / du),
      duInv3_(std::pow(1.0 / du, 3)),
      dvInv_(1.0 / dv),
      dvInv3_(std::pow(1.0 / dv, 3)) {}

// Counts the cells of the pair's support that lie outside the domain. With n = 11 the cells are 0
// .. 7: i = i2 = 1 gives 2 for cells -2 and -1, and i = i2 = 10 gives 3 for cells 8 to 10.
int SmoothMatrix::cutOff(int i, int i2, int n) {
    const int low = 3 - std::min(i, i2);
    if (low > 0) return low;
    return std::max(0, std::max(i, i2) - n + 4);
}

double SmoothMatrix::axisProduct(int i, int i2, int n, int order) {
    // Storage index i is non-zero on cells i - 3 .. i, where it is piece i - c.
    const int cells = n - 3;
    // For n = 11, i = 4 and i2 = 6 the shared cells are 3 and 4, using pieces (1, 3) and (0, 2).
    // Without overlap the range is empty and the sum is 0.
    const int first = std::max({0, i - 3, i2 - 3}), last = std::min({cells - 1, i, i2});
    const PieceProducts& p = products();
    double s = 0.0;
    for (int c = first; c <= last; ++c) s += p.piece[order][i - c][i2 - c];
    return s;
}

double SmoothMatrix::operator()(int i, int j, int i2, int j2) const {
    if (std::abs(i - i2) > 3 || std::abs(j - j2) > 3) return 0.0;
    const double Mu = axisProduct(i, i2, noU_, 0), Su1 = axisProduct(i, i2, noU_, 1),
                 Su2 = axisProduct(i, i2, noU_, 2);
    const double Mv = axisProduct(j, j2, noV_, 0), Sv1 = axisProduct(j, j2, noV_, 1),
                 Sv2 = axisProduct(j, j2, noV_, 2);
    // Cell size h turns a cell-unit integral of d-th derivatives into h^(1 - 2d) times it.
    return Mu / duInv_ * Sv2 * dvInv3_ + 2.0 * Su1 * duInv_ * Sv1 * dvInv_ +
           Su2 * duInv3_ * Mv / dvInv_;
}

double SmoothMatrix::norm_l2() const {
    double s = 0.0;
    for (int j = 0; j < noV_; ++j)
        for (int i = 0; i < noU_; ++i)
            for (int j2 = std::max(0, j - 3); j2 <= std::min(noV_ - 1, j + 3); ++j2)
                for (int i2 = std::max(0, i - 3); i2 <= std::min(noU_ - 1, i + 3); ++i2) {
                    // Indices more than 3 apart give 0, so the bounded loops still cover all
                    // non-zero entries, with both (a, b) and (b, a) counted.
                    const double e = (*this)(i, j, i2, j2);
                    s += e * e;
                }
    return std::sqrt(s);
}
