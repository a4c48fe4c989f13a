/*
 * Computes distances, polygon areas, point tests, line crossings, tangent points and angles in the
 * plane, plus one distance in space. The functions keep no state and do not depend on each other;
 * results come back as return values or through output pointers.
 */
#include "util/mGeometry.h"

#include <cmath>

double euclidist(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

double euclidist3(double x1, double y1, double z1, double x2, double y2, double z2) {
    double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double polyarea(const double* xs, const double* ys, int n) {
    if (!xs || !ys || n < 3) return 0.0;
    double sum = 0.0;
    // j trails i and starts at the last point, which adds the closing edge. A unit square sums to
    // 2, giving area 1; the absolute value makes the winding direction irrelevant.
    for (int i = 0, j = n - 1; i < n; j = i++) sum += xs[j] * ys[i] - xs[i] * ys[j];
    return std::fabs(sum) * 0.5;
}

float polyarea(const tag_mpoint* points, int n) {
    if (!points || n < 3) return 0.0f;
    double sum = 0.0;
    for (int i = 0, j = n - 1; i < n; j = i++)
        sum += double(points[j].x) * points[i].y - double(points[i].x) * points[j].y;
    return static_cast<float>(std::fabs(sum) * 0.5);
}

int pnpoly(int n, const double* xs, const double* ys, double x, double y) {
    int inside = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Each edge includes its lower end and excludes its upper one, so a ray through a shared
        // vertex is not counted twice. Horizontal edges never straddle, which keeps the division
        // below away from zero.
        bool straddles = (y >= ys[i] && y < ys[j]) || (y >= ys[j] && y < ys[i]);
        if (straddles && x < (y - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]) + xs[i])
            inside = !inside;
    }
    return inside;
}

bool lineseg_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double* x, double* y) {
    double denominator = (x4 - x3) * (y2 - y1) - (y4 - y3) * (x2 - x1);
    // Zero means parallel segments or one of no length; collinear segments that overlap also
    // return false.
    if (denominator == 0.0) return false;
    double t = ((y3 - y1) * (x2 - x1) - (x3 - x1) * (y2 - y1)) / denominator;
    double px = x3 + t * (x4 - x3);
    double py = y3 + t * (y4 - y3);
    // s is the position on the first segment, as t is on the second. If y1 equals y2, x1 and x2
    // must differ here, or the denominator would have been zero.
    double s = (y1 != y2) ? (py - y1) / (y2 - y1) : (px - x1) / (x2 - x1);
    if (t < 0.0 || t > 1.0 || s < 0.0 || s > 1.0) return false;
    *x = px;
    *y = py;
    return true;
}

bool line_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4, double* x, double* y) {
    double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(d) < 1e-9) return false;
    double m = x1 * y2 - y1 * x2;
    double o = x3 * y4 - y3 * x4;
    *x = ((x3 - x4) * m - (x1 - x2) * o) / d;
    *y = (m * (y3 - y4) - (y1 - y2) * o) / d;
    return true;
}

// The tangent points lie at angle beta on either side of the direction from the centre to the
// point, where cos(beta) is r over the distance: radius 1 and distance 2 give 60 degrees. For a
// point on the circle beta is 0 and both results coincide.
int circle_tangent_line(float px, float py, float cx, float cy, float r, float* t1, float* t2) {
    double dx = double(px) - cx, dy = double(py) - cy;
    double d2 = dx * dx + dy * dy;
    if (d2 < double(r) * r) return 0;
    double alpha = std::atan2(dy, dx);
    double ratio = d2 > 0 ? r / std::sqrt(d2) : 1.0;
    // Rounding may lift the ratio just above 1, where acos would return NaN.
    double beta = std::acos(ratio > 1.0 ? 1.0 : ratio);
    t1[0] = static_cast<float>(cx + r * std::cos(alpha + beta));
    t1[1] = static_cast<float>(cy + r * std::sin(alpha + beta));
    t2[0] = static_cast<float>(cx + r * std::cos(alpha - beta));
    t2[1] = static_cast<float>(cy + r * std::sin(alpha - beta));
    return 2;
}

double vector_dir(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1) * 180.0 / M_PI;
}

bool p2l(double x1, double y1, double x2, double y2, double px, double py, double distance) {
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) < 1e-9 && std::fabs(dy) < 1e-9)
        return std::fabs(px - x1) < 1e-9 && std::fabs(py - y1) < 1e-9;
    double len2 = dx * dx + dy * dy;
    double cross = (px - x1) * dy - (py - y1) * dx;
    // The cross product over the segment's length is the perpendicular distance to the infinite
    // line.
    if (std::fabs(cross) / std::sqrt(len2) > distance) return false;
    double t = ((px - x1) * dx + (py - y1) * dy) / len2;
    double fx = x1 + t * dx, fy = y1 + t * dy;
    double minx = std::fmin(x1, x2), maxx = std::fmax(x1, x2);
    double miny = std::fmin(y1, y2), maxy = std::fmax(y1, y2);
    // A little slack so rounding of the foot does not reject points on an
    // axis-parallel segment.
    const double eps = 1e-9 * (1.0 + std::fabs(maxx) + std::fabs(maxy));
    // The foot of the perpendicular must fall on the segment. For (0,0)-(10,0) and distance 2,
    // point (5,1) passes, while (11,0) fails because its foot is past the end.
    return fx >= minx - eps && fx <= maxx + eps && fy >= miny - eps && fy <= maxy + eps;
}

double centre_angle(double cx, double cy, double x1, double y1, double x2, double y2) {
    double ax = x1 - cx, ay = y1 - cy, bx = x2 - cx, by = y2 - cy;
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0)) return 0.0;
    // atan2 of cross and dot product needs no unit vectors: (1,0) and (0,1) give atan2(1, 0), a
    // quarter turn.
    return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}
