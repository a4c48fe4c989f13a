/*
 * Turns a polyline into a denser smooth curve through the same points. Repeated neighbours are
 * dropped first, chord lengths are measured, and x and y are then solved separately for their
 * tangents over those shared lengths. Each segment is finally sampled as a cubic Hermite curve
 * into one malloc'ed array.
 */
#include "util/mSpline.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const int kStepsPerSegment = 7;

// Tangents per unit chord length of one coordinate, from the tridiagonal
// system of the interior continuity conditions and the end conditions.
std::vector<double> tangents(const std::vector<double>& p, const std::vector<double>& L, int end) {
    // Needs at least two points and no zero length in L; spline() ensures both before calling.
    const int n = static_cast<int>(p.size());
    std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), r(n, 0.0), m(n, 0.0);
    const double dFirst = (p[1] - p[0]) / L[0];
    const double dLast = (p[n - 1] - p[n - 2]) / L[n - 2];
    // With end condition 2 the two rows would be identical here, and the elimination would end in
    // a division by zero.
    if (n == 2 && end != 1) {
        // Both end conditions describe the one segment: a straight line.
        m[0] = m[1] = dFirst;
        return m;
    }
    switch (end) {
        case 1:
            b[0] = 1;
            r[0] = 0.5;
            b[n - 1] = 1;
            r[n - 1] = 0.5;
            break;
        case 2:
            b[0] = 1;
            c[0] = 1;
            r[0] = 2 * dFirst;
            a[n - 1] = 1;
            b[n - 1] = 1;
            r[n - 1] = 2 * dLast;
            break;
        default:
            b[0] = 2;
            c[0] = 1;
            r[0] = 3 * dFirst;
            a[n - 1] = 1;
            b[n - 1] = 2;
            r[n - 1] = 3 * dLast;
            break;
    }
    for (int k = 1; k < n - 1; ++k) {
        // The slope of the shorter neighbouring segment weighs more: lengths 1 and 3 give lambda
        // 0.75 for the slope before the point and mu 0.25 for the one after.
        double lambda = L[k] / (L[k - 1] + L[k]);
        double mu = 1.0 - lambda;
        a[k] = lambda;
        b[k] = 2;
        c[k] = mu;
        r[k] = 3 * mu * (p[k + 1] - p[k]) / L[k] + 3 * lambda * (p[k] - p[k - 1]) / L[k - 1];
    }
    // Forward elimination, back substitution.
    for (int k = 1; k < n; ++k) {
        double w = a[k] / b[k - 1];
        b[k] -= w * c[k - 1];
        r[k] -= w * r[k - 1];
    }
    m[n - 1] = r[n - 1] / b[n - 1];
    for (int k = n - 2; k >= 0; --k) m[k] = (r[k] - c[k] * m[k + 1]) / b[k];
    return m;
}

}  // namespace

double* spline(double* x, double* y, int n, int end, int* count) {
    // Cleared first, so every null return leaves a count of 0.
    if (count) *count = 0;
    if (!x || !y || end < 1 || end > 3 || n <= 1) return nullptr;
    std::vector<double> px, py;
    // Only consecutive repeats go, as they would make a zero chord length; a curve may still
    // return to an earlier point.
    for (int i = 0; i < n; ++i)
        if (px.empty() || x[i] != px.back() || y[i] != py.back()) {
            px.push_back(x[i]);
            py.push_back(y[i]);
        }
    const int m = static_cast<int>(px.size());
    if (m < 2) return nullptr;
    std::vector<double> L(m - 1);
    for (int k = 0; k < m - 1; ++k) L[k] = std::hypot(px[k + 1] - px[k], py[k + 1] - py[k]);
    const std::vector<double> mx = tangents(px, L, end);
    const std::vector<double> my = tangents(py, L, end);

    // Seven points per segment plus the final one: three points give room for 15.
    const int total = kStepsPerSegment * (m - 1) + 1;
    double* out = static_cast<double*>(std::malloc(sizeof(double) * 2 * total));
    if (!out) return nullptr;
    int kept = 0;
    auto keep = [&](double ox, double oy) {
        // Samples that coincide with the previous one are skipped, so the count returned can be
        // below total.
        if (kept > 0 && out[2 * kept - 2] == ox && out[2 * kept - 1] == oy) return;
        out[2 * kept] = ox;
        out[2 * kept + 1] = oy;
        ++kept;
    };
    for (int k = 0; k < m - 1; ++k) {
        keep(px[k], py[k]);
        for (int s = 1; s < kStepsPerSegment; ++s) {
            double t = double(s) / kStepsPerSegment;
            // The end point's weight is taken as 1 - h00, so the two weights still add up to one
            // after the rounding to float.
            double h00 = static_cast<float>(2 * t * t * t - 3 * t * t + 1);
            double h10 = t * t * t - 2 * t * t + t;
            double h11 = t * t * t - t * t;
            // The tangents are per unit of chord length, so L[k] scales them to the segment's 0 to
            // 1 parameter.
            keep(h00 * px[k] + (1 - h00) * px[k + 1] + L[k] * (h10 * mx[k] + h11 * mx[k + 1]),
                 h00 * py[k] + (1 - h00) * py[k + 1] + L[k] * (h10 * my[k] + h11 * my[k + 1]));
        }
    }
    keep(px[m - 1], py[m - 1]);
    if (count) *count = kept;
    return out;
}
