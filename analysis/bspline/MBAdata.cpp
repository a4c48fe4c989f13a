/*
 * Holds scattered data for a surface fit: it loads points or takes shared ones, fixes the
 * parameter rectangle and subtracts a constant from the values. Data arrives through init or
 * readScatteredData. The file reader sets the domain itself, whereas init leaves that to
 * initDefaultDomain or setDomain. buildBaseSurface then turns the values in Z_ into the working
 * values in Zresidual_, leaving Z_ unchanged.
 */
#include "analysis/bspline/MBAdata.h"

#include <algorithm>
#include <fstream>
#include <locale>

void MBAdata::init(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V,
                   boost::shared_ptr<dVec> Z) {
    U_ = U;
    V_ = V;
    Z_ = Z;
    Zresidual_ = Z ? *Z : dVec();
}

void MBAdata::setDomain(double umin, double vmin, double umax, double vmax) {
    // Widening an empty range keeps the inverses below finite: umin = umax = 3 becomes 3 to 4,
    // with inverse 1.
    if (umax <= umin) umax = umin + 1.0;
    if (vmax <= vmin) vmax = vmin + 1.0;
    umin_ = umin;
    vmin_ = vmin;
    umax_ = umax;
    vmax_ = vmax;
    urange_inv_ = 1.0 / (umax_ - umin_);
    vrange_inv_ = 1.0 / (vmax_ - vmin_);
}

void MBAdata::initDefaultDomain() {
    if (!U_ || !V_ || U_->empty() || V_->empty()) return;
    const auto u = std::minmax_element(U_->begin(), U_->end());
    const auto v = std::minmax_element(V_->begin(), V_->end());
    setDomain(*u.first, *v.first, *u.second, *v.second);
}

void MBAdata::buildBaseSurface() {
    if (baseType_ == 1) {
        double sum = 0.0;
        const int n = size();
        for (int i = 0; i < n; ++i) sum += (*Z_)[i];
        // Values 1, 2 and 6 give offset 3 and working values -2, -1 and 3.
        offset_ = n > 0 ? sum / n : 0.0;
        buildOffset();
    } else if (baseType_ == 2) {
        buildOffset();
    }
}

void MBAdata::buildOffset() {
    if (!Z_) return;
    Zresidual_.resize(Z_->size());
    for (size_t i = 0; i < Z_->size(); ++i) Zresidual_[i] = (*Z_)[i] - offset_;
}

bool MBAdata::readScatteredData(const char* filename) {
    std::ifstream in(filename);
    if (!in) return false;
    in.imbue(std::locale::classic());
    double umin = 1e20, vmin = 1e20, umax = -1e20, vmax = -1e20;
    size_t count = 0;
    double u, v, z;
    while (in >> u >> v >> z) {
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
        ++count;
    }
    if (!U_) U_.reset(new dVec);
    if (!V_) V_.reset(new dVec);
    if (!Z_) Z_.reset(new dVec);
    U_->resize(count);
    V_->resize(count);
    Z_->resize(count);
    Zresidual_.resize(count);
    // The counting loop ends with the stream in a failed state, which has to be cleared before the
    // second pass can read.
    in.clear();
    in.seekg(0);
    for (size_t i = 0; i < count && in >> u >> v >> z; ++i) {
        (*U_)[i] = u;
        (*V_)[i] = v;
        (*Z_)[i] = z;
        Zresidual_[i] = z;
    }
    if (count > 0) setDomain(umin, vmin, umax, vmax);
    return true;
}

bool MBAdata::pointsInsideDomain() const {
    const int n = size();
    for (int i = 0; i < n; ++i) {
        const double u = (*U_)[i], v = (*V_)[i];
        // The negated test also rejects NaN coordinates, for which the comparisons are false.
        if (!(u >= umin_ && u <= umax_ && v >= vmin_ && v <= vmax_)) return false;
    }
    return true;
}

void MBAdata::releasePoints() {
    U_.reset();
    V_.reset();
    Z_.reset();
    // Swapping with an empty temporary gives up the memory, which clear() would keep.
    dVec().swap(Zresidual_);
}
