/*
 * Solves the spline fit by smoothing on the finest lattice and correcting from coarser ones.
 * initMultilevel has to succeed first: it builds one LSsystem per lattice over shared points and
 * weights, and the solvers refuse to run without them. solveVcycle improves the finest solution as
 * it stands, while solveFMG and solveAscend start on the coarsest level and work upwards. Between
 * levels, residual_ carries restricted residuals down and work_ carries refined coefficients up.
 * rhsBuilt_ records that the finest right-hand side need not be built again.
 */
#include "analysis/bspline/MGsystem.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "analysis/bspline/MBA.h"
#include "analysis/bspline/UCBspl.h"

void errorAndExit(const char* message) {
    // Reports only: callers return their failure instead of ending the process.
    std::cout << "ERROR: " << message << std::endl;
}

MGsystem::~MGsystem() {
    // cleanup() deletes the levels but keeps the coarse lattices, which a later initMultilevel can
    // reuse, so they are dropped separately here.
    cleanup();
    coarse_.clear();
}

bool MGsystem::requireLevels() const {
    if (!levels_.empty()) return true;
    errorAndExit("the multilevel system has not been initialized");
    return false;
}

bool MGsystem::restrictable(const GenMatrix<float>& lattice) const {
    // A lattice has its number of cells plus 3 coefficients per direction, so an odd size means an
    // even number of cells that can be halved. For example, 11 coefficients are 8 cells, which
    // become 4 cells and 7 coefficients. The smallest accepted size, 5, is 2 cells and becomes 1
    // cell with 4 coefficients.
    if (lattice.noX() >= 5 && lattice.noY() >= 5 && lattice.noX() % 2 == 1 &&
        lattice.noY() % 2 == 1)
        return true;
    std::cout << "ERROR, invalid grid for projection; see comments in the code above: "
              << lattice.noX() << " " << lattice.noY() << std::endl;
    return false;
}

void MGsystem::setDomain(double umin, double vmin, double umax, double vmax) {
    if (umax <= umin) umax = umin + 1.0;
    if (vmax <= vmin) vmax = vmin + 1.0;
    domain_ = {umin, vmin, umax, vmax};
}

void MGsystem::getDomain(double& umin, double& vmin, double& umax, double& vmax) const {
    if (domain_.size() != 4) {
        umin = vmin = 0.0;
        umax = vmax = 1.0;
        return;
    }
    umin = domain_[0];
    vmin = domain_[1];
    umax = domain_[2];
    vmax = domain_[3];
}

bool MGsystem::initMultilevel(int m0, int n0, int h, boost::shared_ptr<dVec> U,
                              boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z,
                              boost::shared_ptr<GenMatrix<float>> PHI,
                              boost::shared_ptr<std::map<int, double>> weights) {
    // The old levels go before the input is checked, so after a failed call there are none and the
    // solvers report an uninitialized system.
    for (LSsystem* level : levels_) delete level;
    levels_.clear();
    rhsBuilt_ = false;
    if (!U || !V) U.reset(new dVec), V.reset(new dVec);
    if (!Z) Z.reset(new dVec);
    U_ = U;
    V_ = V;
    Z_ = Z;
    weights_ = weights;
    // A domain that is already set wins over the bounding box of the new points. This includes one
    // derived by an earlier call, until cleanup() clears it.
    if (domain_.size() != 4 && !U->empty()) {
        const auto u = std::minmax_element(U->begin(), U->end());
        const auto v = std::minmax_element(V->begin(), V->end());
        setDomain(*u.first, *v.first, *u.second, *v.second);
    }
    if (domain_.size() != 4) setDomain(0.0, 0.0, 1.0, 1.0);
    m0_ = m0;
    n0_ = n0;
    if (h < 4) {
        std::cout << "ERROR in input: At least two layers are required (h >= 4 in MBA) "
                  << std::endl;
        return false;
    }
    // The order matters: the sizes and h are bounded before the shifts are evaluated, and the
    // shifts are done in 64 bits so that a large m0 cannot overflow. The finest lattice may have
    // at most 4096 cells per direction; m0 = 4 with h = 10 just reaches that.
    if (m0 < 1 || n0 < 1 || h > 14 || (static_cast<long long>(m0) << h) > 4096 ||
        (static_cast<long long>(n0) << h) > 4096) {
        std::cout << "ERROR in input: invalid starting lattice for the multilevel system"
                  << std::endl;
        return false;
    }
    if (!PHI) PHI.reset(new GenMatrix<float>);
    const int finestX = (m0 << h) + 3, finestY = (n0 << h) + 3;
    // A lattice that already has the finest size is not touched here, so its coefficients are not
    // reset by this step.
    if (PHI->noX() != finestX || PHI->noY() != finestY) PHI->resize(finestX, finestY);

    // Coarsest first; the finest level solves on the caller's lattice.
    for (int k = 0; k <= h - 3; ++k) {
        // With m0 = 1 and h = 4 there are two levels: k = 0 has 8 cells and 11 coefficients, and k
        // = 1 has 16 cells and 19 coefficients, which equals finestX.
        const int noU = (m0 << (k + 3)) + 3, noV = (n0 << (k + 3)) + 3;
        boost::shared_ptr<GenMatrix<float>> lattice = PHI;
        if (k < h - 3) {
            // Coarse lattices are kept by level index across calls, so the list grows only when
            // this hierarchy is deeper than the earlier ones.
            if (static_cast<int>(coarse_.size()) <= k)
                coarse_.push_back(boost::shared_ptr<GenMatrix<float>>(new GenMatrix<float>));
            lattice = coarse_[k];
            lattice->resize(noU, noV);
            lattice->fill(0.0f);
        }
        LSsystem* level = new LSsystem(U_, V_, Z_, noU, noV, lattice, s_);
        level->setDomain(domain_[0], domain_[1], domain_[2], domain_[3]);
        level->setWeights(weights_);
        try {
            level->buildEqSystem(false);
        } catch (const std::exception& e) {
            std::cerr << "MGsystem::initMultilevel(): " << e.what() << std::endl;
            // The failing level is not in levels_ yet, so it needs its own delete besides those of
            // the finished levels.
            delete level;
            for (LSsystem* built : levels_) delete built;
            levels_.clear();
            return false;
        }
        levels_.push_back(level);
    }
    work_.resize(finestX, finestY);
    return true;
}

void MGsystem::cleanup() {
    for (LSsystem* level : levels_) delete level;
    levels_.clear();
    residual_.release();
    work_.release();
    domain_.clear();
    rhsBuilt_ = false;
}

void MGsystem::reserveResidual() {
    if (levels_.empty()) return;
    const LSsystem* finest = levels_.back();
    // This is the size of the second finest lattice, the largest that a restriction in a V-cycle
    // produces: a finest size of 19 gives 11.
    residual_.resize((finest->noU() - 3) / 2 + 3, (finest->noV() - 3) / 2 + 3);
    residual_.resize(0, 0);
}

void MGsystem::setSmoothingFactor(double s) {
    // The factor is stored as well as passed on, because initMultilevel hands it to the levels it
    // creates later.
    s_ = s;
    for (LSsystem* level : levels_) level->setSmoothingFactor(s);
}

void MGsystem::buildFinestRHS() {
    if (!rhsBuilt_) {
        levels_.back()->buildRHS();
        rhsBuilt_ = true;
    }
}

// The coarsest level has no coarser one to correct it, so it gets its own sweep count, by default
// 50 instead of 10.
void MGsystem::sweeps(int level) { levels_[level]->relaxGaussSeidel(level == 0 ? coarsest_ : nu_); }

void MGsystem::residual(int level, GenMatrix<float>& r) const { levels_[level]->residual(r); }

double MGsystem::residual_l2(bool scaled) const {
    return levels_.empty() ? 0.0 : levels_.back()->residual_l2(scaled);
}

double MGsystem::residual_linf() const {
    return levels_.empty() ? 0.0 : levels_.back()->residual_linf();
}

bool MGsystem::residual_restrictionSplines(int level, GenMatrix<float>& coarse) const {
    GenMatrix<float> r;
    residual(level, r);
    if (!restrictable(r)) return false;
    return UCBspl::restrictCoeffsC2(r, coarse);
}

bool MGsystem::residual_restrictionInjection(int level, GenMatrix<float>& coarse) const {
    std::cout << "residual_restrictionInjection..." << std::endl;
    GenMatrix<float> r;
    residual(level, r);
    if (!restrictable(r)) return false;
    const int cx = (r.noX() - 3) / 2 + 3, cy = (r.noY() - 3) / 2 + 3;
    coarse.resize(cx, cy);
    // Standard index C takes fine index 2C: storage c = C + 1 takes 2c - 1.
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            // The two ends are mapped separately because 2 * i - 1 would fall outside the lattice
            // there. With 11 fine and 7 coarse coefficients, i = 0 .. 6 takes fine indices 0, 1,
            // 3, 5, 7, 9 and 10.
            const int fi = i == 0 ? 0 : i == cx - 1 ? r.noX() - 1 : 2 * i - 1;
            const int fj = j == 0 ? 0 : j == cy - 1 ? r.noY() - 1 : 2 * j - 1;
            coarse(i, j) = r(fi, fj);
        }
    return true;
}

bool MGsystem::residual_restrictionFullWeightingLaplace(int level, GenMatrix<float>& coarse) const {
    GenMatrix<float> r;
    residual(level, r);
    std::cout << "restrictionFullWeightingLaplace..." << std::endl;
    if (!restrictable(r)) return false;
    const int cx = (r.noX() - 3) / 2 + 3, cy = (r.noY() - 3) / 2 + 3;
    coarse.resize(cx, cy);
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            // Border coefficients are injected; the weighted sum is kept for the interior, where
            // all eight fine neighbours exist.
            if (i == 0 || j == 0 || i == cx - 1 || j == cy - 1) {
                const int fi = i == 0 ? 0 : i == cx - 1 ? r.noX() - 1 : 2 * i - 1;
                const int fj = j == 0 ? 0 : j == cy - 1 ? r.noY() - 1 : 2 * j - 1;
                coarse(i, j) = r(fi, fj);
                continue;
            }
            const int fi = 2 * i - 1, fj = 2 * j - 1;
            // The weights are 4 for the centre, 2 for the four edge neighbours and 1 for the four
            // corners. They add up to 16, so after the division a constant residual keeps its
            // value.
            const double s =
                4.0 * r(fi, fj) +
                2.0 * (r(fi - 1, fj) + r(fi + 1, fj) + r(fi, fj - 1) + r(fi, fj + 1)) +
                (r(fi - 1, fj - 1) + r(fi + 1, fj - 1) + r(fi - 1, fj + 1) + r(fi + 1, fj + 1));
            coarse(i, j) = static_cast<float>(s / 16.0);
        }
    return true;
}

// The caller must have the right-hand side of level L - 1 in place, since the cycle relaxes
// against it and does not build it. With L = 3 the sweeps run on levels 2, 1, 0, 1, 2. With L = 1
// both loops are skipped and level 0 is just relaxed.
bool MGsystem::relaxAndCorrectVcycle(int L) {
    if (!requireLevels()) return false;
    L = std::min(L, numberOfLevels());
    if (L < 1) return false;
    sweeps(L - 1);
    for (int i = L - 2; i >= 0; --i) {
        if (!residual_restrictionSplines(i + 1, residual_)) return false;
        // Below the top level the unknown is a correction to the next finer solution, so it starts
        // from zero. Whatever solution the coarse level held before is lost.
        levels_[i]->solution()->fill(0.0f);
        // The restricted residual becomes the right-hand side of the coarse level, replacing the
        // one built from the data. The swap leaves the old contents in residual_, where the next
        // restriction overwrites them.
        levels_[i]->rhs().swap(residual_);
        sweeps(i);
    }
    for (int i = 1; i < L; ++i) {
        // The coarse correction is refined to the lattice of level i and added to its solution;
        // the sweeps that follow smooth the errors this brings in.
        UCBspl::refineCoeffsC2(*levels_[i - 1]->solution(), work_);
        *levels_[i]->solution() += work_;
        sweeps(i);
    }
    return true;
}

bool MGsystem::solveVcycle() {
    std::cout << "MGsystem::solveVcycle..." << std::endl;
    if (!requireLevels()) return false;
    buildFinestRHS();
    return relaxAndCorrectVcycle(numberOfLevels());
}

// Uses the finest level as workspace, so its previous solution and right-hand side are both
// overwritten.
bool MGsystem::precondition(const GenMatrix<float>& r, GenMatrix<float>& z) {
    if (!requireLevels()) return false;
    LSsystem* finest = levels_.back();
    finest->rhs().init(r);
    finest->solution()->fill(0.0f);
    if (!relaxAndCorrectVcycle(numberOfLevels())) return false;
    z.init(*finest->solution());
    rhsBuilt_ = false;  // the finest right-hand side now holds r
    return true;
}

bool MGsystem::relax(int n, int type) {
    if (!requireLevels()) return false;
    if (type < 1 || type > 4) {
        std::cout << "No relaxion of that type: " << type << std::endl;
        return false;
    }
    buildFinestRHS();
    LSsystem* finest = levels_.back();
    switch (type) {
        case 1: finest->relaxGaussSeidel(n); break;
        // Plain Jacobi hardly reduces the most oscillating errors; the factor 2/3 damps them,
        // which is what a smoother is needed for.
        case 2: finest->relaxJacobi(n, 2.0 / 3.0); break;
        case 3: finest->relaxCG(n); break;
        case 4: return finest->relaxCGPrecond(n);
    }
    return true;
}

bool MGsystem::calculateStartVector() {
    if (!requireLevels()) return false;
    try {
        MBA mba(U_, V_, Z_);
        mba.setDomain(domain_[0], domain_[1], domain_[2], domain_[3]);
        // The 3 matches level 0, which has m0 << 3 cells in u: m0 = 2 gives 16 cells and 19
        // coefficients. The domain is the same too, so the coefficients can be used directly as
        // that level's start.
        mba.MBAalg(m0_, n0_, 3, 0);
        levels_[0]->solution()->init(*mba.getPHI());
    } catch (const std::exception& e) {
        std::cerr << "MGsystem::calculateStartVector(): " << e.what() << std::endl;
        return false;
    }
    return true;
}

// Nested iteration: with three levels it solves on level 0, refines to level 1 and runs a V-cycle
// over levels 0 and 1, then refines to level 2 and runs one over all three. Each V-cycle therefore
// starts from a good approximation.
bool MGsystem::solveFMG() {
    if (!requireLevels()) return false;
    reserveResidual();
    levels_[0]->buildRHS();
    if (!calculateStartVector()) return false;
    levels_[0]->relaxCG(coarsest_);
    for (int i = 0; i + 1 < numberOfLevels(); ++i) {
        // The refinement must come before the V-cycle below, which clears the solution of level i
        // to hold a correction.
        UCBspl::refineCoeffsC2(*levels_[i]->solution(), work_);
        // The swap exchanges contents and leaves the lattice object in place, so on the finest
        // level the result lands in the lattice given to initMultilevel.
        levels_[i + 1]->solution()->swap(work_);
        // The top level of the coming cycle needs the right-hand side of the data. Lower levels
        // may lose theirs, as they are not used as a top level again in this run.
        levels_[i + 1]->buildRHS();
        if (!relaxAndCorrectVcycle(i + 2)) return false;
    }
    // A V-cycle leaves the right-hand side of its top level alone, so the finest one still belongs
    // to the data.
    rhsBuilt_ = true;
    return true;
}

// Climbs like solveFMG, but smooths each new level with nu_ sweeps and never returns to a coarser
// one. Errors too smooth for those sweeps are left in the result.
bool MGsystem::solveAscend() {
    if (!requireLevels()) return false;
    reserveResidual();
    levels_[0]->buildRHS();
    if (!calculateStartVector()) return false;
    levels_[0]->relaxCG(coarsest_);
    for (int i = 0; i + 1 < numberOfLevels(); ++i) {
        UCBspl::refineCoeffsC2(*levels_[i]->solution(), work_);
        levels_[i + 1]->solution()->swap(work_);
        levels_[i + 1]->buildRHS();
        levels_[i + 1]->relaxGaussSeidel(nu_);
    }
    rhsBuilt_ = true;
    return true;
}

UCBspl::SplineSurface MGsystem::getSplineSurface() const {
    if (levels_.empty())
        return UCBspl::SplineSurface(boost::shared_ptr<GenMatrix<float>>(), 0.0, 0.0, 1.0, 1.0);
    return UCBspl::SplineSurface(levels_.back()->solution(), domain_[0], domain_[1], domain_[2],
                                 domain_[3]);
}

bool MGsystem::addPoint(double u, double v, double z, double weight) {
    if (!requireLevels()) return false;
    try {
        for (LSsystem* level : levels_) level->addPoint(u, v, z, weight, true);
    } catch (const std::exception& e) {
        std::cerr << "MGsystem::addPoint(): " << e.what() << std::endl;
        return false;
    }
    // The point vectors are shared with whoever passed them to initMultilevel, so they grow there
    // too. They are extended after the levels have accepted the point.
    U_->push_back(u);
    V_->push_back(v);
    Z_->push_back(z);
    // A point without an entry in the map counts as weight 1, so that value is not stored.
    if (weight != 1.0) {
        if (!weights_) weights_.reset(new std::map<int, double>);
        (*weights_)[static_cast<int>(U_->size()) - 1] = weight;
        // The map may have just been created, in which case the levels do not know it yet.
        for (LSsystem* level : levels_) level->setWeights(weights_);
    }
    return true;
}

void MGsystem::setWeight(int index, double weight) {
    if (levels_.empty() || index < 0 || index >= static_cast<int>(U_->size())) return;
    double old = 1.0;
    if (weights_) {
        const auto it = weights_->find(index);
        if (it != weights_->end()) old = it->second;
    }
    const double u = (*U_)[index], v = (*V_)[index];
    for (LSsystem* level : levels_) {
        // Adding the point with its old weight negated cancels its former share; the next call
        // adds the new one. Going from weight 1 to 3 contributes -1 and +3, a net change of 2.
        level->addPoint(u, v, 0.0, -old, false);
        level->addPoint(u, v, 0.0, weight, false);
    }
    if (!weights_) weights_.reset(new std::map<int, double>);
    (*weights_)[index] = weight;
    for (LSsystem* level : levels_) level->setWeights(weights_);
    // The value was passed as 0 above, so the right-hand side has to be rebuilt from the data
    // before the next solve.
    rhsBuilt_ = false;
}
