#pragma once
// Multigrid solver of the smoothing least-squares B-spline problem on a hierarchy of
// lattices halving from level to level (index 0 the coarsest, the last the finest).
// Misuse (no levels, too shallow a hierarchy, an unknown relaxation type, a lattice that
// cannot be restricted) writes one line and returns false.
#include <boost/shared_ptr.hpp>
#include <map>
#include <vector>

#include "analysis/bspline/GenMatrix.h"
#include "analysis/bspline/LSsystem.h"
#include "analysis/bspline/SplineSurface.h"

class MGsystem {
  public:
    MGsystem() = default;
    ~MGsystem();
    MGsystem(const MGsystem&) = delete;
    MGsystem& operator=(const MGsystem&) = delete;

    // Levels of 2^(k+3) m0 x 2^(k+3) n0 cells, k = 0 .. h - 3; needs h >= 4.
    bool initMultilevel(int m0, int n0, int h, boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V,
                        boost::shared_ptr<dVec> Z, boost::shared_ptr<GenMatrix<float>> PHI,
                        boost::shared_ptr<std::map<int, double>> weights =
                            boost::shared_ptr<std::map<int, double>>());
    bool solveVcycle();
    bool solveFMG();
    bool solveAscend();
    bool relax(int n, int type);        // 1 Gauss-Seidel, 2 Jacobi (2/3), 3 CG, 4 preconditioned CG
    bool relaxAndCorrectVcycle(int L);  // one V-cycle over levels 0 .. L - 1
    bool calculateStartVector();
    // z = one V-cycle from a zero start with r as the finest right-hand side.
    bool precondition(const GenMatrix<float>& r, GenMatrix<float>& z);

    void residual(int level, GenMatrix<float>& r) const;
    double residual_l2(bool scaled = false) const;  // finest level; 0 without levels
    double residual_linf() const;
    bool residual_restrictionInjection(int level, GenMatrix<float>& coarse) const;
    bool residual_restrictionFullWeightingLaplace(int level, GenMatrix<float>& coarse) const;
    bool residual_restrictionSplines(int level, GenMatrix<float>& coarse) const;

    UCBspl::SplineSurface getSplineSurface() const;
    void setDomain(double umin, double vmin, double umax, double vmax);
    void getDomain(double& umin, double& vmin, double& umax, double& vmax) const;
    void reserveResidual();
    void setSmoothingFactor(double s);
    bool addPoint(double u, double v, double z, double weight);
    void setWeight(int index, double weight);
    void cleanup();

    int numberOfLevels() const { return static_cast<int>(levels_.size()); }
    LSsystem* level(int k) const { return levels_[k]; }
    bool rhsBuilt() const { return rhsBuilt_; }
    void setNu(int nu) { nu_ = nu; }
    void setCoarsestCount(int n) { coarsest_ = n; }

  private:
    bool requireLevels() const;
    bool restrictable(const GenMatrix<float>& lattice) const;
    void sweeps(int level);
    void buildFinestRHS();

    std::vector<double> domain_;
    std::vector<LSsystem*> levels_;
    GenMatrix<float> residual_, work_;
    std::vector<boost::shared_ptr<GenMatrix<float>>> coarse_;
    int nu_ = 10;
    int coarsest_ = 50;
    double s_ = 1.0;
    int m0_ = 0, n0_ = 0;
    bool rhsBuilt_ = false;
    boost::shared_ptr<dVec> U_, V_, Z_;
    boost::shared_ptr<std::map<int, double>> weights_;
};

// Writes "ERROR: " and the message as one line on standard output.
void errorAndExit(const char* message);
