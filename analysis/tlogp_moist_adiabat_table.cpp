#include "analysis/tlogp_moist_adiabat_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/tlogp_thermo.h"

namespace {

// The bisection of t_wet_adiabat halves -100..100 deg C eleven times: its
// answer is the middle of one of 2048 steps of kStep, the step whose lower
// edge is the last grid point where theta_se_s is below the target.
const double kLow = -100.0;
const double kStep = kTlogpMoistAdiabatStep;
const double kPerStep = 2048.0 / 200.0;
const long kSteps = 2048;

const double kLnP0 = 0.0;  // ln 1 hPa
const double kDlnP = 0.01;
const double kPerDlnP = 100.0;
const int kRows = 762;  // up to ln 2000 hPa
const double kTheta0 = -100.0;
const double kDtheta = 1.0;
const int kCols = 281;  // up to 180 deg C

// Node roots below this are stored as -inf: theta_se_s of colder air is of no use.
const double kColdest = -250.0;
const double kInf = std::numeric_limits<double>::infinity();

struct Table {
    std::vector<double> t;  // kRows x kCols roots of theta_se_s(p, t) = theta
    std::vector<float>
        margin;  // (kRows-1) x (kCols-1) bounds of the interpolation error; < 0: not usable
    Table();
};

// Root of theta_se_s(p, t) = target on kColdest..boiling by bisection to 1e-10.
double solve_by_bisection(double p, double target) {
    double low = kColdest, high = 120.0;
    if (!(theta_se_s(p, low) < target)) return -kInf;
    while (high - low > 1e-10) {
        double mid = 0.5 * (low + high);
        if (theta_se_s(p, mid) < target) low = mid;
        else high = mid;
    }
    return 0.5 * (low + high);
}

// The same root by secants from a close guess; bisection when they stray.
double solve(double p, double target, double guess) {
    double a = guess, b = guess + 0.01;
    double va = theta_se_s(p, a), vb = theta_se_s(p, b);
    for (int it = 0; it < 12; ++it) {
        if (tlogp_missing(va) || tlogp_missing(vb) || va == vb) break;
        double c = b - (vb - target) * (b - a) / (vb - va);
        if (!(c > kColdest && c < 120.0)) break;
        a = b;
        va = vb;
        b = c;
        vb = theta_se_s(p, b);
        if (std::fabs(b - a) < 1e-10) return b;
    }
    return solve_by_bisection(p, target);
}

Table::Table() : t(size_t(kRows) * kCols), margin(size_t(kRows - 1) * (kCols - 1)) {
    for (int i = 0; i < kRows; ++i) {
        const double p = std::exp(kLnP0 + kDlnP * i);
        double* row = &t[size_t(i) * kCols];
        for (int j = 0; j < kCols; ++j) {
            const double target = kTheta0 + kDtheta * j;
            if (j >= 2 && std::isfinite(row[j - 1]) && std::isfinite(row[j - 2]))
                row[j] = solve(p, target, 2 * row[j - 1] - row[j - 2]);
            else row[j] = solve_by_bisection(p, target);
            if (row[j] < kColdest) row[j] = -kInf;
        }
    }
    // Bilinear interpolation errs by at most (|T_xx| hx^2 + |T_yy| hy^2) / 8;
    // the second differences at the corners give both terms, taken twice over.
    // E changes from ice to water at 0 deg C: the adiabats bend there, and a
    // bend within a cell errs by up to half the largest second difference.
    auto node = [this](int i, int j) { return t[size_t(i) * kCols + j]; };
    auto second = [&](int i, int j, int di, int dj) {
        int ic = std::min(std::max(i, di), kRows - 1 - di),
            jc = std::min(std::max(j, dj), kCols - 1 - dj);
        return std::fabs(node(ic + di, jc + dj) - 2 * node(ic, jc) + node(ic - di, jc - dj));
    };
    for (int i = 0; i + 1 < kRows; ++i)
        for (int j = 0; j + 1 < kCols; ++j) {
            double dxx = 0, dyy = 0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    dxx = std::max(dxx, second(i + a, j + b, 1, 0));
                    dyy = std::max(dyy, second(i + a, j + b, 0, 1));
                }
            const bool bend = node(i, j) <= 0.01 && node(i + 1, j + 1) >= -0.01;
            double m = (bend ? 1.0 : 0.25) * (dxx + dyy) + 1e-7;
            // Beyond 0.4 of a step two grid points could lie within the error.
            margin[size_t(i) * (kCols - 1) + j] =
                std::isfinite(m) && m < 0.4 * kStep ? float(m) : -1.0f;
        }
}

const Table& table() {
    static const Table tab;
    return tab;
}

double step_middle(long k) { return kLow + (double(k) + 0.5) * kStep; }

}  // namespace

double tlogp_moist_adiabat_lookup(double p, double th) {
    if (tlogp_missing(p) || tlogp_missing(th)) return kTlogpMissing;
    if (!(p > 0)) return tlogp_moist_adiabat_search(p, th, 0.1);
    // Positions need not be exact: the error margin covers a last-bit difference.
    const double x = (std::log(p) - kLnP0) * kPerDlnP, y = (th - kTheta0) * (1.0 / kDtheta);
    if (!(x >= 0 && x < kRows - 1 && y >= 0 && y < kCols - 1))
        return tlogp_moist_adiabat_search(p, th, 0.1);
    const Table& tab = table();
    const int i = int(x), j = int(y);
    const double* c = &tab.t[size_t(i) * kCols + j];
    const double t00 = c[0], t01 = c[1], t10 = c[kCols], t11 = c[kCols + 1];
    // The adiabat warms with p and with theta_se: the corners bound the cell.
    if (t11 < kLow + kStep - 1e-6) return step_middle(0);
    if (t00 > kLow + (kSteps - 1) * kStep + 1e-6) return step_middle(kSteps - 1);
    const double m = tab.margin[size_t(i) * (kCols - 1) + j];
    if (!(m >= 0)) return tlogp_moist_adiabat_search(p, th, 0.1);
    const double fx = x - i, fy = y - j;
    const double t = (t00 * (1 - fy) + t01 * fy) * (1 - fx) + (t10 * (1 - fy) + t11 * fy) * fx;
    const double u = (t - kLow) * kPerStep, du = m * kPerStep;
    // One grid point at most lies within the error: there theta_se_s decides
    // as the bisection did.
    const double edge = std::ceil(u - du);
    long k;
    if (edge <= u + du && edge >= 1 && edge <= kSteps - 1) {
        const long g = long(edge);
        k = theta_se_s(p, kLow + double(g) * kStep) < th ? g : g - 1;
    } else {
        k = long(std::floor(u));
    }
    if (k < 0) k = 0;
    if (k > kSteps - 1) k = kSteps - 1;
    return step_middle(k);
}

bool tlogp_moist_adiabat_bounds(double p, double th, double& low, double& high) {
    if (tlogp_missing(p) || tlogp_missing(th) || !(p > 0)) return false;
    const double x = (std::log(p) - kLnP0) * kPerDlnP, y = (th - kTheta0) * (1.0 / kDtheta);
    if (!(x >= 0 && x < kRows - 1 && y >= 0 && y < kCols - 1)) return false;
    const Table& tab = table();
    const int i = int(x), j = int(y);
    const double* c = &tab.t[size_t(i) * kCols + j];
    const double t00 = c[0], t01 = c[1], t10 = c[kCols], t11 = c[kCols + 1];
    if (!std::isfinite(t00) || !std::isfinite(t11)) return false;
    low = t00;
    high = t11;
    const double m = tab.margin[size_t(i) * (kCols - 1) + j];
    if (m >= 0) {
        const double fx = x - i, fy = y - j;
        const double t = (t00 * (1 - fy) + t01 * fy) * (1 - fx) + (t10 * (1 - fy) + t11 * fy) * fx;
        low = std::max(low, t - m);
        high = std::min(high, t + m);
    }
    return true;
}
