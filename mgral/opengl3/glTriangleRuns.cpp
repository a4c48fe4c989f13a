/*
 * Groups triangles under bounding spheres so that a search along a ray can reject up to sixteen
 * with one distance test. The spheres are computed from the positions passed to makeTriangleRuns,
 * so the runs have to be made again when indices or positions change. A true from lineMayMeetRun
 * means just that the run's triangles still have to be tried.
 */
#include "mgral/opengl3/glTriangleRuns.h"

#include <algorithm>
#include <cmath>

namespace {

const size_t kRunTriangles = 16;

}  // namespace

std::vector<glTriangleRun> makeTriangleRuns(const std::vector<unsigned int>& indices,
                                            const std::vector<float>& xyz) {
    std::vector<glTriangleRun> runs;
    // A trailing incomplete triangle is dropped: 100 indices give 99 corners and runs 0 to 48, 48
    // to 96 and 96 to 99, ends exclusive.
    const size_t vertices = xyz.size() / 3, corners = indices.size() / 3 * 3;
    for (size_t first = 0; first < corners; first += 3 * kRunTriangles) {
        glTriangleRun run{first, std::min(corners, first + 3 * kRunTriangles), {0, 0, 0}, 0};
        double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (size_t k = run.first; k < run.end; ++k) {
            if (indices[k] >= vertices) continue;
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], double(xyz[3 * indices[k] + a]));
                high[a] = std::max(high[a], double(xyz[3 * indices[k] + a]));
            }
        }
        if (!(low[0] <= high[0])) continue;  // no corner names a vertex: nothing to meet
        for (int a = 0; a < 3; ++a) run.centre[a] = 0.5 * (low[a] + high[a]);
        // The box fixes the centre; this second pass finds the farthest corner, which gives a
        // sphere no larger than one about the whole box.
        for (size_t k = run.first; k < run.end; ++k) {
            if (indices[k] >= vertices) continue;
            const float* p = &xyz[3 * indices[k]];
            const double d[3] = {p[0] - run.centre[0], p[1] - run.centre[1], p[2] - run.centre[2]};
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            run.radius = std::isfinite(r) ? std::max(run.radius, r) : HUGE_VAL;  // always tried
        }
        runs.push_back(run);
    }
    return runs;
}

bool lineMayMeetRun(const glTriangleRun& run, const float* origin, const float* direction) {
    const double w[3] = {run.centre[0] - origin[0], run.centre[1] - origin[1],
                         run.centre[2] - origin[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    const double c[3] = {w[1] * d[2] - w[2] * d[1], w[2] * d[0] - w[0] * d[2],
                         w[0] * d[1] - w[1] * d[0]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(dd > 0) || !std::isfinite(dd)) return true;  // the triangle test decides
    // The triangle test takes points a hundred-thousandth of the triangle beyond its edges.
    const double reach =
        run.radius * 1.001 + 1e-5 * (1 + std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
    // The cross product's squared length over dd is the squared distance from centre to line, so
    // direction needs no unit length. With w = (5, 3, 0) and d = (2, 0, 0), c is (0, 0, -6) and 36
    // / 4 = 9, beyond the reach of radius 2.
    return (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / dd <= reach * reach;
}
