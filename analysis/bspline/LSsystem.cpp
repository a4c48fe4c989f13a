/*
 * Assembles the normal equations A x = b of a smoothed B-spline fit and improves the coefficient
 * lattice x in place with iterative solvers. buildEqSystem settles the domain and the sparsity
 * pattern, adds the 4 x 4 coefficient footprint of the points to A and b, then scales and adds the
 * smoothing matrix. The relax methods need that assembled A; they start from whatever *PHI_ holds
 * and write the result back into it, so holders of the shared pointer see it. Coefficients and
 * right-hand side are float, while matrix entries and running sums are double.
 */
#include "analysis/bspline/LSsystem.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "analysis/bspline/MGsystem.h"
#include "analysis/bspline/SmoothMatrix.h"
#include "analysis/bspline/UCBspl.h"

namespace {

// Dot product of two lattices of the same size, in double.
double dot(const GenMatrix<float>& a, const GenMatrix<float>& b) {
    double s = 0.0;
    for (int j = 0; j < a.noY(); ++j)
        for (int i = 0; i < a.noX(); ++i) s += static_cast<double>(a(i, j)) * b(i, j);
    return s;
}

// x += alpha * y
void axpy(GenMatrix<float>& x, double alpha, const GenMatrix<float>& y) {
    for (int j = 0; j < x.noY(); ++j)
        for (int i = 0; i < x.noX(); ++i) x(i, j) = static_cast<float>(x(i, j) + alpha * y(i, j));
}

// p = z + beta * p
void xpay(GenMatrix<float>& p, double beta, const GenMatrix<float>& z) {
    for (int j = 0; j < p.noY(); ++j)
        for (int i = 0; i < p.noX(); ++i) p(i, j) = static_cast<float>(z(i, j) + beta * p(i, j));
}

}  // namespace

// x and y must be different lattices, because y is written while later rows still read x. Row p
// maps back to a lattice position by remainder and quotient: with noU = 7, row 16 is (2, 2).
void matVecMult(const MatSparse& A, const GenMatrix<float>& x, GenMatrix<float>& y) {
    y.resize(x.noX(), x.noY());
    const int noU = x.noX();
    for (int p = 0; p < A.noRows(); ++p)
        y(p % noU, p / noU) = static_cast<float>(LSsystem::rowMatVecMult(p, A, x));
}

LSsystem::LSsystem(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z,
                   int noU, int noV, boost::shared_ptr<GenMatrix<float>> PHI, double s)
    : PHI_(PHI), noU_(noU), noV_(noV), s_(s), U_(U), V_(V), Z_(Z) {
    // A lattice passed in with the right size is kept as the starting guess. Otherwise it is
    // resized and filled with the mean of Z; since the B-spline basis sums to 1, equal
    // coefficients describe a flat surface at that height, a closer start than zero.
    if (!PHI_) PHI_.reset(new GenMatrix<float>);
    if (PHI_->noX() != noU || PHI_->noY() != noV) {
        PHI_->resize(noU, noV);
        double mean = 0.0;
        if (Z_ && !Z_->empty()) {
            for (double z : *Z_) mean += z;
            mean /= Z_->size();
        }
        PHI_->fill(static_cast<float>(mean));
    }
}

LSsystem::~LSsystem() = default;

void LSsystem::calculateDomain() {
    // Without points the domain stays as it was; buildEqSystem then falls back to the unit square
    // if none has been set.
    if (!U_ || !V_ || U_->empty() || V_->empty()) return;
    const auto u = std::minmax_element(U_->begin(), U_->end());
    const auto v = std::minmax_element(V_->begin(), V_->end());
    setDomain(*u.first, *v.first, *u.second, *v.second);
}

void LSsystem::setDomain(double umin, double vmin, double umax, double vmax) {
    // An empty or reversed range is widened to length 1, since the range is later a divisor. If
    // all points have u = 5, the domain becomes [5, 6].
    if (umax <= umin) umax = umin + 1.0;
    if (vmax <= vmin) vmax = vmin + 1.0;
    domain_ = {umin, vmin, umax, vmax};
}

void LSsystem::getDomain(double& umin, double& vmin, double& umax, double& vmax) const {
    if (domain_.size() != 4) {
        umin = vmin = umax = vmax = 0.0;
        return;
    }
    umin = domain_[0];
    vmin = domain_[1];
    umax = domain_[2];
    vmax = domain_[3];
}

double LSsystem::pointWeight(int index) const {
    if (!weights_) return 1.0;
    // The map may be sparse: a point index without an entry counts with weight 1, just as when
    // there is no map.
    const auto it = weights_->find(index);
    return it == weights_->end() ? 1.0 : it->second;
}

void LSsystem::pointWeights(double u, double v, int& i, int& j, double w[4][4]) const {
    // A bicubic lattice has three more coefficients than cells per axis. With noU_ = 7 there are 4
    // cells, so u = 1 in the domain [0, 2] becomes a = 2.
    const int m = noU_ - 3, n = noV_ - 3;
    const double a = m * (u - domain_[0]) / (domain_[2] - domain_[0]);
    const double b = n * (v - domain_[1]) / (domain_[3] - domain_[1]);
    // The test is a negated conjunction so that NaN coordinates, for which each comparison is
    // false, are rejected along with points outside.
    if (!(a >= 0.0 && b >= 0.0 && a <= m && b <= n))
        throw std::runtime_error(
            "ERROR in LSsystem::buildRHS: A point was mapped to outside domain");
    double s, t;
    UCBspl::locate(a, m, i, s);
    UCBspl::locate(b, n, j, t);
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) w[k][l] = UCBspl::B(k, s) * UCBspl::B(l, t);
}

void LSsystem::ensureRHS() const {
    // A system assembled without its right-hand side solves with b = 0 until one is built.
    if (b_.noX() != noU_ || b_.noY() != noV_) {
        b_.resize(noU_, noV_);
        b_.fill(0.0f);
    }
}

void LSsystem::buildSparseStructure() {
    if (noU_ <= 0 || noV_ <= 0)
        throw std::runtime_error("ERROR in buildSparseStructure, inproper initialization");
    const int N = noU_ * noV_;
    // Counts the entries first so that the pattern is reserved in one allocation. Neighbours reach
    // 3 positions each way, cut at the edges: a row far from the edges has 7 * 7 = 49 entries, a
    // corner row 4 * 4 = 16.
    long long entries = 0;
    for (int j = 0; j < noV_; ++j) {
        const int ny = std::min(noV_ - 1, j + 3) - std::max(0, j - 3) + 1;
        for (int i = 0; i < noU_; ++i)
            entries +=
                static_cast<long long>(ny) * (std::min(noU_ - 1, i + 3) - std::max(0, i - 3) + 1);
    }
    std::vector<std::pair<int, int>> pattern;
    pattern.reserve(static_cast<size_t>(entries));
    for (int j = 0; j < noV_; ++j)
        for (int i = 0; i < noU_; ++i) {
            const int p = i + noU_ * j;
            // Two coefficients more than 3 apart on either axis never share a point's 4 x 4
            // footprint, so their entry would stay zero. The loop order yields ascending columns
            // within a row.
            for (int j2 = std::max(0, j - 3); j2 <= std::min(noV_ - 1, j + 3); ++j2)
                for (int i2 = std::max(0, i - 3); i2 <= std::min(noU_ - 1, i + 3); ++i2)
                    pattern.emplace_back(p, i2 + noU_ * j2);
        }
    A_.init(pattern, N, N, true);
}

bool LSsystem::addPoint(double u, double v, double z, double weight, bool withRHS) {
    // The footprint needs at least 4 coefficients per axis, and the pattern must match the present
    // lattice size, because entries are added to existing positions and never created here.
    if (domain_.size() != 4 || noU_ < 4 || noV_ < 4 || A_.noRows() != noU_ * noV_)
        throw std::runtime_error(
            "ERROR in LSsystem::addPoint: the equation system has not been built");
    int i, j;
    double w[4][4];
    pointWeights(u, v, i, j, w);
    if (withRHS) ensureRHS();
    if (withRHS)
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k)
                b_(i + k, j + l) += static_cast<float>(weight * w[k][l] * z);
    std::vector<double>& values = A_.values();
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k) {
            const int p = (i + k) + noU_ * (j + l);
            // Row and column both lie in the same 4 x 4 footprint, so the four entries are in the
            // pattern and one lookup per l2 is enough. A point updates 16 * 16 = 256 matrix
            // values.
            for (int l2 = 0; l2 < 4; ++l2) {
                // Columns (i .. i + 3, j + l2) are consecutive in row p.
                const int first = A_.findOffset(p, i + noU_ * (j + l2));
                for (int k2 = 0; k2 < 4; ++k2)
                    values[first + k2] +=
                        weight * (w[k][l] * w[k2][l2]);  // same rounding as (q, p)
            }
        }
    return true;
}

void LSsystem::buildEqSystem(bool withRHS) {
    // An explicit domain wins over the extent of the points. Domain, lattice size and pattern must
    // all be settled before the first addPoint, which checks them.
    if (domain_.size() != 4) calculateDomain();
    if (domain_.size() != 4) setDomain(0.0, 0.0, 1.0, 1.0);
    noU_ = PHI_->noX();
    noV_ = PHI_->noY();
    if (noU_ < 4 || noV_ < 4)
        throw std::runtime_error("ERROR in buildSparseStructure, inproper initialization");
    buildSparseStructure();
    if (withRHS) {
        b_.resize(noU_, noV_);
        b_.fill(0.0f);
    }
    // Z_ is not read when withRHS is false, so the matrix can be assembled from positions and
    // weights alone.
    const int count = U_ ? static_cast<int>(U_->size()) : 0;
    for (int p = 0; p < count; ++p)
        addPoint((*U_)[p], (*V_)[p], withRHS ? (*Z_)[p] : 0.0, pointWeight(p), withRHS);
    // lambda_ must be taken while A_ holds just the point contributions; once the smoothing term
    // is added, the norm would include it.
    calcLambda();
    addSmoothingTerm(lambda_ * s_);
}

// Recomputes b alone and leaves A_ and lambda_ untouched. That suffices when the Z values change,
// but not when positions or weights do, since those also enter the matrix.
void LSsystem::buildRHS() {
    if (domain_.size() != 4) calculateDomain();
    if (domain_.size() != 4 || noU_ < 4 || noV_ < 4)
        throw std::runtime_error("ERROR in buildSparseStructure, inproper initialization");
    b_.resize(noU_, noV_);
    b_.fill(0.0f);
    const int count = U_ ? static_cast<int>(U_->size()) : 0;
    for (int p = 0; p < count; ++p) {
        int i, j;
        double w[4][4];
        pointWeights((*U_)[p], (*V_)[p], i, j, w);
        const double wz = pointWeight(p) * (*Z_)[p];
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k) b_(i + k, j + l) += static_cast<float>(wz * w[k][l]);
    }
}

// Scales the smoothing matrix to the size of the data matrix, so that s_ = 1 gives both parts the
// same norm whatever the number of points. With norms 12 for A_ and 4 for E, lambda_ is 3.
void LSsystem::calcLambda() {
    const SmoothMatrix E(noU_, noV_, cellSizeU(), cellSizeV());
    const double eNorm = E.norm_l2();
    if (eNorm == 0.0)
        throw std::runtime_error(
            "LSsystem::calcLambda(): e_norm is zero when calculating lambda, exit now in Debug "
            "mode");
    lambda_ = A_.norml2() / eNorm;
}

void LSsystem::addSmoothingTerm(double factor) {
    if (factor == 0.0) return;
    const SmoothMatrix E(noU_, noV_, cellSizeU(), cellSizeV());
    const std::vector<int>& start = A_.rowStart();
    const std::vector<int>& cols = A_.columns();
    std::vector<double>& values = A_.values();
    // Adds into the stored entries, so the pattern stays as it is. Repeated calls accumulate,
    // which setSmoothingFactor relies on.
    for (int p = 0; p < A_.noRows(); ++p)
        for (int k = start[p]; k < start[p + 1]; ++k) {
            const int q = cols[k];
            values[k] += factor * E(p % noU_, p / noU_, q % noU_, q / noU_);
        }
}

// Adds just the difference to the term already in A_: going from s = 1 to s = 3 adds 2 * lambda_ *
// E. Before lambda_ is computed it is 0, so the matrix is not touched and the new factor is merely
// stored for buildEqSystem. s_ must be overwritten last, as the difference needs its old value.
void LSsystem::setSmoothingFactor(double s) {
    addSmoothingTerm((s - s_) * lambda_);
    s_ = s;
}

double LSsystem::rowMatVecMult(int row, const MatSparse& A, const GenMatrix<float>& x) {
    const int noU = x.noX();
    const std::vector<int>& start = A.rowStart();
    const std::vector<int>& cols = A.columns();
    const std::vector<double>& values = A.values();
    double s = 0.0;
    for (int k = start[row]; k < start[row + 1]; ++k)
        s += values[k] * x(cols[k] % noU, cols[k] / noU);
    return s;
}

void LSsystem::residual(GenMatrix<float>& r) const {
    ensureRHS();
    r.resize(noU_, noV_);
    const GenMatrix<float>& x = *PHI_;
    for (int p = 0; p < A_.noRows(); ++p) {
        const int i = p % noU_, j = p / noU_;
        r(i, j) = static_cast<float>(b_(i, j) - rowMatVecMult(p, A_, x));
    }
}

double LSsystem::residual_l2(bool scaled) const {
    GenMatrix<float> r;
    residual(r);
    double s = dot(r, r);
    // Weighting the squared sum by the cell area makes it resemble an integral, so values from
    // lattices of different fineness can be compared.
    if (scaled) s *= cellSizeU() * cellSizeV();
    return std::sqrt(s);
}

double LSsystem::residual_linf() const {
    GenMatrix<float> r;
    residual(r);
    double m = 0.0;
    for (int j = 0; j < r.noY(); ++j)
        for (int i = 0; i < r.noX(); ++i) m = std::max(m, static_cast<double>(std::fabs(r(i, j))));
    return m;
}

void LSsystem::relaxGaussSeidel(int n) {
    ensureRHS();
    GenMatrix<float>& x = *PHI_;
    const std::vector<int>& start = A_.rowStart();
    const std::vector<int>& cols = A_.columns();
    const std::vector<double>& values = A_.values();
    for (int sweep = 0; sweep < n; ++sweep)
        for (int p = 0; p < A_.noRows(); ++p) {
            // The diagonal is picked out during the same pass over the row. The sum reads values
            // already updated in this sweep, so the result depends on the row order.
            double sum = b_(p % noU_, p / noU_), diag = 0.0;
            for (int k = start[p]; k < start[p + 1]; ++k) {
                const int q = cols[k];
                if (q == p) diag = values[k];
                else sum -= values[k] * x(q % noU_, q / noU_);
            }
            // A row with a zero diagonal, such as a coefficient no point touches when nothing is
            // smoothed, keeps its value.
            if (diag != 0.0) x(p % noU_, p / noU_) = static_cast<float>(sum / diag);
        }
}

void LSsystem::relaxJacobi(int n, double omega) {
    ensureRHS();
    GenMatrix<float>& x = *PHI_;
    // Unlike Gauss-Seidel, new values go to a second lattice, so a whole sweep reads the old ones.
    // omega blends old and new: with omega = 0.5, an old value 2 and a solved value 4 give 3.
    GenMatrix<float> next(noU_, noV_);
    const std::vector<int>& start = A_.rowStart();
    const std::vector<int>& cols = A_.columns();
    const std::vector<double>& values = A_.values();
    for (int sweep = 0; sweep < n; ++sweep) {
        for (int p = 0; p < A_.noRows(); ++p) {
            const int i = p % noU_, j = p / noU_;
            double sum = b_(i, j), diag = 0.0;
            for (int k = start[p]; k < start[p + 1]; ++k) {
                const int q = cols[k];
                if (q == p) diag = values[k];
                else sum -= values[k] * x(q % noU_, q / noU_);
            }
            const double xNew = diag != 0.0 ? sum / diag : x(i, j);
            next(i, j) =
                static_cast<float>(omega == 1.0 ? xNew : omega * xNew + (1.0 - omega) * x(i, j));
        }
        // Exchanges the storage inside the shared lattice object, so x and outside holders of PHI_
        // stay valid and nothing is copied.
        x.swap(next);
    }
}

void LSsystem::relaxCG(int n) {
    GenMatrix<float>& x = *PHI_;
    GenMatrix<float> r, p, q;
    residual(r);
    p.init(r);
    double rho = dot(r, r);
    // rho is the squared residual norm, so iteration stops at a norm of about 3e-8. The test also
    // keeps rho from being zero where it divides below.
    for (int it = 0; it < n && rho > 1e-15; ++it) {
        matVecMult(A_, p, q);
        const double pq = dot(p, q);
        if (pq == 0.0) break;
        const double alpha = rho / pq;
        axpy(x, alpha, p);
        // The residual is carried forward from q, which spares a second matrix product per step. p
        // must be updated before rho is overwritten, since the ratio needs both values.
        axpy(r, -alpha, q);
        const double rhoNew = dot(r, r);
        xpay(p, rhoNew / rho, r);
        rho = rhoNew;
    }
}

bool LSsystem::relaxCGPrecond(int n) {
    // The hierarchy must end on this lattice: 2^h * m0 cells along u and 2^h * n0 along v.
    int cu = noU_ - 3, cv = noV_ - 3, h = 0;
    // Halves the cell counts while both are even. A lattice of 35 x 19 coefficients has 32 x 16
    // cells, which shrink to 2 x 1 with h = 4; the odd 1 ends the loop.
    while (cu > 0 && cv > 0 && cu % 2 == 0 && cv % 2 == 0) {
        cu /= 2;
        cv /= 2;
        ++h;
    }
    if (h < 4) {
        std::cerr << "LSsystem::relaxCGPrecond(): a lattice of " << noU_ << " x " << noV_
                  << " coefficients carries no multigrid hierarchy" << std::endl;
        return false;
    }
    if (domain_.size() != 4) return false;
    MGsystem mg;
    mg.setSmoothingFactor(s_);
    mg.setDomain(domain_[0], domain_[1], domain_[2], domain_[3]);
    if (!mg.initMultilevel(cu, cv, h, U_, V_, Z_, boost::shared_ptr<GenMatrix<float>>(), weights_))
        return false;

    GenMatrix<float>& x = *PHI_;
    GenMatrix<float> r, z, p, q, y;
    // r is the true residual and z its preconditioned form; the first search direction is z, not
    // r.
    residual(r);
    if (!mg.precondition(r, z)) return false;
    p.init(z);
    double rho = dot(r, z);
    for (int it = 0; it < n; ++it) {
        matVecMult(A_, p, q);
        if (!mg.precondition(q, y)) return false;
        const double pq = dot(p, q);
        if (pq == 0.0 || rho == 0.0) break;
        const double alpha = rho / pq;
        axpy(x, alpha, p);
        axpy(r, -alpha, q);
        // z follows from y by the same step as r from q, so one preconditioning per iteration is
        // enough. This relies on the preconditioner acting linearly.
        axpy(z, -alpha, y);
        const double rhoNew = dot(z, r);
        xpay(p, rhoNew / rho, z);
        rho = rhoNew;
    }
    return true;
}

double LSsystem::currentSolutionNorm() const { return std::sqrt(dot(*PHI_, *PHI_)); }
