/*
 * Fits scattered points by a sequence of B-spline lattices, each with twice the cells per axis of
 * the one before. MBAalg drives the work: BAalg fits the current working values, smoothZeros fills
 * unsupported coefficients, f_pure is subtracted from the working values, and the level is added
 * to the refined sum of the earlier ones. m_ and n_ count the cells of the current lattice and
 * PHI_ holds its coefficients, so these must change together. At the end PHI_ contains the sum of
 * all levels plus the base offset, which getSplineSurface hands out with the domain.
 */
#include "analysis/bspline/MBA.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "analysis/bspline/UCBspl.h"

namespace {

std::vector<float> buildFilter() {
    static const int mask[25] = {-1,   24, 14, 24,  -1,   24,  -56, -176, -56, 24, 14, -176, 0,
                                 -176, 14, 24, -56, -176, -56, 24,  -1,   24,  14, 24, -1};
    std::vector<float> f(25);
    // The entries sum to -684, so the filter turns a constant lattice of 5 into -5. The centre
    // entry is 0: a coefficient's own value has no part in its replacement.
    for (int k = 0; k < 25; ++k) f[k] = static_cast<float>(mask[k] / 684.0);
    return f;
}

// Linear extrapolation weights for index x of an axis of n entries (n >= 2).
void axisTaps(int x, int n, int idx[2], double w[2]) {
    // Continues the line through the two entries nearest the edge. For x = -1 the weights are 2
    // and -1, giving 2 * p[0] - p[1]; for x = n they give 2 * p[n - 1] - p[n - 2]. The weights sum
    // to 1, so constants are kept.
    if (x < 0) {
        idx[0] = 0, idx[1] = 1;
        w[0] = 1.0 - x, w[1] = x;
    } else if (x > n - 1) {
        const int t = x - (n - 1);
        idx[0] = n - 1, idx[1] = n - 2;
        w[0] = 1.0 + t, w[1] = -t;
    } else {
        idx[0] = idx[1] = x;
        w[0] = 1.0, w[1] = 0.0;
    }
}

// Lattice value with tensor-product linear extrapolation beyond the edges.
double extended(const GenMatrix<float>& p, int x, int y) {
    if (x >= 0 && y >= 0 && x < p.noX() && y < p.noY()) return p(x, y);
    int ix[2], iy[2];
    double wx[2], wy[2];
    axisTaps(x, p.noX(), ix, wx);
    axisTaps(y, p.noY(), iy, wy);
    double s = 0.0;
    // Terms of weight zero are skipped, so a position outside along one axis needs two lattice
    // values and one outside along both needs four.
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a)
            if (wx[a] != 0.0 && wy[b] != 0.0) s += wx[a] * wy[b] * p(ix[a], iy[b]);
    return s;
}

double masked(const GenMatrix<float>& p, int x, int y) {
    double s = 0.0;
    for (int l = -2; l <= 2; ++l)
        for (int k = -2; k <= 2; ++k)
            s += MBA::smoothing_filter_[(l + 2) * 5 + (k + 2)] * extended(p, x + k, y + l);
    return s;
}

}  // namespace

const std::vector<float> MBA::smoothing_filter_ = buildFilter();

MBA::MBA(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z) {
    data_.init(U, V, Z);
}

MBA::~MBA() = default;

bool MBA::cellOf(double u, double v, int& i, int& j, double& a, double& b) const {
    // Written as a negated conjunction so that NaN coordinates count as outside.
    if (!(u >= data_.umin_ && u <= data_.umax_ && v >= data_.vmin_ && v <= data_.vmax_))
        return false;
    UCBspl::locate(m_ * (u - data_.umin_) * data_.urange_inv_, m_, i, a);
    UCBspl::locate(n_ * (v - data_.vmin_) * data_.vrange_inv_, n_, j, b);
    return true;
}

void MBA::requirePointsInside() const {
    if (!data_.pointsInsideDomain())
        throw std::runtime_error("ERROR in MBA: A point lies outside the domain");
}

void MBA::BAalg() {
    if (!PHI_ || m_ < 1 || n_ < 1) throw std::runtime_error("ERROR in MBA::BAalg: empty lattice");
    delta_.resize(m_ + 3, n_ + 3);
    omega_.resize(m_ + 3, n_ + 3);
    delta_.fill(0.0f);
    omega_.fill(0.0f);
    const int count = data_.size();
    // MBAalg empties the working values after a multilevel run, so calling this again on the same
    // points stops here instead of reading past the end.
    if (count > 0 && static_cast<int>(data_.Zresidual_.size()) != count)
        throw std::runtime_error("ERROR in MBA::BAalg: no working values (build a new MBA)");
    const dVec& U = *data_.U_;
    const dVec& V = *data_.V_;
    for (int p = 0; p < count; ++p) {
        int i, j;
        double a, b;
        if (!cellOf(U[p], V[p], i, j, a, b))
            throw std::runtime_error("ERROR in MBA: A point lies outside the domain");
        // S is the sum of squared weights over the footprint. Giving each coefficient w * z / S is
        // the smallest change that makes the surface meet this one point exactly.
        double w[4][4], S = 0.0;
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l) {
                w[k][l] = UCBspl::B(k, a) * UCBspl::B(l, b);
                S += w[k][l] * w[k][l];
            }
        const double z = data_.Zresidual_[p];
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l) {
                const double w2 = w[k][l] * w[k][l];
                // Where points overlap, their proposals are averaged with weight w * w. Proposals
                // 1 and 5 with weights 0.01 and 0.03 give 0.16 / 0.04 = 4.
                delta_(i + k, j + l) += static_cast<float>(w2 * (w[k][l] * z / S));
                omega_(i + k, j + l) += static_cast<float>(w2);
            }
    }
    GenMatrix<float>& phi = *PHI_;
    phi.resize(m_ + 3, n_ + 3);
    for (int j = 0; j < n_ + 3; ++j)
        for (int i = 0; i < m_ + 3; ++i)
            phi(i, j) = omega_(i, j) != 0.0f ? delta_(i, j) / omega_(i, j) : 0.0f;
}

// Does not check the domain, so callers must pass points inside it. Without a lattice the result
// is 0.
double MBA::f_pure(double u, double v) const {
    if (!PHI_ || m_ < 1 || n_ < 1) return 0.0;
    int i, j;
    double a, b;
    UCBspl::locate(m_ * (u - data_.umin_) * data_.urange_inv_, m_, i, a);
    UCBspl::locate(n_ * (v - data_.vmin_) * data_.vrange_inv_, n_, j, b);
    const GenMatrix<float>& phi = *PHI_;
    double sum = 0.0;
    for (int l = 0; l < 4; ++l) {
        double row = 0.0;
        for (int k = 0; k < 4; ++k) row += UCBspl::B(k, a) * phi(i + k, j + l);
        sum += UCBspl::B(l, b) * row;
    }
    return sum;
}

void MBA::MBAalg(int m0, int n0, int h, int passes) {
    // 2^h * m0 + 3 coefficients per axis: keep the finest lattice within reason.
    if (m0 < 1 || n0 < 1 || h < 0 || h > 16 || (static_cast<long long>(m0) << h) > (1 << 16) ||
        (static_cast<long long>(n0) << h) > (1 << 16))
        throw std::runtime_error("ERROR in MBA::MBAalg: invalid lattice size or number of levels");
    if (!data_.domainSet()) data_.initDefaultDomain();
    if (!data_.domainSet())
        throw std::runtime_error("ERROR in MBA::MBAalg: no points and no domain");
    // Checked before the lattice is touched, so a bad point leaves an earlier result in place.
    requirePointsInside();
    data_.buildBaseSurface();
    m_ = m0;
    n_ = n0;
    if (!PHI_) PHI_.reset(new GenMatrix<float>);

    // With a single level there are no residuals to pass on. The work lattices and working values
    // are kept here, unlike in the multilevel branch.
    if (h == 0) {
        PHI_->resize(m0 + 3, n0 + 3);
        BAalg();
        smoothZeros(passes);
        adjustForBaseSurface();
        return;
    }

    const int finestX = (m0 << h) + 3, finestY = (n0 << h) + 3;
    GenMatrix<float> A, B;
    // Reserves the finest size at once and then shrinks to the starting size; resize keeps an
    // allocation that fits, so growing from level to level needs none of these lattices
    // reallocated. With m0 = 1 and h = 2 the sizes along u are 4, 5 and 7.
    delta_.resize(finestX, finestY);
    omega_.resize(finestX, finestY);
    PHI_->resize(finestX, finestY);
    A.resize(finestX, finestY);
    B.resize(finestX, finestY);
    PHI_->resize(m0 + 3, n0 + 3);
    A.resize(m0 + 3, n0 + 3);
    B.resize(m0 + 3, n0 + 3);

    const int count = data_.size();
    for (int k = 0; k <= h; ++k) {
        BAalg();
        smoothZeros(passes);
        // The fit of this level is subtracted while PHI_ still holds it alone and after smoothing,
        // so the next level sees what is really left. Earlier levels were subtracted in their own
        // rounds.
        if (k < h)
            for (int p = 0; p < count; ++p)
                data_.Zresidual_[p] -= f_pure((*data_.U_)[p], (*data_.V_)[p]);
        // A takes this level's coefficients and B holds the sum of the earlier levels refined to
        // the same size, so adding them gives the sum so far. The last level leaves the loop
        // before another refinement.
        PHI_->swap(A);
        if (k > 0) A += B;
        if (k == h) break;
        UCBspl::refineCoeffsC2(A, B);
        PHI_->resize(2 * m_ + 3, 2 * n_ + 3);
        A.resize(2 * m_ + 3, 2 * n_ + 3);
        m_ *= 2;
        n_ *= 2;
    }
    PHI_->swap(A);
    cleanup(0);
    dVec().swap(data_.Zresidual_);
    adjustForBaseSurface();
}

void MBA::init(UCBspl::SplineSurface& surface) {
    PHI_ = surface.getCoefficients();
    data_.setDomain(surface.umin(), surface.vmin(), surface.umax(), surface.vmax());
    data_.offset_ = 0.0;
    // A lattice has three more coefficients than cells per axis, so 7 x 5 coefficients mean 4 x 2
    // cells.
    m_ = PHI_ ? PHI_->noX() - 3 : 0;
    n_ = PHI_ ? PHI_->noY() - 3 : 0;
}

void MBA::adjustForBaseSurface() {
    if (data_.baseType_ == 0) return;
    if (data_.baseType_ != 1 && data_.baseType_ != 2)
        throw std::runtime_error("ERROR, not support for this type of base surface");
    GenMatrix<float>& phi = *PHI_;
    // The B-spline basis sums to 1, so raising all coefficients by the offset raises the surface
    // by the same amount. Offset and kind are then cleared, which keeps a second call from adding
    // it again.
    for (int j = 0; j < phi.noY(); ++j)
        for (int i = 0; i < phi.noX(); ++i) phi(i, j) += static_cast<float>(data_.offset_);
    data_.offset_ = 0.0;
    data_.baseType_ = 0;
}

void MBA::flagZeros(GenMatrix<bool>& zeros) const {
    zeros.resize(m_ + 3, n_ + 3);
    zeros.fill(true);
    const int count = data_.size();
    for (int p = 0; p < count; ++p) {
        int i, j;
        double a, b;
        if (!cellOf((*data_.U_)[p], (*data_.V_)[p], i, j, a, b)) continue;
        // Support is judged by point position, not by value: a coefficient that happens to be 0
        // but lies in some point's footprint is not flagged.
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k) zeros(i + k, j + l) = false;
    }
}

void MBA::smoothZeros(int passes) {
    // The mask sums to -1 and kept coefficients are negated, so each pass flips the sign of
    // the lattice: only an even number of passes gives the right sign back.
    if (passes > 0 && passes % 2 != 0) ++passes;
    std::cout << "Smoothing zeros with " << passes << " iterations.\n";
    if (passes <= 0 || !PHI_) return;
    std::cout << "Flagging zeros:\n";
    GenMatrix<bool> zeros;
    flagZeros(zeros);
    GenMatrix<float> next(PHI_->noX(), PHI_->noY());
    for (int pass = 0; pass < passes; ++pass) {
        const GenMatrix<float>& cur = *PHI_;
        for (int j = 0; j < cur.noY(); ++j)
            for (int i = 0; i < cur.noX(); ++i) {
                // The outermost ring of coefficients is never filtered, merely negated. Results go
                // to a second lattice, so a pass reads values from the previous pass alone and the
                // loop order does not matter.
                const bool interior = i >= 1 && i <= m_ + 1 && j >= 1 && j <= n_ + 1;
                next(i, j) =
                    interior && zeros(i, j) ? static_cast<float>(masked(cur, i, j)) : -cur(i, j);
            }
        PHI_->swap(next);
    }
}

// Filters all coefficients, edges included, by extrapolating beyond them; that needs at least two
// entries per axis, so smaller lattices are left unchanged. An odd count is refused before
// anything is modified.
void MBA::smoothMatrix(GenMatrix<float>& lattice, int passes) {
    std::cout << "Now smoothing with " << passes << " iterations.\n";
    if (passes % 2 != 0) throw std::runtime_error("Number of smoothing iterations must be pair.");
    if (lattice.noX() < 2 || lattice.noY() < 2) return;
    GenMatrix<float> next(lattice.noX(), lattice.noY());
    for (int pass = 0; pass < passes; ++pass) {
        for (int j = 0; j < lattice.noY(); ++j)
            for (int i = 0; i < lattice.noX(); ++i)
                next(i, j) = static_cast<float>(masked(lattice, i, j));
        lattice.swap(next);
    }
}

void MBA::checkSparsity() const {
    const int entries = (m_ + 3) * (n_ + 3);
    int zeros = 0;
    // Counts by value, so coefficients that a fit made exactly 0 are included along with
    // unsupported ones.
    if (PHI_)
        for (int j = 0; j < PHI_->noY(); ++j)
            for (int i = 0; i < PHI_->noX(); ++i) zeros += (*PHI_)(i, j) == 0.0f;
    std::cout << "Entries in PHI_(" << m_ << "," << n_ << "): " << entries << "\n";
    std::cout << "No. of zeros: " << zeros << "\n";
    std::cout << "Sparsity: " << 100.0 * zeros / entries << "\n";
}

void MBA::checkError() const {
    std::cout << "Checking max error..." << std::endl;
    const int count = data_.size();
    if (count == 0) throw std::runtime_error("ERROR, no points. Has cleanup() been run?");
    // Compares the finished surface with the original Z. An offset not yet folded into the
    // coefficients is absent from that surface, so adjustForBaseSurface must have run, as it has
    // after MBAalg.
    const UCBspl::SplineSurface surface = getSplineSurface();
    double sum = 0.0, sumSq = 0.0, zmin = 1e30, zmax = -1e17;
    for (int p = 0; p < count; ++p) {
        const double z = (*data_.Z_)[p];
        const double e = std::fabs(surface.f((*data_.U_)[p], (*data_.V_)[p]) - z);
        sum += e;
        sumSq += e * e;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    // Large errors weigh more in the RMS: errors 1 and 3 give a mean of 2 but an RMS of about
    // 2.24. The percentages below relate both to the spread of Z.
    const double mean = sum / count, rms = std::sqrt(sumSq / count), range = zmax - zmin;
    std::cout << "Mean err = " << mean << " (" << 100.0 * mean / range << "%)\n";
    std::cout << "RMS err = " << rms << " (" << 100.0 * rms / range << "%)\n";
}

void MBA::cleanup(int what) {
    // Kind 0 keeps the points, so checkError still works afterwards; kind 2 gives them up as well.
    // Other values do nothing.
    if (what == 0 || what == 2) {
        delta_.release();
        omega_.release();
    }
    if (what == 2) data_.releasePoints();
}

UCBspl::SplineSurface MBA::getSplineSurface() const {
    return UCBspl::SplineSurface(PHI_, data_.umin_, data_.vmin_, data_.umax_, data_.vmax_);
}
