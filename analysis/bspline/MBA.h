#pragma once
// Multilevel B-spline approximation of scattered data: a coarse lattice first, then each
// level fits the remaining residuals on a lattice twice as fine; the levels are summed into
// one coefficient lattice by exact refinement.
// Invalid input (a point outside the domain, a bad base-surface kind, bad lattice sizes)
// throws std::runtime_error.
#include <boost/shared_ptr.hpp>
#include <vector>

#include "analysis/bspline/GenMatrix.h"
#include "analysis/bspline/MBAdata.h"
#include "analysis/bspline/SplineSurface.h"

class MBA {
  public:
    MBA(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z);
    ~MBA();

    void setDomain(double umin, double vmin, double umax, double vmax) {
        data_.setDomain(umin, vmin, umax, vmax);
    }
    void setBaseType(unsigned int kind) { data_.baseType_ = kind; }
    void setOffset(double offset) { data_.offset_ = offset; }  // for base-surface kind 2
    // Starting lattice of m0 x n0 cells, h further levels, zero-smoothing passes per level.
    void MBAalg(int m0, int n0, int h, int passes = 0);
    void BAalg();                             // one basic level on the current m x n lattice
    double f_pure(double u, double v) const;  // current lattice without the offset
    void init(UCBspl::SplineSurface& surface);
    void adjustForBaseSurface();
    // Fills coefficients without point support; odd pass counts are raised to the next even one.
    void smoothZeros(int passes);
    void flagZeros(GenMatrix<bool>& zeros) const;  // true where no point touches the coefficient
    static void smoothMatrix(GenMatrix<float>& lattice, int passes);  // throws on odd passes
    void checkSparsity() const;
    void checkError() const;
    // 0: releases the work lattices; 2: also this object's shares of the points.
    void cleanup(int what);

    UCBspl::SplineSurface getSplineSurface() const;
    boost::shared_ptr<GenMatrix<float>> getPHI() const { return PHI_; }
    const MBAdata& data() const { return data_; }
    int m() const { return m_; }
    int n() const { return n_; }

    static const std::vector<float> smoothing_filter_;  // 5 x 5, row by row

  private:
    // Cell and local coordinates of (u, v) on the current lattice; false outside the domain.
    bool cellOf(double u, double v, int& i, int& j, double& a, double& b) const;
    void requirePointsInside() const;

    MBAdata data_;
    int m_ = 0, n_ = 0;
    boost::shared_ptr<GenMatrix<float>> PHI_;
    GenMatrix<float> delta_, omega_;
};
