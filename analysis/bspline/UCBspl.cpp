/*
 * Supplies the cubic basis weights, the cell lookup and the transforms that change a lattice's
 * resolution. A transform first builds one rule per axis, listing for each output coefficient the
 * input indices and weights it takes, and applySeparable then runs the x rule and the y rule in
 * turn. The size checks in the public functions guarantee that the rules index inside the input.
 */
#include "analysis/bspline/UCBspl.h"

#include <cmath>
#include <vector>

namespace UCBspl {

// The four weights sum to 1 for any t. At t = 1 they are 0, 1/6, 2/3, 1/6, the values at t = 0
// moved on by one coefficient, which makes neighbouring cells join smoothly.
double B(int k, double t) {
    switch (k) {
        case 0: return (1.0 - t) * (1.0 - t) * (1.0 - t) / 6.0;
        case 1: return t * t * t / 2.0 - t * t + 2.0 / 3.0;
        case 2: return -t * t * t / 2.0 + t * t / 2.0 + t / 2.0 + 1.0 / 6.0;
        case 3: return t * t * t / 6.0;
    }
    return 0.0;
}

// These weights sum to 0, so a constant lattice has zero slope; the same holds for ddB.
double dB(int k, double t) {
    switch (k) {
        case 0: return -(1.0 - t) * (1.0 - t) / 2.0;
        case 1: return 1.5 * t * t - 2.0 * t;
        case 2: return -1.5 * t * t + t + 0.5;
        case 3: return t * t / 2.0;
    }
    return 0.0;
}

double ddB(int k, double t) {
    switch (k) {
        case 0: return 1.0 - t;
        case 1: return 3.0 * t - 2.0;
        case 2: return 1.0 - 3.0 * t;
        case 3: return t;
    }
    return 0.0;
}

void locate(double s, int cells, int& i, double& t) {
    double f = std::floor(s);
    if (!(f >= 0.0))  // also catches NaN
        f = 0.0;
    // Clamping comes before the cast, so huge values never reach the int conversion. With 4 cells,
    // s = 4 gives i = 3 and t = 1, and s = -0.5 gives i = 0 and t = -0.5; NaN gives cell 0 with t
    // NaN.
    if (f > cells - 1) f = cells - 1;
    i = static_cast<int>(f);
    t = s - f;
}

namespace {

// One axis of a separable lattice transform: out(o) = sum of w * in(idx).
struct Tap {
    int index;
    double weight;
};
using Rule = std::vector<std::vector<Tap>>;

// Applies the rule along x, then along y.
void applySeparable(const GenMatrix<float>& in, const Rule& ux, const Rule& vy,
                    GenMatrix<float>& out) {
    const int nx = static_cast<int>(ux.size()), ny = static_cast<int>(vy.size());
    const int srcY = in.noY();
    // The intermediate has the output's width and the input's height. It is kept in double so that
    // rounding to float happens once, at the end.
    std::vector<double> tmp(static_cast<size_t>(nx) * srcY);
    for (int j = 0; j < srcY; ++j)
        for (int i = 0; i < nx; ++i) {
            double s = 0.0;
            for (const Tap& tap : ux[i]) s += tap.weight * in(tap.index, j);
            tmp[static_cast<size_t>(j) * nx + i] = s;
        }
    out.resize(nx, ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            double s = 0.0;
            for (const Tap& tap : vy[j])
                s += tap.weight * tmp[static_cast<size_t>(tap.index) * nx + i];
            out(i, j) = static_cast<float>(s);
        }
}

// Knot insertion on an axis of n = m + 3 coefficients (storage indices).
Rule refineRule(int n) {
    const int m = n - 3;
    // Even and odd fine indices together fill all 2m + 3 slots. For m = 1, the coefficients 0, 0,
    // 8, 0 become 0, 1, 4, 6, 4.
    Rule r(2 * m + 3);
    for (int i = 0; i <= m; ++i)  // even fine index 2i: storage 2i + 1
        r[2 * i + 1] = {{i, 1.0 / 8}, {i + 1, 6.0 / 8}, {i + 2, 1.0 / 8}};
    for (int i = -1; i <= m; ++i)  // odd fine index 2i + 1: storage 2i + 2
        r[2 * i + 2] = {{i + 1, 0.5}, {i + 2, 0.5}};
    return r;
}

// Coarsening on an axis of n = 2k + 3 coefficients; the far end mirrors the near end.
Rule restrictRule(int n) {
    const int k = (n - 3) / 2;
    Rule r(k + 3);
    auto f = [](int stdIndex) { return stdIndex + 1; };  // standard index to storage
    // End rules are the interior weights 1, 4, 6, 4, 1 with the taps beyond the lattice dropped
    // and the rest rescaled to sum to 1: 4 + 1 = 5 here, 4 + 6 + 4 + 1 = 15 in the next rule.
    // Constants therefore survive. This averages and does not invert refineRule: an interior 8
    // refined to 1, 4, 6, 4, 1 returns as 70/16.
    r[0] = {{f(-1), 4.0 / 5}, {f(0), 1.0 / 5}};
    r[1] = {{f(-1), 4.0 / 15}, {f(0), 6.0 / 15}, {f(1), 4.0 / 15}, {f(2), 1.0 / 15}};
    for (int q = 1; q <= k - 1; ++q)
        r[q + 1] = {{f(2 * q - 2), 1.0 / 16},
                    {f(2 * q - 1), 4.0 / 16},
                    {f(2 * q), 6.0 / 16},
                    {f(2 * q + 1), 4.0 / 16},
                    {f(2 * q + 2), 1.0 / 16}};
    const int last = 2 * k + 1;  // standard index of the last fine coefficient
    r[k + 1] = {{f(last), 4.0 / 15},
                {f(last - 1), 6.0 / 15},
                {f(last - 2), 4.0 / 15},
                {f(last - 3), 1.0 / 15}};
    r[k + 2] = {{f(last), 4.0 / 5}, {f(last - 1), 1.0 / 5}};
    return r;
}

// C1 refinement on an axis of n = 2k + 2 coefficients.
Rule refineC1Rule(int n) {
    const int k = (n - 2) / 2;
    Rule r(4 * k + 2);
    // Each step writes two pairs, four entries from up to four inputs. For k = 1, the inputs 0, 8,
    // 0, 0 become 2, 6, 5, 2, 0, 0.
    for (int p = 0; p < k; ++p) {
        const int c = 2 * p;
        r[4 * p] = {{c, 0.75}, {c + 1, 0.25}};
        r[4 * p + 1] = {{c, 0.25}, {c + 1, 0.75}};
        r[4 * p + 2] = {{c, 1.0 / 8}, {c + 1, 5.0 / 8}, {c + 2, 2.0 / 8}};
        r[4 * p + 3] = {{c + 1, 2.0 / 8}, {c + 2, 5.0 / 8}, {c + 3, 1.0 / 8}};
    }
    // The last input pair has no cell after it, so it yields one output pair.
    r[4 * k] = {{2 * k, 0.75}, {2 * k + 1, 0.25}};
    r[4 * k + 1] = {{2 * k, 0.25}, {2 * k + 1, 0.75}};
    return r;
}

}  // namespace

void refineCoeffsC2(const GenMatrix<float>& coarse, GenMatrix<float>& fine) {
    // A lattice without a full cell empties the output, unlike the two transforms below, which
    // report false and leave it alone.
    if (coarse.noX() < 4 || coarse.noY() < 4) {
        fine.resize(0, 0);
        return;
    }
    if (&coarse == &fine) {
        GenMatrix<float> copy(coarse);
        applySeparable(copy, refineRule(copy.noX()), refineRule(copy.noY()), fine);
        return;
    }
    applySeparable(coarse, refineRule(coarse.noX()), refineRule(coarse.noY()), fine);
}

bool restrictCoeffsC2(const GenMatrix<float>& fine, GenMatrix<float>& coarse) {
    const int nx = fine.noX(), ny = fine.noY();
    // An odd size n = 2k + 3 means an even cell count 2k: 7 coefficients are 4 cells and shrink to
    // 5, which are 2 cells.
    if (nx < 5 || ny < 5 || nx % 2 == 0 || ny % 2 == 0) return false;
    if (&fine == &coarse) {
        GenMatrix<float> copy(fine);
        applySeparable(copy, restrictRule(nx), restrictRule(ny), coarse);
        return true;
    }
    applySeparable(fine, restrictRule(nx), restrictRule(ny), coarse);
    return true;
}

bool refineCoeffsC1(const GenMatrix<float>& coarse, GenMatrix<float>& fine) {
    const int nx = coarse.noX(), ny = coarse.noY();
    if (nx < 4 || ny < 4 || nx % 2 != 0 || ny % 2 != 0) return false;
    if (&coarse == &fine) {
        GenMatrix<float> copy(coarse);
        applySeparable(copy, refineC1Rule(nx), refineC1Rule(ny), fine);
        return true;
    }
    applySeparable(coarse, refineC1Rule(nx), refineC1Rule(ny), fine);
    return true;
}

}  // namespace UCBspl
