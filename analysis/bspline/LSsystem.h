#pragma once
// Normal equations of a smoothing least-squares fit of a bicubic B-spline lattice to weighted
// scattered points: sum of weighted squared misfits + lambda * s * thin-plate energy.
// Variable p = i + noU * j is the coefficient at lattice position (i, j).
// A point outside the domain, an empty lattice or a zero energy norm throws std::runtime_error.
#include <boost/shared_ptr.hpp>
#include <map>
#include <vector>

#include "analysis/bspline/GenMatrix.h"
#include "analysis/bspline/MatSparse.h"

using dVec = std::vector<double>;

class LSsystem {
  public:
    LSsystem(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z,
             int noU, int noV, boost::shared_ptr<GenMatrix<float>> PHI, double s);
    ~LSsystem();

    void calculateDomain();
    void setDomain(double umin, double vmin, double umax, double vmax);
    void getDomain(double& umin, double& vmin, double& umax, double& vmax) const;
    void setWeights(boost::shared_ptr<std::map<int, double>> weights) { weights_ = weights; }

    void buildEqSystem(bool withRHS = true);
    bool addPoint(double u, double v, double z, double weight, bool withRHS = true);
    void buildRHS();
    void calcLambda();
    void addSmoothingTerm(double factor);  // A += factor * E
    void setSmoothingFactor(double s);     // adjusts the assembled A without reassembly

    void residual(GenMatrix<float>& r) const;  // r = b - A x
    double residual_l2(bool scaled = false) const;
    double residual_linf() const;
    static double rowMatVecMult(int row, const MatSparse& A, const GenMatrix<float>& x);

    void relaxGaussSeidel(int n);
    void relaxJacobi(int n, double omega);
    void relaxCG(int n);
    // Conjugate gradients preconditioned by one multigrid V-cycle; false (nothing changed)
    // when the lattice cannot carry a hierarchy of at least two levels.
    bool relaxCGPrecond(int n);
    double currentSolutionNorm() const;  // l2 norm of the coefficients

    const MatSparse& matrix() const { return A_; }
    MatSparse& matrix() { return A_; }
    GenMatrix<float>& rhs() {
        ensureRHS();
        return b_;
    }
    boost::shared_ptr<GenMatrix<float>> solution() const { return PHI_; }
    double lambda() const { return lambda_; }
    double smoothingFactor() const { return s_; }
    int noU() const { return noU_; }
    int noV() const { return noV_; }

  private:
    void buildSparseStructure();
    void ensureRHS() const;
    double pointWeight(int index) const;
    // Lattice position (i, j) of the first of the 16 coefficients and their weights w[k][l].
    void pointWeights(double u, double v, int& i, int& j, double w[4][4]) const;
    double cellSizeU() const { return (domain_[2] - domain_[0]) / (noU_ - 3); }
    double cellSizeV() const { return (domain_[3] - domain_[1]) / (noV_ - 3); }

    MatSparse A_;
    boost::shared_ptr<GenMatrix<float>> PHI_;
    mutable GenMatrix<float> b_;
    int noU_ = 0, noV_ = 0;
    int bandU_ = 4, bandV_ = 4;
    double lambda_ = 0.0;
    double s_ = 0.0;
    boost::shared_ptr<dVec> U_, V_, Z_;
    boost::shared_ptr<std::map<int, double>> weights_;
    std::vector<double> domain_;
};

// y = A x; y takes the size of x.
void matVecMult(const MatSparse& A, const GenMatrix<float>& x, GenMatrix<float>& y);
