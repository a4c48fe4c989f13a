/*
 * Thins line strips by dropping vertices that lie within a tolerance of the line kept.
 * simplifyStrips finds each run between restarts and simplifyRun marks the vertices to keep,
 * splitting spans from an explicit stack instead of recursing. Each index other than the restart
 * must name a vertex of xyz.
 */
#include "mgral/opengl3/glLineSimplify.h"

#include <cmath>
#include <utility>

namespace {

// Squared distance of p from the segment a-b.
double segmentDistance2(const float* p, const float* a, const float* b) {
    double ab[3], ap[3], len2 = 0, dot = 0;
    for (int k = 0; k < 3; ++k) {
        ab[k] = double(b[k]) - a[k];
        ap[k] = double(p[k]) - a[k];
        len2 += ab[k] * ab[k];
        dot += ab[k] * ap[k];
    }
    // Clamping measures to the nearer end beyond the segment. When both ends coincide, as in a
    // closed strip, t is 0 and the distance is to that point.
    const double t = len2 > 0 ? std::fmax(0.0, std::fmin(1.0, dot / len2)) : 0.0;
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
        const double e = ap[k] - t * ab[k];
        d2 += e * e;
    }
    return d2;
}

void simplifyRun(const std::vector<float>& xyz, const unsigned int* run, size_t n, double tol2,
                 std::vector<char>& keep, std::vector<unsigned int>* out) {
    if (n <= 2) {
        out->insert(out->end(), run, run + n);
        return;
    }
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto span = stack.back();
        stack.pop_back();
        const float* a = &xyz[3 * run[span.first]];
        const float* b = &xyz[3 * run[span.second]];
        double worst = -1;
        size_t at = 0;
        for (size_t i = span.first + 1; i < span.second; ++i) {
            const double d2 = segmentDistance2(&xyz[3 * run[i]], a, b);
            if (d2 > worst) {
                worst = d2;
                at = i;
            }
        }
        // For (0,0) (1,0) (2,3) (3,0) (4,0) and tolerance 1, the middle vertex is 9 off in squares
        // and is kept. Its neighbours are then 9/13 from the new segments and go, leaving three
        // vertices.
        if (worst > tol2) {
            keep[at] = 1;
            if (at - span.first > 1) stack.push_back({span.first, at});
            if (span.second - at > 1) stack.push_back({at, span.second});
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out->push_back(run[i]);
}

}  // namespace

void simplifyStrips(const std::vector<float>& xyz, const std::vector<unsigned int>& indices,
                    unsigned int restart, float tolerance, std::vector<unsigned int>* out) {
    // Cleared before indices is read, so out must not be the same vector.
    out->clear();
    out->reserve(indices.size());
    const double tol2 = double(tolerance) * tolerance;
    std::vector<char> keep;
    size_t start = 0;
    for (size_t i = 0; i <= indices.size(); ++i) {
        if (i < indices.size() && indices[i] != restart) continue;
        simplifyRun(xyz, indices.data() + start, i - start, tol2, keep, out);
        // Each restart is copied, even after an empty strip, so the strips keep their number and
        // order.
        if (i < indices.size()) out->push_back(restart);
        start = i + 1;
    }
}
