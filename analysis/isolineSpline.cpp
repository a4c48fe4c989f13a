/*
 * Replaces a traced line by points sampled on cubic pieces between knots, which are input points
 * at least one step apart. Each end needs a neighbour beyond it to get a direction: a closed line
 * borrows one from its other end, an open line mirrors a point. Each piece hands its end point and
 * tangent to the next, so neighbouring cubic pieces meet in the same direction.
 */
#include "analysis/isolineSpline.h"

#include <algorithm>
#include <cmath>

namespace {

double distance(const isolinePoint& a, const isolinePoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Mean of the unit vectors a->b and b->c (both of non-zero length).
isolinePoint mean_direction(const isolinePoint& a, const isolinePoint& b, const isolinePoint& c) {
    double l1 = distance(a, b), l2 = distance(b, c);
    // The mean is not scaled back to length 1: a right-angle turn gives about 0.71 and a full
    // reversal 0, so sharp corners get weaker tangents.
    return {0.5 * ((b.x - a.x) / l1 + (c.x - b.x) / l2),
            0.5 * ((b.y - a.y) / l1 + (c.y - b.y) / l2)};
}

bool on_same_border(const isolinePoint& a, const isolinePoint& b, int nx, int ny) {
    return (a.y == 1 && b.y == 1) || (a.y == ny && b.y == ny) || (a.x == 1 && b.x == 1) ||
           (a.x == nx && b.x == nx);
}

}  // namespace

void spline_isoline(const std::vector<isolinePoint>& line, double step, int nx, int ny,
                    std::vector<isolinePoint>& out) {
    out = line;
    size_t n = line.size();
    if (n < 2 || !(step > 0)) return;
    const isolinePoint& first = line.front();
    const isolinePoint& last = line.back();
    // End and start references: the nearest points at least one step from the ends.
    size_t end_ref = n;
    for (size_t k = n - 1; k-- > 0;)
        if (distance(line[k], last) >= step) {
            end_ref = k;
            break;
        }
    if (end_ref == n) return;
    size_t start_ref = n;
    for (size_t k = 1; k < n; ++k)
        if (distance(line[k], first) >= step) {
            start_ref = k;
            break;
        }
    if (start_ref == n) return;
    bool closed = first.x == last.x && first.y == last.y;
    isolinePoint before, after;
    if (closed) {
        before = line[end_ref];
        after = line[start_ref];
    } else {
        // Mirroring makes both chords at the end equal, so the tangent follows the end chord:
        // first.x = 1 with a reference at 3 gives before.x = -1.
        before = {2 * first.x - line[start_ref].x, 2 * first.y - line[start_ref].y};
        after = {2 * last.x - line[end_ref].x, 2 * last.y - line[end_ref].y};
    }
    out.clear();
    out.reserve(n * 2);
    out.push_back(first);
    isolinePoint t0 = mean_direction(before, first, line[start_ref]);
    isolinePoint p0 = first;
    size_t i1 = start_ref;
    for (;;) {
        const isolinePoint& p1 = line[i1];
        size_t i2 = i1 + 1;
        while (i2 < n && distance(line[i2], p1) < step) ++i2;
        const isolinePoint& p2 = i2 < n ? line[i2] : after;
        double c = distance(p0, p1);
        isolinePoint t1 = mean_direction(p0, p1, p2);
        if (on_same_border(p0, p1, nx, ny)) {
            out.push_back(p0);
        } else {
            double k = std::min(c, 0.7);
            double m0x = k * t0.x, m0y = k * t0.y, m1x = k * t1.x, m1y = k * t1.y;
            double bx = 3 * p1.x - m1x - 2 * m0x - 3 * p0.x,
                   by = 3 * p1.y - m1y - 2 * m0y - 3 * p0.y;
            double cx = 2 * p0.x + m0x + m1x - 2 * p1.x, cy = 2 * p0.y + m0y + m1y - 2 * p1.y;
            // Knots are at least step apart, so dt does not exceed 1. With c = 1 and step = 0.25,
            // t takes 0, 0.25, 0.5 and 0.75; p1 is left to the next piece or the final push.
            double dt = step / c;
            for (int s = 0;; ++s) {
                double t = s * dt;
                if (t >= 1) break;
                out.push_back(
                    {p0.x + t * (m0x + t * (bx + t * cx)), p0.y + t * (m0y + t * (by + t * cy))});
            }
        }
        if (i2 >= n) break;
        p0 = p1;
        t0 = t1;
        i1 = i2;
    }
    out.push_back(last);
}
