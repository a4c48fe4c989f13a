#pragma once
// Uniform bicubic B-spline surface over a shared coefficient lattice and a rectangular
// domain; the lattice's m x n cells divide the domain uniformly.
#include <boost/shared_ptr.hpp>

#include "analysis/bspline/GenMatrix.h"

namespace UCBspl {

class SplineSurface {
  public:
    SplineSurface() = default;
    SplineSurface(boost::shared_ptr<GenMatrix<float>> PHI, double umin, double vmin, double umax,
                  double vmax);
    void init(boost::shared_ptr<GenMatrix<float>> PHI, double umin, double vmin, double umax,
              double vmax);

    double f(double u, double v) const;  // surface value; 0 without a lattice
    double f(int i, int j) const;        // value at lattice node (i, j), 0 <= i <= m, 0 <= j <= n
    void derivatives(double u, double v, double& du, double& dv) const;  // per domain unit
    void secondDerivatives(double u, double v, double& duu, double& dvv,
                           double& duv) const;  // domain units
    void normalVector(double u, double v, double& nx, double& ny, double& nz) const;
    void normalVector(int i, int j, double& nx, double& ny, double& nz) const;
    // Curvatures along the steepest slope and across it; along u and v on a level point.
    void curvatures(double u, double v, double& k1, double& k2) const;
    void eval(double u, double v, double& z, double& nx, double& ny, double& nz) const;
    void eval(int i, int j, double& z, double& nx, double& ny, double& nz) const;

    void refineCoeffs();    // new lattice twice as fine; other sharers keep the old one
    bool restrictCoeffs();  // new coarser lattice; false and no change when impossible

    boost::shared_ptr<GenMatrix<float>> getCoefficients() const { return PHI_; }
    int numberOfPatchesU() const { return PHI_ ? PHI_->noX() - 3 : 0; }
    int numberOfPatchesV() const { return PHI_ ? PHI_->noY() - 3 : 0; }
    double umin() const { return umin_; }
    double vmin() const { return vmin_; }
    double umax() const { return umax_; }
    double vmax() const { return vmax_; }

  private:
    bool valid() const { return PHI_ && PHI_->noX() >= 4 && PHI_->noY() >= 4; }
    // Sum of wu(k) * wv(l) * phi over the 4 x 4 coefficients of the cell at (u, v).
    template <typename Wu, typename Wv>
    double cellSum(double u, double v, Wu wu, Wv wv) const;
    void nodeDerivatives(int i, int j, double& du, double& dv) const;

    boost::shared_ptr<GenMatrix<float>> PHI_;
    double umin_ = 0.0, vmin_ = 0.0, umax_ = 1.0, vmax_ = 1.0;
};

}  // namespace UCBspl
